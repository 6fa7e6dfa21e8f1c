// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/accessibility.h"

#include "core/meteopage.h"
#include "toolkit/modaldialog.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace nubeska::accessibility {

namespace {

const char rolePropertyName[] = "nubeskaAccessibleRole";

QAccessibleInterface *factory(const QString &, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget)
        return nullptr;
    const QVariant role = widget->property(rolePropertyName);
    if (role.isValid())
        return new QAccessibleWidget(widget, QAccessible::Role(role.toInt()));
    if (qobject_cast<toolkit::ModalDialog *>(widget))
        return new QAccessibleWidget(widget, QAccessible::Dialog);
    return nullptr;
}

} // namespace

void install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(factory);
}

void setRole(QWidget *widget, QAccessible::Role role)
{
    widget->setProperty(rolePropertyName, int(role));
}

QString chartDescription(const QString &city, const QString &runStamp)
{
    QString text = meteopage::headingFor(city) + QStringLiteral(", модель UM");
    if (const std::optional<QDateTime> run = meteopage::runTime(runStamp))
        text += QStringLiteral(", прогон ") + run->toString(QStringLiteral("dd.MM.yyyy hh:00")) +
                QStringLiteral(" UTC");
    return text;
}

QString chartDescription(const QString &city, const QString &runStamp, const QString &freshness)
{
    const QString text = chartDescription(city, runStamp);
    return freshness.isEmpty() ? text : text + QStringLiteral(". ") + freshness;
}

} // namespace nubeska::accessibility
