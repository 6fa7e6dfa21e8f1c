#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <initializer_list>

class QWidget;

namespace toolkit {
class ModalDialog;
class ZoomPanView;
} // namespace toolkit

namespace nubeska {

class MyHomePageState;

/// One line of the keyboard help: the keys as shown and what they do.
struct KeyHelp
{
    QString keys;
    QString action;
};

/// The keyboard equivalents of the home screen's gestures and buttons, as shortcuts of its
/// window. Each calls what its gesture or button calls, so it logs what that logs:
///   F5, Ctrl+R            reload;
///   Ctrl++ / Ctrl+= / Ctrl+- / Ctrl+0   zoom the chart in, out, back to 1 around its centre;
///   arrows                pan a zoomed chart;
///   Alt+Left / Alt+Right  the previous / next favourite buttons, when shown;
///   Ctrl+D                the favourite star;
///   F10, Menu             the menu button;
///   Ctrl+L                the city selection;
///   F1                    the gesture help;
///   Escape                closes the dialog in front;
///   Ctrl+Q                quits.
/// While a dialog is open only Escape and Ctrl+Q act; the dialog keeps its plain keys.
class DesktopShortcuts : public QObject
{
    Q_OBJECT
public:
    /// Zoom factor of one key press; pan distance of one arrow press, in pixels.
    static constexpr qreal zoomStep = 1.25;
    static constexpr int panStep = 50;

    /// Shortcuts of `window` acting on `home`.
    DesktopShortcuts(QWidget *window, MyHomePageState *home);

    /// The lines of the keyboard help, in the order of the list above.
    [[nodiscard]] static QList<KeyHelp> keyboardHelp();
    /// The dialog in front over `window`, if one is open.
    [[nodiscard]] static toolkit::ModalDialog *topDialog(QWidget *window);

private:
    enum class Scope
    {
        HomeScreen, ///< only while no dialog is open
        Always
    };

    /// Held keys repeat only where `repeats` (zoom and pan), never for the commands.
    void add(std::initializer_list<QKeySequence> keys, Scope scope, std::function<void()> action,
             bool repeats = false);
    void clickButton(const QString &name) const;
    [[nodiscard]] toolkit::ZoomPanView *chart() const;

    QWidget *m_window;
    QPointer<MyHomePageState> m_home;
};

} // namespace nubeska
