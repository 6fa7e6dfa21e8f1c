// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "constants/constants.h"

namespace quick_text {

namespace {

struct NamedColour
{
    const char16_t *name;
    QRgb argb;
};

// Material Design (2014) palette values, ARGB.
constexpr NamedColour kColours[] = {
    {u"red", 0xFFF44336},              // red 500
    {u"redAccent", 0xFFFF5252},        // red A200
    {u"pink", 0xFFE91E63},             // pink 500
    {u"pinkAccent", 0xFFFF4081},       // pink A200
    {u"purple", 0xFF9C27B0},           // purple 500
    {u"purpleAccent", 0xFFE040FB},     // purple A200
    {u"deepPurple", 0xFF673AB7},       // deep purple 500
    {u"deepPurpleAccent", 0xFF7C4DFF}, // deep purple A200
    {u"indigo", 0xFF3F51B5},           // indigo 500
    {u"indigoAccent", 0xFF536DFE},     // indigo A200
    {u"blue", 0xFF2196F3},             // blue 500
    {u"blueAccent", 0xFF448AFF},       // blue A200
    {u"lightBlue", 0xFF03A9F4},        // light blue 500
    {u"lightBlueAccent", 0xFF40C4FF},  // light blue A200
    {u"cyan", 0xFF00BCD4},             // cyan 500
    {u"cyanAccent", 0xFF18FFFF},       // cyan A200
    {u"teal", 0xFF009688},             // teal 500
    {u"tealAccent", 0xFF64FFDA},       // teal A200
    {u"green", 0xFF4CAF50},            // green 500
    {u"greenAccent", 0xFF69F0AE},      // green A200
    {u"lightGreen", 0xFF8BC34A},       // light green 500
    {u"lightGreenAccent", 0xFFB2FF59}, // light green A200
    {u"lime", 0xFFCDDC39},             // lime 500
    {u"limeAccent", 0xFFEEFF41},       // lime A200
    {u"yellow", 0xFFFFEB3B},           // yellow 500
    {u"yellowAccent", 0xFFFFFF00},     // yellow A200
    {u"amber", 0xFFFFC107},            // amber 500
    {u"amberAccent", 0xFFFFD740},      // amber A200
    {u"orange", 0xFFFF9800},           // orange 500
    {u"orangeAccent", 0xFFFFAB40},     // orange A200
    {u"deepOrange", 0xFFFF5722},       // deep orange 500
    {u"deepOrangeAccent", 0xFFFF6E40}, // deep orange A200
    {u"brown", 0xFF795548},            // brown 500
    {u"grey", 0xFF9E9E9E},             // grey 500
    {u"blueGrey", 0xFF607D8B},         // blue grey 500
    {u"black", 0xFF000000},
    {u"white", 0xFFFFFFFF},
    {u"lightPink", 0xFFF8BBD0},       // pink 100
    {u"darkPink", 0xFFAD1457},        // pink 800
    {u"lightPurple", 0xFFE1BEE7},     // purple 100
    {u"darkPurple", 0xFF6A1B9A},      // purple 800
    {u"lightIndigo", 0xFFC5CAE9},     // indigo 100
    {u"darkIndigo", 0xFF283593},      // indigo 800
    {u"lightBlueGrey", 0xFFCFD8DC},   // blue grey 100
    {u"darkBlueGrey", 0xFF37474F},    // blue grey 800
    {u"lightTeal", 0xFFB2DFDB},       // teal 100
    {u"darkTeal", 0xFF00695C},        // teal 800
    {u"darkGreenAccent", 0xFF76FF03}, // light green A400
    {u"lightYellow", 0xFFFFF9C4},     // yellow 100
    {u"darkYellow", 0xFFF9A825},      // yellow 800
    {u"lightAmber", 0xFFFFECB3},      // amber 100
    {u"darkAmber", 0xFFFF8F00},       // amber 800
    {u"lightOrange", 0xFFFFE0B2},     // orange 100
    {u"darkOrange", 0xFFEF6C00},      // orange 800
    {u"lightDeepOrange", 0xFFFFCCBC}, // deep orange 100
    {u"darkDeepOrange", 0xFFD84315},  // deep orange 800
    {u"lightBrown", 0xFFD7CCC8},      // brown 100
    {u"darkBrown", 0xFF4E342E},       // brown 800
    {u"lightGrey", 0xFFF5F5F5},       // grey 100
    {u"darkGrey", 0xFF424242},        // grey 800
};

static_assert(std::size(kColours) == 60, "the markup knows exactly 60 colour names");

} // namespace

const QHash<QString, QColor> &colorMap()
{
    static const QHash<QString, QColor> map = [] {
        QHash<QString, QColor> m;
        m.reserve(std::size(kColours));
        for (const NamedColour &c : kColours)
            m.insert(QString::fromUtf16(c.name), QColor::fromRgba(c.argb));
        return m;
    }();
    return map;
}

} // namespace quick_text
