#include "desktop/shortcuts.h"

#include "controls/floatingcontrols.h"
#include "forecast/forecastview.h"
#include "home/myhomepagestate.h"
#include "toolkit/modaldialog.h"
#include "toolkit/roundbutton.h"
#include "toolkit/zoompanview.h"

#include <QCoreApplication>
#include <QShortcut>

namespace nubeska {

DesktopShortcuts::DesktopShortcuts(QWidget *window, MyHomePageState *home)
    : QObject(window)
    , m_window(window)
    , m_home(home)
{
    setObjectName(QStringLiteral("desktopShortcuts"));
    const auto onHome = [this](void (MyHomePageState::*member)()) {
        return [this, member] {
            if (m_home)
                (m_home->*member)();
        };
    };

    add({QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_R)}, Scope::HomeScreen,
        onHome(&MyHomePageState::_reload));
    // Ctrl++ typed as Ctrl+Shift+= comes as plus with Ctrl and Shift; X11 also offers it as
    // Ctrl+Shift+= and Ctrl++, so a shortcut for Ctrl+Shift+= as well would make the press
    // ambiguous, and Qt runs neither.
    add(
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal),
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Plus)},
        Scope::HomeScreen,
        [this] {
            if (auto *view = chart())
                view->zoomAroundCentre(zoomStep);
        },
        true);
    add(
        {QKeySequence(Qt::CTRL | Qt::Key_Minus)}, Scope::HomeScreen,
        [this] {
            if (auto *view = chart())
                view->zoomAroundCentre(1 / zoomStep);
        },
        true);
    add({QKeySequence(Qt::CTRL | Qt::Key_0)}, Scope::HomeScreen, [this] {
        if (auto *view = chart())
            view->resetTransform();
    });
    // An arrow moves the view over the chart, so the chart itself moves the other way.
    const std::pair<Qt::Key, QPointF> arrows[] = {{Qt::Key_Left, {panStep, 0}},
                                                  {Qt::Key_Right, {-panStep, 0}},
                                                  {Qt::Key_Up, {0, panStep}},
                                                  {Qt::Key_Down, {0, -panStep}}};
    for (const auto &[key, delta] : arrows) {
        add(
            {QKeySequence(key)}, Scope::HomeScreen,
            [this, delta = delta] {
                if (auto *view = chart())
                    view->panBy(delta);
            },
            true);
    }
    add({QKeySequence(Qt::ALT | Qt::Key_Left)}, Scope::HomeScreen,
        [this] { clickButton(QStringLiteral("previousFavoriteButton")); });
    add({QKeySequence(Qt::ALT | Qt::Key_Right)}, Scope::HomeScreen,
        [this] { clickButton(QStringLiteral("nextFavoriteButton")); });
    add({QKeySequence(Qt::CTRL | Qt::Key_D)}, Scope::HomeScreen,
        [this] { clickButton(QStringLiteral("favoriteButton")); });
    add({QKeySequence(Qt::Key_F10), QKeySequence(Qt::Key_Menu)}, Scope::HomeScreen,
        [this] { clickButton(QStringLiteral("menuButton")); });
    add({QKeySequence(Qt::CTRL | Qt::Key_L)}, Scope::HomeScreen,
        onHome(&MyHomePageState::_selectCity));
    add({QKeySequence(Qt::Key_F1)}, Scope::HomeScreen, onHome(&MyHomePageState::_showInfo));
    add({QKeySequence(Qt::Key_Escape)}, Scope::Always, [this] {
        if (auto *dialog = topDialog(m_window))
            dialog->dismiss();
    });
    // The window closes first, so what is kept at its closing (its place on screen) is kept.
    add({QKeySequence(Qt::CTRL | Qt::Key_Q)}, Scope::Always, [this] {
        m_window->close();
        QCoreApplication::quit();
    });
}

QList<KeyHelp> DesktopShortcuts::keyboardHelp()
{
    return {
        {QStringLiteral("F5, Ctrl+R"), QStringLiteral("обновить прогноз погоды")},
        {QStringLiteral("Ctrl+плюс, Ctrl+минус"), QStringLiteral("увеличить/уменьшить график")},
        {QStringLiteral("Ctrl+0"), QStringLiteral("вернуть исходный масштаб")},
        {QStringLiteral("Ctrl+колесо мыши"), QStringLiteral("увеличить/уменьшить график")},
        {QStringLiteral("Стрелки"), QStringLiteral("сдвинуть увеличенный график")},
        {QStringLiteral("Alt+←, Alt+→"), QStringLiteral("предыдущий/следующий избранный город")},
        {QStringLiteral("Ctrl+D"), QStringLiteral("добавить/убрать город из избранного")},
        {QStringLiteral("F10"), QStringLiteral("меню")},
        {QStringLiteral("Ctrl+L"), QStringLiteral("выбор города")},
        {QStringLiteral("F1"), QStringLiteral("справка по жестам")},
        {QStringLiteral("Esc"), QStringLiteral("закрыть окно")},
        {QStringLiteral("Ctrl+Q"), QStringLiteral("выход")},
    };
}

toolkit::ModalDialog *DesktopShortcuts::topDialog(QWidget *window)
{
    // Opening raises a dialog, so the last one among the window's children is in front.
    const auto dialogs = window->findChildren<toolkit::ModalDialog *>(Qt::FindDirectChildrenOnly);
    for (auto it = dialogs.crbegin(); it != dialogs.crend(); ++it)
        if ((*it)->isVisible())
            return *it;
    return nullptr;
}

void DesktopShortcuts::add(std::initializer_list<QKeySequence> keys, Scope scope,
                           std::function<void()> action, bool repeats)
{
    for (const QKeySequence &key : keys) {
        auto *shortcut = new QShortcut(key, m_window);
        shortcut->setContext(Qt::WindowShortcut);
        shortcut->setAutoRepeat(repeats);
        connect(shortcut, &QShortcut::activated, this, [this, scope, action] {
            if (scope == Scope::HomeScreen && topDialog(m_window))
                return;
            action();
        });
    }
}

void DesktopShortcuts::clickButton(const QString &name) const
{
    if (!m_home)
        return;
    if (toolkit::RoundButton *button = m_home->floatingControls()->button(name))
        button->click();
}

toolkit::ZoomPanView *DesktopShortcuts::chart() const
{
    if (!m_home || !m_home->forecastView())
        return nullptr;
    return m_home->forecastView()->chartView();
}

} // namespace nubeska
