// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "forecast/blendmodewidgetstate.h"

#include "toolkit/zoompanview.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPaintEvent>
#include <QPromise>
#include <QTimer>

#include <memory>
#include <stdexcept>

namespace nubeska {

/// The layer above the covered part on which the painter draws, at the part's size.
class BlendModeWidgetState::Foreground : public QWidget
{
    Q_OBJECT
public:
    explicit Foreground(QWidget *parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void setPainter(const BlendModePainter &painter)
    {
        const bool repaint = !m_painter || painter.shouldRepaint(*m_painter);
        m_painter = painter;
        if (repaint)
            toolkit::updateDrawing(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_painter)
            return;
        QPainter canvas(this);
        m_painter->paint(canvas, QSizeF(size()));
    }

private:
    std::optional<BlendModePainter> m_painter;
};

namespace {

void fail(QPromise<MaskPicture> &promise, const char *why)
{
    promise.setException(std::make_exception_ptr(std::runtime_error(why)));
    promise.finish();
}

} // namespace

BlendModeWidgetState::BlendModeWidgetState(BlendModeWidget widget, QWidget *parent)
    : QWidget(parent)
    , m_widget(std::move(widget))
    , m_child(m_widget.child())
    , m_foreground(new Foreground(this))
{
    setObjectName(QStringLiteral("blendModeWidget"));
    m_foreground->setObjectName(QStringLiteral("blendModeForeground"));
    if (m_child)
        m_child->setParent(this);
    build();
}

void BlendModeWidgetState::initState()
{
    verticalAmendment = m_widget.verticalAmendment();
    _future = loadImage(m_widget.maskAsset());
    _future
        .then([state = QPointer(this)](const MaskPicture &) {
            if (state)
                state->build();
        })
        .onFailed([] {}); // an unreadable mask leaves the overlay empty, without a word
}

void BlendModeWidgetState::setWidget(BlendModeWidget widget)
{
    if (widget.child() != m_child) {
        delete m_child;
        m_child = widget.child();
        if (m_child)
            m_child->setParent(this);
    }
    m_widget = std::move(widget);
    build();
}

QFuture<MaskPicture> BlendModeWidgetState::loadImage(const QString &path)
{
    auto promise = std::make_shared<QPromise<MaskPicture>>();
    promise->start();
    QFuture<MaskPicture> future = promise->future();
    // Reading the asset and decoding it each take a turn of their own, as the platform's asset
    // reader and picture decoder would; painting only ever draws the finished picture. A state
    // that goes first drops the promise, which cancels the load.
    QTimer::singleShot(0, this, [this, promise, path] {
        QFile file(QStringLiteral(":/") + path);
        if (!file.open(QIODevice::ReadOnly))
            return fail(*promise, "mask asset cannot be read");
        QTimer::singleShot(0, this, [promise, bytes = file.readAll()] {
            QBuffer buffer;
            buffer.setData(bytes);
            buffer.open(QIODevice::ReadOnly);
            // The shipped masks are PNG; a reader left to find the format would load every
            // image format plugin installed to ask each.
            QImageReader reader(&buffer, "png");
            reader.setAutoDetectImageFormat(false);
            const QImage image = reader.read();
            if (image.isNull())
                return fail(*promise, "mask asset is not a picture");
            // Only the visible pieces are kept, converted once here to premultiplied, what the
            // painter blends fastest; the decoded picture goes at the end of this turn.
            promise->addResult(MaskPicture(image));
            promise->finish();
        });
    });
    return future;
}

void BlendModeWidgetState::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_child)
        m_child->setGeometry(rect());
    m_foreground->setGeometry(rect());
}

void BlendModeWidgetState::build()
{
    const bool ready = _future.isFinished() && _future.resultCount() > 0;
    if (m_child) {
        m_child->setGeometry(rect());
        m_child->setVisible(ready);
    }
    m_foreground->setVisible(ready);
    if (!ready)
        return;
    const bool first = !m_painter;
    m_painter.emplace(_future.result(), m_widget.blendMode(), verticalAmendment);
    m_foreground->setGeometry(rect());
    m_foreground->raise();
    m_foreground->setPainter(*m_painter);
    if (first)
        Q_EMIT maskReady();
}

} // namespace nubeska

#include "blendmodewidgetstate.moc"
