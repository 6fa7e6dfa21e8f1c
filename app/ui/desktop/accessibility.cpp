/*
 * Gives widgets an accessible role of the application's choosing and words the chart's
 * description. setRole leaves the role on the widget as a dynamic property, and the factory passed
 * to Qt by install reads it when that widget's interface is first asked for. Qt caches the
 * interface, so a role has to be set before then.
 */
#include "desktop/accessibility.h"

#include "toolkit/modaldialog.h"

#include <QAccessibleWidget>
#include <QDateTime>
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
    // A role set by hand goes before the dialog test, so a modal dialog can still be given another
    // role.
    if (role.isValid())
        return new QAccessibleWidget(widget, QAccessible::Role(role.toInt()));
    if (qobject_cast<toolkit::ModalDialog *>(widget))
        return new QAccessibleWidget(widget, QAccessible::Dialog);
    // Null passes the object on to the factories installed earlier, which give it Qt's usual
    // interface.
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
    QString text =
        QStringLiteral("Прогноз на 48 часов для г. ") + city + QStringLiteral(", модель UM");
    // The run as the service writes it: yyyyMMddhh, in UTC.
    const QDateTime run = QDateTime::fromString(runStamp, QStringLiteral("yyyyMMddhh"));
    // A stamp that does not parse only drops this part; "2026031506" adds ", прогон 15.03.2026
    // 06:00 UTC".
    if (run.isValid())
        text += QStringLiteral(", прогон ") + run.toString(QStringLiteral("dd.MM.yyyy hh:00")) +
                QStringLiteral(" UTC");
    return text;
}

QString chartDescription(const QString &city, const QString &runStamp, const QString &freshness)
{
    const QString text = chartDescription(city, runStamp);
    return freshness.isEmpty() ? text : text + QStringLiteral(". ") + freshness;
}

} // namespace nubeska::accessibility
