// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "toolkit/materialicon.h"
#include "toolkit/modaldialog.h"
#include "toolkit/scaffold.h"
#include "toolkit/theme.h"

#include <QPointer>
#include <QRect>
#include <QSizeF>

#include <optional>
#include <utility>

// Screen values of the application state that only the user interface reads.
namespace nubeska {

/// The window size at the last build of the home screen; none before a home screen's first build.
inline std::optional<QSizeF> _sceenSize;
/// The height of a menu row and of a city row.
inline constexpr double menuHeight = 30.0;

/// The handle of the home screen's frame; the home screen attaches its frame here.
inline QPointer<toolkit::Scaffold> _scaffoldKey;

/// The outline of the application's dialogs: corners rounded with radius 20, a blue line 3 wide.
inline const toolkit::DialogShape dlgShape{20.0, toolkit::theme::blue, 3.0, {}};

/// The legend column (a quarter, flex 1 : 3, landscape only) and the forecast column.
[[nodiscard]] inline std::pair<QRect, QRect> splitColumns(QSize size, bool withLegend)
{
    const int legend = withLegend ? qRound(size.width() / 4.0) : 0;
    return {QRect(0, 0, legend, size.height()),
            QRect(legend, 0, size.width() - legend, size.height())};
}

inline const toolkit::MaterialIcon favIconTrue{QStringLiteral("star"), 25, toolkit::theme::red};
inline const toolkit::MaterialIcon favIconFales{QStringLiteral("star_border"), 25,
                                                toolkit::theme::red};

} // namespace nubeska
