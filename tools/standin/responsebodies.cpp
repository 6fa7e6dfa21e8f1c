// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "responsebodies.h"

#include <QHttpServerResponder>
#include <QMetaEnum>
#include <QtEndian>

namespace standin {

namespace {

quint32 crc32(const QByteArray &data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : data) {
        crc ^= static_cast<unsigned char>(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray bigEndian(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray pngChunk(const char *type, const QByteArray &data)
{
    const QByteArray typed = QByteArray(type, 4) + data;
    return bigEndian(quint32(data.size())) + typed + bigEndian(crc32(typed));
}

} // namespace

QByteArray errorPage(int status, const QByteArray &detail)
{
    const QByteArray title = QByteArray::number(status) + ' ' + reasonPhrase(status);
    return "<!DOCTYPE html>\n<html><head><title>" + title + "</title></head>\n<body><h1>" + title +
           "</h1>\n<p>" + detail + "</p></body></html>\n";
}

QByteArray htmlNotice()
{
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Service notice</title>"
           "</head>\n<body><h1>Service notice</h1>\n<p>The forecast service is under "
           "maintenance. Please come back later.</p></body></html>\n";
}

QByteArray hugePicture()
{
    constexpr quint32 Side = 30000;
    QByteArray header = bigEndian(Side) + bigEndian(Side);
    header.append(char(8)); // bit depth
    header.append(char(2)); // colour type: RGB
    header.append(3, '\0'); // compression, filter, interlace
    // A few rows of image data so the file is well-formed as far as it goes; a decoder that
    // does not refuse the size up front runs out of data long before the end.
    const QByteArray rows(2 * (Side * 3 + 1), '\0');
    const QByteArray zlib = qCompress(rows, 9).mid(4); // drop Qt's length prefix
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", zlib) +
           pngChunk("IEND", QByteArray());
}

QByteArray reasonPhrase(int status)
{
    if (status == 200)
        return "OK";
    // "InternalServerError" -> "Internal Server Error"
    const char *key = QMetaEnum::fromType<QHttpServerResponder::StatusCode>().valueToKey(status);
    if (!key)
        return "Unknown";
    QByteArray phrase;
    for (const char *c = key; *c; ++c) {
        if (c != key && *c >= 'A' && *c <= 'Z')
            phrase.append(' ');
        phrase.append(*c);
    }
    return phrase;
}

} // namespace standin
