// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "assetpictures.h"

#include <qrencode.h>

#include <algorithm>
#include <memory>

namespace assetpictures {

QImage qrCode(const QByteArray &text, int targetSize)
{
    if (text.isEmpty() || text.contains('\0'))
        return {};
    // Version 0: the smallest symbol that holds the text; case-sensitive 8-bit data.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString(text.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), &QRcode_free);
    if (!code)
        return {};

    const int modules = code->width + 2 * QrQuietZone;
    const int scale = std::max(1, targetSize / modules);
    QImage image(modules * scale, modules * scale, QImage::Format_ARGB32);
    // Transparent white rather than transparent black: tools that drop the alpha channel still
    // see a light background.
    image.fill(QColor(255, 255, 255, 0));
    const QRgb black = qRgba(0, 0, 0, 255);
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            // Bit 0 of each byte: the module is dark.
            if (!(code->data[y * code->width + x] & 1))
                continue;
            const int left = (x + QrQuietZone) * scale;
            const int top = (y + QrQuietZone) * scale;
            for (int row = top; row < top + scale; ++row) {
                QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(row));
                std::fill(line + left, line + left + scale, black);
            }
        }
    }
    return image;
}

} // namespace assetpictures
