// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "quick_text.h"

#include "utils/parser.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

namespace quick_text {

namespace {

// Shows marked-up text in a widget by turning the parser's run tree into two text documents with
// the same content. One is painted and hit-tested at the width of the contents rectangle, the
// other is laid out at whatever width a size query needs. Changes of text, alignment, font,
// palette, style or layout direction go through build(), which parses, refills both documents,
// then updates width, geometry, painting and the cursor. Code that reads positions from the shown
// document calls syncTextWidth() first. A link opens when a left press and its release hit the
// same target.
QTextCharFormat charFormat(const TextStyle &style)
{
    QTextCharFormat f;
    // The parser gives every run a colour; black stands in should one ever lack it.
    f.setForeground(style.color.isValid() ? style.color : QColor(Qt::black));
    f.setFontWeight(style.weight);
    f.setFontItalic(style.italic);
    // Both flags are set even when false, so a run can drop a decoration that the document's
    // default font has: with an underlined widget font, ~x~ is struck through and no longer
    // underlined.
    f.setFontUnderline(style.decoration == TextDecoration::Underline);
    f.setFontStrikeOut(style.decoration == TextDecoration::LineThrough);
    return f;
}

// The runs go in through QTextCursor with explicit formats: markup text is never read as HTML.
void appendRuns(QTextCursor &cursor, const QList<TextRun> &runs)
{
    for (const TextRun &run : runs) {
        switch (run.kind) {
        case TextRun::Kind::Plain:
            cursor.insertText(run.text, charFormat(run.style.value_or(TextStyle{})));
            break;
        case TextRun::Kind::Link: {
            QTextCharFormat f = charFormat(run.style.value_or(TextStyle{}));
            f.setAnchor(true);
            f.setAnchorHref(run.linkTarget);
            cursor.insertText(run.text, f);
            break;
        }
        case TextRun::Kind::Root:
        case TextRun::Kind::Group:
            // Groups and the root hold no text of their own; the styles of their children already
            // include what the enclosing markup asked for.
            appendRuns(cursor, run.children);
            break;
        }
    }
}

int ceilToInt(qreal v)
{
    // The tolerance absorbs rounding noise: 20.0000001 gives 20, while 20.3 still gives 21, so the
    // text is not allotted too little room.
    return static_cast<int>(std::ceil(v - 1e-6));
}

} // namespace

QuickText::QuickText(QWidget *parent)
    : QuickText(QString(), parent)
{
}

QuickText::QuickText(const QString &text, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_document(new QTextDocument(this))
    , m_measure(new QTextDocument(this))
{
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    build();
}

QuickText::~QuickText() = default;

QString QuickText::plainText() const
{
    return m_document->toPlainText();
}

void QuickText::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    build();
}

void QuickText::setAlignment(Qt::Alignment alignment)
{
    if (m_alignment == alignment)
        return;
    m_alignment = alignment;
    build();
}

void QuickText::resetAlignment()
{
    if (!m_alignment)
        return;
    m_alignment.reset();
    build();
}

// Keeps only one decoration, so a font both underlined and struck out counts as underlined. A
// foreground brush without a pattern gives an invalid colour, which the parser turns into black.
TextStyle QuickText::baseStyle() const
{
    TextStyle style;
    const QBrush brush = palette().brush(foregroundRole());
    style.color = brush.style() == Qt::NoBrush ? QColor() : brush.color();
    const QFont f = font();
    style.weight = f.weight();
    style.italic = f.italic();
    style.decoration = f.underline()   ? TextDecoration::Underline
                       : f.strikeOut() ? TextDecoration::LineThrough
                                       : TextDecoration::None;
    return style;
}

void QuickText::build()
{
    // A new parser for every build, with the style where the element stands now.
    m_root = Parser(baseStyle()).parseText(m_text);
    fill(m_document);
    fill(m_measure);
    syncTextWidth();
    updateGeometry();
    update();
    // New content can put a link under a resting pointer, or take it away, without a move event,
    // so the cursor is checked here.
    if (underMouse())
        updateCursorAt(mapFromGlobal(QCursor::pos()));
}

void QuickText::fill(QTextDocument *document) const
{
    document->clear();
    document->setDocumentMargin(0);
    // Family and size reach the text only through this font; the run formats set just colour,
    // weight, italics and decoration.
    document->setDefaultFont(font());

    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(layoutDirection());
    // Qt::AlignLeft without Qt::AlignAbsolute is the start of the reading direction.
    const Qt::Alignment horizontal =
        m_alignment ? (*m_alignment & Qt::AlignHorizontal_Mask) : Qt::Alignment();
    option.setAlignment(horizontal ? horizontal : Qt::AlignLeft);
    document->setDefaultTextOption(option);

    QTextCursor cursor(document);
    appendRuns(cursor, m_root.children);
}

QSizeF QuickText::measuredSize(qreal textWidth) const
{
    // A width of -1 lays the text out without wrapping and yields its natural size. Working on
    // m_measure keeps a size query from changing the layout shown.
    m_measure->setTextWidth(textWidth);
    return m_measure->size();
}

void QuickText::syncTextWidth() const
{
    // A hidden widget gets its resize event only when shown; its width counts already.
    const qreal width = contentsRect().width();
    if (m_document->textWidth() != width)
        m_document->setTextWidth(width);
}

const QTextDocument *QuickText::document() const
{
    syncTextWidth();
    return m_document;
}

QString QuickText::linkAt(const QPoint &pos) const
{
    const QRect cr = contentsRect();
    if (!cr.contains(pos))
        return QString();
    syncTextWidth();
    // Maps widget to document coordinates: with the contents rectangle at (8, 4), the point (20,
    // 10) is looked up at (12, 6).
    return m_document->documentLayout()->anchorAt(QPointF(pos - cr.topLeft()));
}

QSize QuickText::sizeHint() const
{
    const QMargins m = contentsMargins();
    const QSizeF natural = measuredSize(-1);
    // Rounding up matters for the width: a natural width of 100.3 becomes 101, since at 100 the
    // line would no longer fit and would wrap.
    return QSize(ceilToInt(natural.width()) + m.left() + m.right(),
                 ceilToInt(natural.height()) + m.top() + m.bottom());
}

QSize QuickText::minimumSizeHint() const
{
    // Lines wrap anywhere, so a few characters' width is enough; the height follows the width
    // through heightForWidth.
    const QMargins m = contentsMargins();
    const QFontMetrics fm(font());
    const int natural = ceilToInt(measuredSize(-1).width());
    const int width = std::min(natural, fm.averageCharWidth() * 4);
    return QSize(width + m.left() + m.right(), fm.height() + m.top() + m.bottom());
}

int QuickText::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    // Margins wider than the widget would give a negative width, and -1 means no wrapping, so the
    // width stops at 0.
    const qreal textWidth = std::max(0, width - m.left() - m.right());
    return ceilToInt(measuredSize(textWidth).height()) + m.top() + m.bottom();
}

void QuickText::paintEvent(QPaintEvent *)
{
    syncTextWidth();
    QPainter painter(this);
    const QRect cr = contentsRect();
    painter.setClipRect(cr); // what overflows is clipped
    painter.translate(cr.topLeft());
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    context.clip = QRectF(0, 0, cr.width(), cr.height());
    m_document->documentLayout()->draw(&painter, context);
}

void QuickText::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    syncTextWidth();
}

void QuickText::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::LayoutDirectionChange:
    case QEvent::StyleChange:
        build();
        break;
    case QEvent::ContentsRectChange:
        syncTextWidth();
        updateGeometry();
        update();
        break;
    default:
        break;
    }
}

void QuickText::updateCursorAt(const QPoint &pos)
{
    // The hand over link runs only; elsewhere the surroundings decide.
    const bool overLink = !linkAt(pos).isEmpty();
    // cursor() also reports a cursor inherited from the parent, so the attribute tells whether the
    // hand is this widget's own.
    const bool handSet =
        testAttribute(Qt::WA_SetCursor) && cursor().shape() == Qt::PointingHandCursor;
    if (overLink && !handSet)
        setCursor(Qt::PointingHandCursor);
    else if (!overLink && testAttribute(Qt::WA_SetCursor))
        unsetCursor();
}

void QuickText::mouseMoveEvent(QMouseEvent *event)
{
    updateCursorAt(event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

void QuickText::mousePressEvent(QMouseEvent *event)
{
    // A further press drops the pending link, so pressing the right button while the left one is
    // held cancels the click.
    m_pressedLink.clear();
    if (event->button() == Qt::LeftButton) {
        const QString link = linkAt(event->position().toPoint());
        if (!link.isEmpty()) {
            m_pressedLink = link;
            event->accept();
            return;
        }
    }
    QWidget::mousePressEvent(event); // ignores it: the surroundings get the press
}

void QuickText::mouseReleaseEvent(QMouseEvent *event)
{
    const QString pressed = std::exchange(m_pressedLink, QString());
    if (event->button() == Qt::LeftButton && !pressed.isEmpty()) {
        event->accept();
        // The comparison is by target, not by run: releasing over another link with the same
        // target also opens it, while dragging off the link opens nothing.
        if (linkAt(event->position().toPoint()) == pressed)
            Parser(baseStyle())._launchUrl(pressed);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void QuickText::leaveEvent(QEvent *event)
{
    // No move event follows once the pointer has left, so the hand has to be taken back here.
    if (testAttribute(Qt::WA_SetCursor))
        unsetCursor();
    QWidget::leaveEvent(event);
}

} // namespace quick_text
