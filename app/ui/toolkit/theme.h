// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QColor>

class QApplication;

namespace toolkit {

/// Colours of the Material 3 light scheme generated from the seed 0xFF607D8B, and the few palette
/// colours the screens name.
namespace theme {

inline const QColor seed{0xFF607D8Bu};
inline const QColor primary{0xFF116682u};
inline const QColor onPrimary{0xFFFFFFFFu};
inline const QColor primaryContainer{0xFFBDE9FFu};
inline const QColor onPrimaryContainer{0xFF001F2Au};
inline const QColor secondary{0xFF4D616Cu};
inline const QColor secondaryContainer{0xFFD0E6F2u};
inline const QColor surface{0xFFF6FAFDu};
inline const QColor onSurface{0xFF171C1Fu};
inline const QColor surfaceContainerLow{0xFFF0F4F8u};
inline const QColor surfaceContainerHigh{0xFFE4E9ECu};
inline const QColor outline{0xFF70787Du};
inline const QColor inverseSurface{0xFF2C3134u};
inline const QColor inversePrimary{
    0xFF90CAF9u}; ///< palette blue 200: an action on the inverse surface
inline const QColor onInverseSurface{0xFFEDF1F5u};
inline const QColor error{0xFFBA1A1Au};

inline const QColor blue{0xFF2196F3u}; ///< palette blue 500
inline const QColor red{0xFFF44336u};  ///< palette red 500
inline const QColor white{0xFFFFFFFFu};
inline const QColor black{0xFF000000u};
inline const QColor barrier{QColor::fromRgba(0x8A000000u)};
inline const QColor tooltipFill{QColor::fromRgba(0xE6616161u)};

/// Font sizes in pixels.
inline constexpr int bodyFontPx = 14;
inline constexpr int titleFontPx = 24;

/// Applies the palette, the fonts and the component look to the whole application.
void apply(QApplication &app);

} // namespace theme
} // namespace toolkit
