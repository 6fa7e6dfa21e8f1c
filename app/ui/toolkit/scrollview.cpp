// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "scrollview.h"

#include "theme.h"

#include <QApplication>
#include <QScrollBar>

namespace toolkit {

namespace {

constexpr int barWidth = 10;

QString barStyle()
{
    // A slim bar with a rounded thumb; styling it also keeps platform styles from hiding it
    // between scrolls.
    return QStringLiteral(R"(
QScrollBar:vertical { background: transparent; width: %1px; margin: 0; }
QScrollBar::handle:vertical { background: %2; border-radius: 3px; min-height: 32px;
                              margin: 2px 2px; }
QScrollBar::handle:vertical:hover, QScrollBar::handle:vertical:pressed { background: %3; }
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; border: none; }
QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }
)")
        .arg(barWidth)
        .arg(QColor(theme::onSurface.red(), theme::onSurface.green(), theme::onSurface.blue(), 110)
                 .name(QColor::HexArgb),
             theme::outline.name());
}

} // namespace

ScrollView::ScrollView(QWidget *content, QWidget *parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("scrollView"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(true);
    verticalScrollBar()->setStyleSheet(barStyle());
    // Transparent, so the dialog card shows through.
    setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    setWidget(content);
    // After setWidget, which turns the content's fill on.
    viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    // A control reached by the keyboard comes into view.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && widget() && now != widget() && widget()->isAncestorOf(now))
            ensureWidgetVisible(now);
    });
}

QSize ScrollView::sizeHint() const
{
    const QSize content = widget() ? widget()->sizeHint() : QSize();
    return {content.width() + barWidth, content.height()};
}

QSize ScrollView::minimumSizeHint() const
{
    return {sizeHint().width(), std::min(sizeHint().height(), 2 * barWidth)};
}

bool ScrollView::hasHeightForWidth() const
{
    return widget() && widget()->hasHeightForWidth();
}

int ScrollView::heightForWidth(int width) const
{
    if (!hasHeightForWidth())
        return QScrollArea::heightForWidth(width);
    return widget()->heightForWidth(std::max(0, width - barWidth));
}

} // namespace toolkit
