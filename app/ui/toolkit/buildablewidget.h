// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <functional>

class QTimer;

namespace toolkit {

/// A widget whose content follows its state: `build()` brings the children in line with the
/// current state. `setState()` and `markNeedsBuild()` schedule one build in a later turn of the
/// event loop, so any number of requests before it runs give a single rebuild. A resize
/// schedules a build too, since builds read the size, unless the size is the one of the last
/// build. A hidden widget builds when it is shown: before that it has no real size to build for.
/// The first build also waits for the window's first exposure, and then runs before that first
/// paint: until then the window manager may still give the window another size (a window
/// maximised at start), and a build for the size asked for would be thrown away at once.
class BuildableWidget : public QWidget
{
    Q_OBJECT
public:
    explicit BuildableWidget(QWidget *parent = nullptr);

    /// Runs `change` now and schedules a rebuild.
    void setState(const std::function<void()> &change = {});
    /// Schedules a rebuild unless one is already pending.
    void markNeedsBuild();

    /// With a settle time, a resize rebuilds only once the size has stayed the same that long,
    /// so that dragging a window's edge is one change of size; `resizeEvent` of the subclass
    /// lays out the current content meanwhile. A change of the time applies to a pending wait.
    /// 0 (the default): every resize rebuilds.
    void setResizeSettleTime(int ms);
    [[nodiscard]] int resizeSettleTime() const { return m_settleMs; }

    [[nodiscard]] bool isBuildPending() const { return m_buildPending; }
    [[nodiscard]] int buildCount() const { return m_buildCount; }

Q_SIGNALS:
    /// After each build.
    void built();

protected:
    virtual void build() = 0;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void runBuild();
    /// Whether a build can run now; if not, arranges for it to run when it can.
    bool readyToBuild();
    void doBuild();
    void sizeSettled();

    bool m_buildPending = false;
    bool m_buildWhenShown = false;
    bool m_buildWhenExposed = false;
    bool m_windowExposed = false;
    QPointer<QWindow> m_watchedWindow;
    QSize m_builtSize{-1, -1};
    int m_buildCount = 0;
    int m_settleMs = 0;
    QTimer *m_settle = nullptr;
};

} // namespace toolkit
