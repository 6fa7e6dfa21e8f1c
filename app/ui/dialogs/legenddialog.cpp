// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "dialogs/legenddialog.h"

#include "toolkit/modaldialog.h"
#include "toolkit/stretchedpicture.h"
#include "toolkit/zoompanview.h"

#include <QMouseEvent>
#include <QTouchEvent>

namespace nubeska {

namespace {

// Shows the legend image in a zoom and pan view inside a modal dialog and closes it on a single
// tap. open() builds the dialog, the view and the picture, then attaches a LegendDialog object as
// an event filter on the view. The filter remembers where the press began and whether it can still
// be a tap; a press sets both, movement or a second finger cancels the tap, and the release
// dismisses the dialog if the tap still stands.
const QColor background{0xFFFDF9EEu};

/// The legend at its own size unless the dialog has less room.
class LegendPicture : public toolkit::StretchedPicture
{
    Q_OBJECT
public:
    using StretchedPicture::StretchedPicture;
    [[nodiscard]] QSize sizeHint() const override { return image().size(); }
};

} // namespace

toolkit::ModalDialog *LegendDialog::open(QWidget *window, const QImage &legend)
{
    auto *dialog = new toolkit::ModalDialog(window);
    dialog->setObjectName(QStringLiteral("legendDialog"));
    dialog->setAccessibleName(QStringLiteral("Легенда"));
    dialog->setShape({0.0, Qt::black, 1.0, background});
    dialog->setPadding({5, 5, 5, 5});

    auto *view = new toolkit::ZoomPanView;
    view->setObjectName(QStringLiteral("legendView"));
    view->setMinScale(0.8);
    view->setMaxScale(2.0);
    auto *picture = new LegendPicture(legend);
    picture->setObjectName(QStringLiteral("legendPicture"));
    view->setContent(picture);
    view->resetTransform(); // a fresh zoom state for this opening
    // The pointer is not kept because the view is the parent and deletes the filter with itself.
    new LegendDialog(dialog, view);

    dialog->setContent(view);
    dialog->open();
    return dialog;
}

// `dialog` is held as a plain pointer, so it must stay alive for as long as the view can receive
// events.
LegendDialog::LegendDialog(toolkit::ModalDialog *dialog, toolkit::ZoomPanView *view)
    : QObject(view)
    , m_dialog(dialog)
{
    view->installEventFilter(this);
}

bool LegendDialog::eventFilter(QObject *, QEvent *event)
{
    // A tap is a press and a release of one pointer that stayed within the slop; anything else
    // belongs to the view's pan and zoom.
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        m_tapCandidate = mouse->button() == Qt::LeftButton;
        m_pressAt = mouse->position();
        break;
    }
    case QEvent::MouseMove:
        // manhattanLength() adds the two distances: 10 across and 8 down make 18 and still count,
        // 10 and 9 make 19 and do not. Moving back afterwards does not restore the tap.
        if ((static_cast<QMouseEvent *>(event)->position() - m_pressAt).manhattanLength() > tapSlop)
            m_tapCandidate = false;
        break;
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // The distance is measured again here, since a release can arrive at a new position
        // without a move before it.
        if (m_tapCandidate && mouse->button() == Qt::LeftButton &&
            (mouse->position() - m_pressAt).manhattanLength() <= tapSlop)
            m_dialog->dismiss();
        m_tapCandidate = false;
        break;
    }
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        const auto *touch = static_cast<QTouchEvent *>(event);
        // Only TouchBegin sets the flag again, so a pinch that ends with one finger left is not
        // taken for a tap.
        if (touch->points().size() != 1) {
            m_tapCandidate = false;
            break;
        }
        const QPointF at = touch->points().first().position();
        if (event->type() == QEvent::TouchBegin) {
            m_tapCandidate = true;
            m_pressAt = at;
        } else if ((at - m_pressAt).manhattanLength() > tapSlop) {
            m_tapCandidate = false;
        } else if (event->type() == QEvent::TouchEnd && m_tapCandidate) {
            m_dialog->dismiss();
        }
        break;
    }
    default:
        break;
    }
    // Returning false passes the event on to the view, which needs it to pan and zoom.
    return false;
}

} // namespace nubeska

#include "legenddialog.moc"
