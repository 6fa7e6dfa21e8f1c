// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "theme.h"

#include <QApplication>
#include <QFont>
#include <QPalette>

namespace toolkit::theme {

namespace {

QString styleSheet()
{
    // Raised buttons (pill, 40 high, padding 24) and tooltips of the Material look.
    return QStringLiteral(R"(
QPushButton {
    background: %1; color: %2; border: none; border-radius: 20px;
    min-height: 40px; padding: 0 24px; font-size: 14px; font-weight: 500;
}
QPushButton:hover { background: %3; }
QPushButton:pressed { background: %4; }
QToolTip {
    background-color: rgba(97, 97, 97, 230); color: white; border: none;
    border-radius: 4px; padding: 4px 8px; font-size: 12px;
}
)")
        .arg(surfaceContainerLow.name(), primary.name(), surfaceContainerHigh.name(),
             primaryContainer.name());
}

} // namespace

void apply(QApplication &app)
{
    QPalette palette;
    palette.setColor(QPalette::Window, surface);
    palette.setColor(QPalette::WindowText, onSurface);
    palette.setColor(QPalette::Base, surface);
    palette.setColor(QPalette::AlternateBase, surfaceContainerLow);
    palette.setColor(QPalette::Text, onSurface);
    palette.setColor(QPalette::Button, surfaceContainerLow);
    palette.setColor(QPalette::ButtonText, primary);
    palette.setColor(QPalette::Highlight, primary);
    palette.setColor(QPalette::HighlightedText, onPrimary);
    palette.setColor(QPalette::ToolTipBase, tooltipFill);
    palette.setColor(QPalette::ToolTipText, white);
    palette.setColor(QPalette::Link, blue);
    app.setPalette(palette);

    QFont font = app.font();
    // The first of these that is installed; asking the font database which are would read the
    // whole font configuration here, before the window is even made.
    font.setFamilies({QStringLiteral("Roboto"), QStringLiteral("DejaVu Sans"),
                      QStringLiteral("Noto Color Emoji")});
    font.setPixelSize(bodyFontPx);
    app.setFont(font);
    app.setStyleSheet(styleSheet());
}

} // namespace toolkit::theme
