// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QColor>
#include <QHash>
#include <QString>

namespace quick_text {

/// Palette colours the component itself uses (Material Design 2014 palette).
inline constexpr QRgb kBlue500 = 0xFF2196F3; ///< colour of link runs
inline constexpr QRgb kBlack = 0xFF000000;   ///< fallback for unset colours and unknown names

/// The colour names of the markup: 60 case-sensitive names, each an opaque colour of the
/// published Material Design colour palette (hues and accents: shade 500 and A200; "light…":
/// shade 100; "dark…": shade 800; "darkGreenAccent": light green A400; plus black and white).
/// Read-only; built once, on first use.
[[nodiscard]] const QHash<QString, QColor> &colorMap();

} // namespace quick_text
