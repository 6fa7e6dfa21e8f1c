#pragma once

#include "toolkit/materialicon.h"
#include "toolkit/modaldialog.h"
#include "toolkit/scaffold.h"
#include "toolkit/theme.h"

#include <QPointer>

// Shared screen values of the application state.
namespace nubeska {

/// The handle of the home screen's frame; the home screen attaches its frame here.
inline QPointer<toolkit::Scaffold> _scaffoldKey;

/// The outline of the application's dialogs: corners rounded with radius 20, a blue line 3 wide.
inline const toolkit::DialogShape dlgShape{20.0, toolkit::theme::blue, 3.0, {}};

inline const toolkit::MaterialIcon favIconTrue{QStringLiteral("star"), 25, toolkit::theme::red};
inline const toolkit::MaterialIcon favIconFales{QStringLiteral("star_border"), 25,
                                                toolkit::theme::red};

} // namespace nubeska
