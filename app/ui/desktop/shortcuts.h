// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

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
/// window, made from the key table (desktop/keytable.h). Each calls what its gesture or button
/// calls, so it logs what that logs: the favourite keys and the menu keys click their buttons
/// (when shown), zoom and pan act on the chart around its centre. While a dialog is open only
/// the keys marked for it (Escape, Ctrl+Q) act; the dialog keeps its plain keys.
class DesktopShortcuts : public QObject
{
    Q_OBJECT
public:
    /// Zoom factor of one key press; pan distance of one arrow press, in pixels.
    static constexpr qreal zoomStep = 1.25;
    static constexpr int panStep = 50;

    /// Shortcuts of `window` acting on `home`.
    DesktopShortcuts(QWidget *window, MyHomePageState *home);

    /// The lines of the keyboard help, in the order of the key table.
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
    void add(const QList<QKeySequence> &keys, Scope scope, std::function<void()> action,
             bool repeats);
    void clickButton(const QString &name) const;
    [[nodiscard]] toolkit::ZoomPanView *chart() const;

    QWidget *m_window;
    QPointer<MyHomePageState> m_home;
};

} // namespace nubeska
