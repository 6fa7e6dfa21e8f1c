// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "modaldialog.h"

#include "theme.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace toolkit {

namespace {

// Covers a window with a dimmed barrier and centres a card on it that holds a title, the content
// and a row of buttons. The caller fills the card and then calls open(), which sizes the barrier
// to the window, places the card and takes the focus. While the dialog is visible, an event filter
// on the window repeats the placement at each resize. Escape, a press outside the card and the
// action buttons all end in dismiss(), which signals, hands the focus back and closes; closing
// deletes the dialog.
constexpr int insetHorizontal = 40;
constexpr int insetVertical = 24;
constexpr int minCardWidth = 280;

/// The card paints its own rounded fill and outline.
class Card : public QWidget
{
    Q_OBJECT

public:
    explicit Card(const DialogShape *shape, QWidget *parent)
        : QWidget(parent)
        , m_shape(shape)
    {
        setObjectName(QStringLiteral("dialogCard"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A stroke is centred on its path, so half the line width comes off each side to keep the
        // border inside the widget: a line of 2 insets the path by 1.
        const qreal inset = m_shape->lineColor.isValid() ? m_shape->lineWidth / 2 : 0.0;
        const QRectF r = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
        QPainterPath path;
        path.addRoundedRect(r, m_shape->radius, m_shape->radius);
        painter.fillPath(path, m_shape->background.isValid() ? m_shape->background
                                                             : theme::surfaceContainerHigh);
        if (m_shape->lineColor.isValid() && m_shape->lineWidth > 0)
            painter.strokePath(path, QPen(m_shape->lineColor, m_shape->lineWidth));
    }

private:
    // Points at the dialog's own m_shape, so after setShape() a repaint is enough to show the new
    // values.
    const DialogShape *m_shape;
};

} // namespace

// The card receives the address of m_shape before that member is constructed (it is declared
// later); this works because Card's constructor only stores the pointer.
ModalDialog::ModalDialog(QWidget *window)
    : QWidget(window)
    , m_card(new Card(&m_shape, this))
    , m_cardLayout(new QVBoxLayout(m_card))
    , m_title(new QLabel(m_card))
    , m_actions(new QHBoxLayout)
{
    setObjectName(QStringLiteral("modalBarrier"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    // An explicit hide keeps the dialog closed when the window is shown later; otherwise it would
    // appear together with its parent.
    hide();

    m_title->setObjectName(QStringLiteral("dialogTitle"));
    m_title->setStyleSheet(QStringLiteral("font-size: %1px; color: %2;")
                               .arg(theme::titleFontPx)
                               .arg(theme::onSurface.name()));
    m_title->setWordWrap(true);
    m_title->hide();

    m_cardLayout->setContentsMargins(24, 24, 24, 24);
    m_cardLayout->setSpacing(16);
    m_cardLayout->addWidget(m_title);
    m_actions->setSpacing(8);
    // The stretch comes first, so buttons added later gather at the row's end.
    m_actions->addStretch(1);
    m_cardLayout->addLayout(m_actions);

    // eventFilter() compares against parentWidget(), so the dialog must remain a child of this
    // window to follow its size.
    window->installEventFilter(this);
}

void ModalDialog::setTitle(const QString &title)
{
    m_title->setText(title);
    m_title->setVisible(!title.isEmpty());
}

void ModalDialog::setContent(QWidget *content)
{
    // Deleting the old content also removes it from the layout, so index 1 is again the place
    // between title and actions. Null just leaves that place empty.
    delete m_content;
    m_content = content;
    if (content)
        m_cardLayout->insertWidget(1, content, 1);
}

QPushButton *ModalDialog::addAction(const QString &text, std::function<void()> action)
{
    auto *button = new QPushButton(text, m_card);
    m_actions->addWidget(button);
    // close() only posts the deletion, so the dialog and this closure still exist while `action`
    // runs after dismiss().
    connect(button, &QPushButton::clicked, this, [this, action = std::move(action)] {
        dismiss();
        if (action)
            action();
    });
    return button;
}

void ModalDialog::setShape(const DialogShape &shape)
{
    m_shape = shape;
    m_card->update();
}

void ModalDialog::setTitleAlignment(Qt::Alignment alignment)
{
    m_title->setAlignment(alignment);
}

// Only stored here: placeCard() applies it, at open() or at the next resize of the window.
void ModalDialog::setPadding(const QMargins &padding)
{
    m_padding = padding;
}

void ModalDialog::open()
{
    // Must be read before setFocus() below moves the focus. The QPointer turns null if that widget
    // is deleted while the dialog is open.
    m_focusBefore = QApplication::focusWidget();
    // The geometry comes before placeCard(), which centres the card in rect().
    setGeometry(parentWidget()->rect());
    placeCard();
    show();
    raise();
    setFocus();
}

ModalDialog *ModalDialog::topDialog(const QWidget *window)
{
    if (!window)
        return nullptr;
    // Opening raises a dialog, so the last one among the window's children is in front.
    const auto dialogs = window->findChildren<ModalDialog *>(Qt::FindDirectChildrenOnly);
    // Dialogs not yet opened, or closed and awaiting deletion, are still children of the window;
    // the visibility test passes over them.
    for (auto it = dialogs.crbegin(); it != dialogs.crend(); ++it)
        if ((*it)->isVisible())
            return *it;
    return nullptr;
}

void ModalDialog::dismiss()
{
    if (m_dismissed)
        return;
    // Set before the signal, so a slot that calls dismiss() again returns at once and the signal
    // is not repeated.
    m_dismissed = true;
    Q_EMIT dismissed();
    // Otherwise the focus would go on to whatever follows the dialog in the window's focus chain,
    // a button the user never chose.
    if (m_focusBefore && m_focusBefore != this && !isAncestorOf(m_focusBefore) &&
        m_focusBefore->isVisible())
        m_focusBefore->setFocus(Qt::OtherFocusReason);
    close();
}

bool ModalDialog::event(QEvent *event)
{
    // Plain keys (arrows, Enter, Escape, letters) belong to the dialog's rows and buttons, not to
    // the window's shortcuts; keys with Ctrl or Alt and the function keys still reach those.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool chord =
            key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        const bool functionKey = key->key() >= Qt::Key_F1 && key->key() <= Qt::Key_F35;
        // Accepting the override makes Qt deliver the key as an ordinary press instead of trying
        // shortcuts. Shift is no chord here, so Shift+A stays in the dialog while Ctrl+A can still
        // reach a shortcut.
        if (!chord && !functionKey && key->key() != Qt::Key_Menu) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

bool ModalDialog::focusNextPrevChild(bool next)
{
    // Tab goes round the dialog's own controls; the screen behind the barrier is out of reach.
    QList<QWidget *> chain;
    // The focus chain is a ring through the whole window, so the walk ends on coming back to the
    // dialog and keeps only its usable descendants. Child widgets pass Tab up to their parent,
    // which is how their requests arrive here.
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (isAncestorOf(w) && w->isVisible() && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus)) {
            chain.append(w);
        }
    }
    if (chain.isEmpty())
        return false;
    // When the focus is on none of the listed controls, Tab starts at the first and Backtab at the
    // last. Going back adds size - 1 instead of subtracting 1, which keeps the remainder from
    // turning negative: from index 0 of 3, (0 + 2) % 3 = 2.
    const qsizetype at = chain.indexOf(QApplication::focusWidget());
    qsizetype to = 0;
    if (at < 0)
        to = next ? 0 : chain.size() - 1;
    else
        to = (at + (next ? 1 : chain.size() - 1)) % chain.size();
    chain[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void ModalDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), theme::barrier);
}

void ModalDialog::mousePressEvent(QMouseEvent *event)
{
    // The card takes its own clicks, so a press that reaches the barrier lies outside it.
    if (!m_card->geometry().contains(event->position().toPoint()))
        dismiss();
}

void ModalDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        dismiss();
    else
        QWidget::keyPressEvent(event);
}

bool ModalDialog::eventFilter(QObject *watched, QEvent *event)
{
    // A hidden dialog needs no update, since open() takes the window's size afresh.
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) {
        setGeometry(parentWidget()->rect());
        placeCard();
    }
    return QWidget::eventFilter(watched, event);
}

void ModalDialog::placeCard()
{
    // The content starts 16 below a title, 24 below the top without one.
    m_cardLayout->setContentsMargins(m_padding.value_or(QMargins(24, 24, 24, 24)));
    // isVisibleTo() also answers correctly before the dialog is on screen, as in open(), where
    // isVisible() would still be false.
    m_cardLayout->setSpacing(m_title->isVisibleTo(m_card) ? 16 : 0);
    const QRect area =
        rect().adjusted(insetHorizontal, insetVertical, -insetHorizontal, -insetVertical);
    const QSize hint = m_card->sizeHint();
    // The lower bound shrinks with the window because std::clamp needs it not to exceed the upper
    // one: a window 300 wide leaves 220, so the card is 220 wide rather than 280. At 1000 wide
    // with a hint of 400, it is 400 wide at x = 40 + (920 - 400) / 2 = 300.
    const int w = std::clamp(hint.width(), std::min(minCardWidth, area.width()), area.width());
    // A wrapping title makes the height depend on the chosen width, so the width is settled first;
    // the hint serves when the layout has no such dependency.
    const int h = std::min(
        m_card->heightForWidth(w) > 0 ? m_card->heightForWidth(w) : hint.height(), area.height());
    m_card->setGeometry(area.x() + (area.width() - w) / 2, area.y() + (area.height() - h) / 2, w,
                        h);
}

} // namespace toolkit

#include "modaldialog.moc"
