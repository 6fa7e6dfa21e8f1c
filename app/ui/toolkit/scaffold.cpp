// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "scaffold.h"

#include "theme.h"

#include <QChildEvent>
#include <QGraphicsEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegion>
#include <QTimer>

namespace toolkit {

// Stacks a body, a floating layer of the same size and a bottom notice with an optional button.
// Setting the body, showing or hiding the notice and resizing all run layoutChildren(), which
// places the parts, restores their stacking and sets the lift that keeps registered widgets above
// the notice. The floating layer is masked to its children, and event filters queue
// updateFloatingMask() when these come, go, move or change visibility. A notice ends in
// hideNotice(), by its timer or by a click on its button.
Scaffold::Scaffold(QWidget *parent)
    : QWidget(parent)
    , m_floating(new QWidget(this))
    , m_notice(new QLabel(this))
    , m_noticeAction(new QPushButton(this))
    , m_noticeTimer(new QTimer(this))
{
    m_floating->setObjectName(QStringLiteral("floatingLayer"));
    // Installed while the layer is still empty, so ChildAdded reports each widget put on it later.
    m_floating->installEventFilter(this);

    m_notice->setObjectName(QStringLiteral("bottomNotice"));
    m_notice->setWordWrap(true);
    m_notice->setAutoFillBackground(true);
    m_notice->setContentsMargins(24, 14, 24, 14);
    m_notice->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; font-size: %3px; }")
                                .arg(theme::inverseSurface.name(), theme::onInverseSurface.name())
                                .arg(theme::bodyFontPx));
    m_notice->hide();

    m_noticeAction->setObjectName(QStringLiteral("bottomNoticeAction"));
    m_noticeAction->setFlat(true);
    m_noticeAction->setCursor(Qt::PointingHandCursor);
    m_noticeAction->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; font-size: %2px; font-weight: 700; border: 2px "
                       "solid transparent; border-radius: 4px; padding: 6px 10px; background: "
                       "transparent; } QPushButton:focus { border-color: %1; }")
            .arg(theme::inversePrimary.name())
            .arg(theme::bodyFontPx));
    m_noticeAction->hide();
    // Enter presses it too, as in a dialog.
    m_noticeAction->installEventFilter(this);
    connect(m_noticeAction, &QPushButton::clicked, this, [this] {
        // Taken out first because hideNotice() clears m_act. Hiding before the call also lets the
        // action show a new notice without having it hidden again.
        const std::function<void()> act = std::move(m_act);
        hideNotice();
        if (act)
            act();
    });
    m_noticeTimer->setSingleShot(true);
    connect(m_noticeTimer, &QTimer::timeout, this, &Scaffold::hideNotice);
    updateFloatingMask();
}

void Scaffold::setBody(QWidget *body)
{
    // Without this return, setting the current body again would delete it and then go on using it.
    if (m_body == body)
        return;
    delete m_body;
    m_body = body;
    if (body) {
        // Changing a widget's parent hides it, hence the show() that follows.
        body->setParent(this);
        body->show();
    }
    layoutChildren();
}

void Scaffold::showNotice(const QString &text, int durationMs)
{
    showNotice(text, durationMs, {}, {});
}

void Scaffold::showNotice(const QString &text, int durationMs, const QString &actionText,
                          std::function<void()> act)
{
    m_notice->setText(text);
    m_notice->setAccessibleName(text);
    m_act = std::move(act);
    m_noticeAction->setText(actionText);
    m_noticeAction->setAccessibleName(actionText);
    // The action decides, not its label: a text without an action shows no button.
    m_noticeAction->setVisible(m_act != nullptr);
    // Shown before layoutChildren(), which makes room and lifts the floating widgets only for a
    // visible notice.
    m_notice->show();
    layoutChildren();
    if (m_act)
        m_noticeAction->setFocus(Qt::OtherFocusReason);
    // Starting a running timer restarts it, so a notice that replaces another gets its full time.
    m_noticeTimer->start(durationMs);
}

QPushButton *Scaffold::noticeAction() const
{
    return m_noticeAction->isVisible() ? m_noticeAction : nullptr;
}

void Scaffold::hideNotice()
{
    m_noticeTimer->stop();
    m_act = nullptr;
    // The focus leaves with the button rather than vanishing with it.
    const bool hadFocus = m_noticeAction->hasFocus();
    // Hiding takes the focus away from the button, which is why hadFocus is read before it.
    m_noticeAction->hide();
    m_notice->hide();
    layoutChildren();
    if (hadFocus && m_body)
        m_body->setFocus(Qt::OtherFocusReason);
}

bool Scaffold::isNoticeVisible() const
{
    return m_notice->isVisible();
}

QString Scaffold::noticeText() const
{
    return m_notice->text();
}

void Scaffold::liftAboveNotice(QWidget *floating)
{
    // Null entries go first, as setLift() dereferences what is in the list.
    m_lifted.removeAll(nullptr);
    if (!floating || m_lifted.contains(floating))
        return;
    m_lifted.append(floating);
    // A widget registered while a notice is up moves at once, so callers place it as if there were
    // no notice. One already registered returned above and is not moved twice.
    floating->move(floating->x(), floating->y() - m_lift);
}

void Scaffold::setLift(int lift)
{
    if (lift == m_lift)
        return;
    // The old lift is undone and the new one applied in a single move: a widget at y = 500 goes to
    // 452 for a lift of 48, to 430 when that becomes 70, and back to 500 at 0. Working with
    // differences keeps any move the widget made in between.
    m_lifted.removeAll(nullptr);
    for (const auto &widget : std::as_const(m_lifted))
        widget->move(widget->x(), widget->y() + m_lift - lift);
    m_lift = lift;
}

void Scaffold::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

bool Scaffold::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_noticeAction && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_noticeAction->click();
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    if (watched == m_floating) {
        switch (event->type()) {
        case QEvent::ChildAdded:
            // Floating widgets move and show themselves; the mask follows them. The child may be
            // half made (its constructor announces it), where a cast can fail: it is asked.
            if (QObject *child = static_cast<QChildEvent *>(event)->child(); child->isWidgetType())
                child->installEventFilter(this);
            // Queued because a child being announced has no final place or visibility yet. With
            // the scaffold as context, the call is dropped if the scaffold is destroyed first.
            QTimer::singleShot(0, this, &Scaffold::updateFloatingMask);
            break;
        case QEvent::ChildRemoved:
        case QEvent::LayoutRequest:
            QTimer::singleShot(0, this, &Scaffold::updateFloatingMask);
            break;
        default:
            break;
        }
    } else if (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
               event->type() == QEvent::Show || event->type() == QEvent::Hide) {
        // The notice's button is filtered too and also gets here when it moves or shows; that
        // merely computes the mask once more.
        QTimer::singleShot(0, this, &Scaffold::updateFloatingMask);
    }
    return QWidget::eventFilter(watched, event);
}

void Scaffold::layoutChildren()
{
    const QRect area = rect();
    if (m_body)
        m_body->setGeometry(area);
    m_floating->setGeometry(area);
    if (m_notice->isVisible()) {
        // The button stands at the notice's end, the text wraps before it.
        const QSize button =
            m_noticeAction->isVisibleTo(this) ? m_noticeAction->sizeHint() : QSize();
        const int room = button.isValid() ? button.width() + 16 : 0;
        // The margins must be set before heightForWidth() is asked, since they narrow the text. A
        // button 80 wide gives a room of 96 and a right margin of 120, so the text ends 24 before
        // the button, which itself ends 16 before the edge.
        m_notice->setContentsMargins(24, 14, 24 + room, 14);
        // Short text may need less height than the button, so the taller of the two counts;
        // without a button its invalid size has no effect.
        const int h = std::max(m_notice->heightForWidth(area.width()), button.height());
        m_notice->setGeometry(0, area.height() - h, area.width(), h);
        if (button.isValid())
            m_noticeAction->setGeometry(area.width() - 16 - button.width(),
                                        area.height() - h + (h - button.height()) / 2,
                                        button.width(), button.height());
        setLift(h);
    } else {
        setLift(0);
    }
    // A body set later is a newer child and would cover the rest. From back to front the order is
    // body, floating layer, notice, button.
    if (m_body)
        m_body->lower();
    m_floating->raise();
    m_notice->raise();
    m_noticeAction->raise();
    updateFloatingMask();
}

// A mask clips painting as well as input, so a child left out of the region would be invisible
// too. isVisibleTo() counts children that will show with the layer, so the mask is right even
// before the scaffold is on screen.
void Scaffold::updateFloatingMask()
{
    // The layer takes input only where its children are, so the body stays usable around them.
    QRegion region;
    for (QObject *child : m_floating->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (!w || !w->isVisibleTo(m_floating))
            continue;
        // A shadow drawn by an effect lies outside the widget; the mask must not cut it off.
        const QGraphicsEffect *effect = w->graphicsEffect();
        // toAlignedRect() rounds outwards, so a fractional shadow edge stays inside. The effect's
        // rectangle is relative to the widget and is shifted by pos(), whereas geometry() is
        // already in the layer's coordinates.
        region +=
            effect ? effect->boundingRectFor(QRectF(w->rect())).toAlignedRect().translated(w->pos())
                   : w->geometry();
    }
    if (region.isEmpty())
        region = QRect(-1, -1, 1, 1); // an empty mask would mean "no mask"
    m_floating->setMask(region);
}

} // namespace toolkit
