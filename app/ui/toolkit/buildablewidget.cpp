// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "buildablewidget.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>

#include <algorithm>

namespace toolkit {

BuildableWidget::BuildableWidget(QWidget *parent)
    : QWidget(parent)
{
}

void BuildableWidget::setState(const std::function<void()> &change)
{
    if (change)
        change();
    markNeedsBuild();
}

void BuildableWidget::markNeedsBuild()
{
    if (m_buildPending)
        return;
    m_buildPending = true;
    QMetaObject::invokeMethod(this, &BuildableWidget::runBuild, Qt::QueuedConnection);
}

void BuildableWidget::setResizeSettleTime(int ms)
{
    m_settleMs = std::max(0, ms);
    if (!m_settle) {
        m_settle = new QTimer(this);
        m_settle->setObjectName(QStringLiteral("resizeSettleTimer"));
        m_settle->setSingleShot(true);
        connect(m_settle, &QTimer::timeout, this, &BuildableWidget::sizeSettled);
    }
    m_settle->setInterval(m_settleMs); // restarts a pending wait with the new time
}

void BuildableWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_settleMs > 0) {
        m_settle->start();
        return;
    }
    sizeSettled();
}

void BuildableWidget::sizeSettled()
{
    // Window systems repeat sizes (on show, on expose), and a drag may end where it started:
    // only a size other than the built one needs a new build.
    if (size() != m_builtSize)
        markNeedsBuild();
}

void BuildableWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_buildWhenShown) {
        m_buildWhenShown = false;
        markNeedsBuild();
        // The window's first exposure can come before the queued build: watched from now on,
        // the build runs in it, and the window's first paint already shows the built content
        // (not the content as it was, painted once for nothing).
        if (!m_windowExposed)
            (void)readyToBuild();
    }
}

void BuildableWidget::runBuild()
{
    // Already done: the window's first exposure ran it before this queued call came.
    if (!m_buildPending)
        return;
    m_buildPending = false;
    if (readyToBuild())
        doBuild();
}

bool BuildableWidget::readyToBuild()
{
    if (!isVisible()) {
        m_buildWhenShown = true;
        return false;
    }
    if (m_windowExposed)
        return true;
    QWindow *handle = window()->windowHandle();
    if (handle && handle->isExposed()) {
        m_windowExposed = true;
        return true;
    }
    m_buildWhenExposed = true;
    if (handle && m_watchedWindow != handle) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = handle;
        handle->installEventFilter(this);
    }
    return false;
}

bool BuildableWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Expose && watched == m_watchedWindow &&
        m_watchedWindow->isExposed()) {
        m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = nullptr;
        m_windowExposed = true;
        // Built now, in the exposure itself, so that its first paint already shows the content;
        // a build still queued finds nothing left to do.
        if (m_buildWhenExposed) {
            m_buildWhenExposed = false;
            m_buildPending = false;
            if (isVisible())
                doBuild();
            else
                m_buildWhenShown = true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void BuildableWidget::doBuild()
{
    ++m_buildCount;
    m_builtSize = size();
    build();
    Q_EMIT built();
}

} // namespace toolkit
