// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/accessibility.h"

#include "core/meteopage.h"
#include "toolkit/modaldialog.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QWidget>

namespace nubeska::accessibility {

namespace {

// Tells Qt's accessibility layer what certain widgets are, using marks kept on the widgets
// themselves. setRole() and setToggle() store dynamic properties, and the factory registered by
// install() reads them when Qt asks for a widget's interface. Qt keeps an interface once made, so
// marks belong on a widget before it is first asked for. chartDescription() stands apart and puts
// a chart into words.
const char rolePropertyName[] = "nubeskaAccessibleRole";
const char togglePropertyName[] = "nubeskaAccessibleToggle";

/// A button that is on or off, told as a button with its state, which screen readers call a
/// toggle button; Qt's own interface would call a checkable button a check box.
class ToggleButtonInterface : public QAccessibleWidget
{
public:
    explicit ToggleButtonInterface(QAbstractButton *button)
        : QAccessibleWidget(button, QAccessible::Button)
    {
    }

    [[nodiscard]] QAccessible::State state() const override
    {
        // Starts from the base state so that focus, visibility and the disabled flag are still
        // reported.
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = button()->isChecked();
        return state;
    }

    [[nodiscard]] QStringList actionNames() const override
    {
        return QStringList{pressAction(), toggleAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &name) override
    {
        // Both names lead to click(), so the button's usual signals fire and a disabled button
        // ignores the request.
        if (name == pressAction() || name == toggleAction())
            button()->click();
        else
            QAccessibleWidget::doAction(name);
    }

private:
    [[nodiscard]] QAbstractButton *button() const
    {
        // The cast holds because the constructor accepts nothing but a QAbstractButton.
        return static_cast<QAbstractButton *>(widget());
    }
};

QAccessibleInterface *factory(const QString &, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget)
        return nullptr;
    // The toggle mark wins over a stored role. On a widget that is no button it has no effect, and
    // the checks below still run.
    if (widget->property(togglePropertyName).toBool())
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            return new ToggleButtonInterface(button);
    const QVariant role = widget->property(rolePropertyName);
    // Validity is tested rather than the number, since a role whose value is 0 can be stored too.
    if (role.isValid())
        return new QAccessibleWidget(widget, QAccessible::Role(role.toInt()));
    if (qobject_cast<toolkit::ModalDialog *>(widget))
        return new QAccessibleWidget(widget, QAccessible::Dialog);
    // A null result leaves the widget to Qt's other factories and its built-in interfaces.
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

void setToggle(QAbstractButton *button)
{
    button->setProperty(togglePropertyName, true);
}

QString chartDescription(const QString &city, const QString &runStamp)
{
    QString text = meteopage::headingFor(city) + QStringLiteral(", модель UM");
    // A stamp that yields no time simply drops this part. The "00" is literal text and no zone is
    // converted, so a run at 06:00 on 5 March 2026 reads "05.03.2026 06:00 UTC".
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
