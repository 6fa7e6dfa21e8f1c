// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QAccessible>
#include <QString>

class QAbstractButton;
class QWidget;

namespace nubeska {

/// What assistive technology is told beyond what Qt's own widgets tell it.
namespace accessibility {

/// Lets widgets that Qt knows no role for declare one (setRole); the application's dialogs are
/// dialogs. Call once the application object exists; later calls do nothing.
void install();

/// Gives `widget` the accessible `role` in place of the generic one.
void setRole(QWidget *widget, QAccessible::Role role);
/// Tells a checkable `button` as a button that is on or off (before its interface is first
/// asked for).
void setToggle(QAbstractButton *button);

/// The chart's description: the heading's words with the model run, e.g. "Прогноз на 48 часов
/// для г. Гусев (РФ), модель UM, прогон 15.12.2026 18:00 UTC" (the run left out while unknown).
[[nodiscard]] QString chartDescription(const QString &city, const QString &runStamp);
/// The same, followed by the freshness line under the chart ("…. Прогон … · получен в 10:32").
[[nodiscard]] QString chartDescription(const QString &city, const QString &runStamp,
                                       const QString &freshness);

} // namespace accessibility

} // namespace nubeska
