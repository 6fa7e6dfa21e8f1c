// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The QuickText widget, offscreen: the document it shows, the base style from where it stands,
// the hand pointer over links only, clicks that reach the URL handler, alignment and wrapping,
// and the console lines of _launchUrl.

#include "quick_text.h"
#include "runtree.h"
#include "utils/parser.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDesktopServices>
#include <QPainter>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QVBoxLayout>

#include <iostream>
#include <sstream>

using namespace quick_text;

namespace {

// Receives the URLs that QDesktopServices hands to the installed handler.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // URLs stay in the order they arrive, so the tests can check both how many were opened and
    // which came when.
    QList<QUrl> urls;
public slots:
    // QDesktopServices finds this slot at run time by the name string "open" given to
    // setUrlHandler. It has to remain a slot taking one QUrl, and a rename has to reach those
    // strings too, because the compiler does not check them.
    void open(const QUrl &url) { urls << url; }
};

// Captures what is written to standard output while it lives.
class StdoutCapture
{
public:
    // rdbuf(new) installs the new buffer and returns the previous one, so one call both starts the
    // capture and keeps what the destructor has to put back.
    StdoutCapture()
        : m_old(std::cout.rdbuf(m_buffer.rdbuf()))
    {
    }
    // The destructor body runs before the members are destroyed, so std::cout has its old buffer
    // back before m_buffer goes away.
    ~StdoutCapture() { std::cout.rdbuf(m_old); }
    // Returns everything written since construction and clears nothing, so it can be polled
    // repeatedly from a QTRY_ macro.
    [[nodiscard]] QString text() const { return QString::fromStdString(m_buffer.str()); }

private:
    // Has to be declared before m_old: members are initialised in declaration order, and the
    // initialiser of m_old already uses this stream's buffer.
    std::ostringstream m_buffer;
    std::streambuf *m_old;
};

QFont testFont()
{
    // The size is set in pixels, not points, so line heights and widths do not follow the screen's
    // resolution.
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(14);
    return f;
}

// The rectangle of the character at document position pos, in widget coordinates.
QRectF charRect(const QuickText &w, int pos)
{
    const QTextDocument *doc = w.document();
    const QTextBlock block = doc->findBlock(pos);
    const QTextLayout *layout = block.layout();
    // Block rectangles are in document coordinates. Adding the corner of the contents rectangle
    // turns them into widget coordinates, on the premise that the document is drawn from that
    // corner.
    const QPointF origin = doc->documentLayout()->blockBoundingRect(block).topLeft() +
                           QPointF(w.contentsRect().topLeft());
    // A QTextLayout counts from the start of its own block. In "a\nbc" the "c" has document
    // position 3 and its block starts at 2, so it is position 1 in the layout.
    const int inBlock = pos - block.position();
    const QTextLine line = layout->lineForTextPosition(inBlock);
    const qreal x1 = line.cursorToX(inBlock);
    // The two cursor positions around the character bound it. In right-to-left text the second
    // lies left of the first, hence the minimum and the absolute value below.
    const qreal x2 = line.cursorToX(inBlock + 1);
    return QRectF(origin.x() + std::min(x1, x2), origin.y() + line.y(), std::abs(x2 - x1),
                  line.height());
}

// The centre of the stretch of the shown text that reads `what`.
QPoint pointOn(const QuickText &w, const QString &what)
{
    // An index into the plain text serves as a document position because each block break takes
    // one character in both. The first occurrence counts, so `what` should be unique in the shown
    // text.
    const int at = int(w.document()->toPlainText().indexOf(what));
    // QVERIFY leaves with a bare return and cannot be used in a function that returns a value, so
    // a missing text ends the whole run here.
    if (at < 0)
        qFatal("text not shown: %s", qPrintable(what));
    const QRectF first = charRect(w, at);
    const QRectF last = charRect(w, at + int(what.size()) - 1);
    // The box runs from the first character's top left to the last one's bottom right. Its centre
    // lies on the text only if the stretch stands on a single line.
    return QRectF(first.topLeft(), last.bottomRight()).center().toPoint();
}

// cursor() on a widget without a cursor of its own reports the parent's, so the shape alone proves
// little. WA_SetCursor tells whether this widget set one itself.
bool showsHand(const QuickText &w)
{
    return w.testAttribute(Qt::WA_SetCursor) && w.cursor().shape() == Qt::PointingHandCursor;
}

// One laid-out line in document coordinates. The contents offset is not added, unlike in
// charRect(), yet the alignment tests use these values directly as image rows and columns, which
// needs contents that start at (0, 0).
struct Line
{
    qreal left;
    // The width the text itself takes up, not the width available to the line.
    qreal width;
    qreal top;
    qreal height;
};

QList<Line> linesOf(const QuickText &w)
{
    QList<Line> lines;
    const QTextDocument *doc = w.document();
    // Blocks are the paragraphs between line breaks, and each may wrap into several layout lines.
    // An empty paragraph still yields a line, of width 0.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const QPointF origin = doc->documentLayout()->blockBoundingRect(b).topLeft();
        const QTextLayout *layout = b.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine l = layout->lineAt(i);
            // The visual left of the line's text: where its first or last cursor stands.
            const qreal a = l.cursorToX(l.textStart());
            const qreal b2 = l.cursorToX(l.textStart() + l.textLength());
            lines << Line{origin.x() + std::min(a, b2), l.naturalTextWidth(), origin.y() + l.y(),
                          l.height()};
        }
    }
    return lines;
}

// Draws the widget at its own size, one image pixel per widget unit, so rows and columns can be
// compared with the geometry from linesOf().
QImage rendered(QuickText &w)
{
    QImage image(w.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    w.render(&image);
    return image;
}

// Horizontal ink extent (non-white pixels) within rows [top, bottom).
std::pair<int, int> inkExtent(const QImage &image, int top, int bottom)
{
    // Starting values for "no ink": left is the image width and right is -1. Callers recognise a
    // blank area by right < left.
    int left = image.width(), right = -1;
    for (int y = std::max(0, top); y < std::min(bottom, image.height()); ++y) {
        // Reading a row as QRgb needs a format of 32 bits per pixel, such as the ARGB32 images
        // made in these tests.
        const QRgb *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Only pixels darker than grey 200 count. Faint edges of smoothed glyphs and a light
            // background are passed over, while the link blue 0xFF2196F3, with a grey value of
            // 124, is counted.
            if (qGray(row[x]) < 200) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    return {left, right};
}

// Shown as "Go to the site now bold text": the link label takes positions 6 to 13, and the target
// and the asterisks are not shown.
const QString kLinkText =
    QStringLiteral("Go to [the site](https://example.org/x) now **bold** text");

} // namespace

// Qt Test runs the private slots as tests, apart from init() and cleanup(), which it calls before
// and after each one. Every test therefore begins with an empty list of opened URLs.
class TestQuickTextWidget : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void documentFromRuns();
    void noHtmlInjection();
    void baseStyleFromSurroundings();
    void rebuildsOnChange();
    void handPointerOverLinksOnly();
    void clickOpensLink();
    void clickOnInvalidUrlPrintsTwoLines();
    void launchUrl();
    void defaultAlignmentIsStart();
    void centredAlignmentCentresEveryLine();
    void wrapsAtAvailableWidth();
    void heightForWidthInLayout();

private:
    // Owned by this object and alive from init() to cleanup() of a single test.
    UrlCatcher *m_catcher = nullptr;
};

// URL handlers apply to the whole process. With these two in place, an http or https link reaches
// the catcher and no browser is started.
void TestQuickTextWidget::init()
{
    m_catcher = new UrlCatcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), m_catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), m_catcher, "open");
}

// The handlers are removed before the object they point to is deleted.
void TestQuickTextWidget::cleanup()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    delete m_catcher;
    m_catcher = nullptr;
}

void TestQuickTextWidget::documentFromRuns()
{
    QuickText w(kLinkText);
    w.setFont(testFont());
    const QTextDocument *doc = w.document();
    QCOMPARE(doc->toPlainText(), QStringLiteral("Go to the site now bold text"));

    // QTextCursor takes a non-const document, hence the cast. The cursor is used here for reading
    // formats only.
    QTextCursor c(const_cast<QTextDocument *>(doc));
    const int link = int(doc->toPlainText().indexOf(QStringLiteral("site")));
    // charFormat() describes the character before the cursor. "site" begins at 10, so the cursor
    // goes to 11 to read the format of its "s".
    c.setPosition(link + 1);
    const QTextCharFormat lf = c.charFormat();
    QCOMPARE(lf.foreground().color().rgba(), 0xFF2196F3u);
    QVERIFY(lf.fontUnderline());
    QVERIFY(lf.isAnchor());
    QCOMPARE(lf.anchorHref(), QStringLiteral("https://example.org/x"));

    c.setPosition(int(doc->toPlainText().indexOf(QStringLiteral("bold"))) + 1);
    QCOMPARE(c.charFormat().fontWeight(), 700);
    QVERIFY(!c.charFormat().isAnchor());
    c.setPosition(2);
    QCOMPARE(c.charFormat().fontWeight(), 400);
    QVERIFY(!c.charFormat().fontUnderline());

    // Line breaks of the markup become lines of the document.
    w.setText(QStringLiteral("a\n**b**\nc"));
    // Three lines give three blocks, and the bold form in the middle adds none.
    QCOMPARE(w.document()->blockCount(), 3);

    // The empty text shows nothing.
    w.setText(QString());
    QVERIFY(w.document()->toPlainText().isEmpty());
    // An empty text leaves the root without children, not with an empty plain run.
    QVERIFY(w.rootRun().children.isEmpty());
}

// The string holds tags and an entity but none of the parser's own forms, so it has to come back
// character for character: "&amp;" stays five characters and does not become "&".
void TestQuickTextWidget::noHtmlInjection()
{
    const QString text =
        QStringLiteral("<b>x</b> &amp; <a href=\"https://evil\">y</a> <img src=x>");
    QuickText w(text);
    QCOMPARE(w.document()->toPlainText(), text);
    for (QTextBlock b = w.document()->begin(); b.isValid(); b = b.next()) {
        // Equal plain text alone would not rule out a hidden format, so each fragment is checked
        // for an anchor and for weight.
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            QVERIFY(!it.fragment().charFormat().isAnchor());
            QCOMPARE(it.fragment().charFormat().fontWeight(), 400);
        }
    }
}

void TestQuickTextWidget::baseStyleFromSurroundings()
{
    QWidget parent;
    QPalette pal = parent.palette();
    pal.setColor(QPalette::WindowText, QColor::fromRgba(0xFF9E9E9E));
    parent.setPalette(pal);
    QFont f = testFont();
    f.setItalic(true);
    parent.setFont(f);

    auto *w = new QuickText(QStringLiteral("grey [red](red) grey"), &parent);
    // Inherited from the parent: grey and italic.
    QCOMPARE(w->baseStyle().color.rgba(), 0xFF9E9E9Eu);
    QVERIFY(w->baseStyle().italic);
    // This reference is used only up to the palette change below. After it rootRun() is called
    // again, since the change leads to a new tree.
    const TextRun &root = w->rootRun();
    QCOMPARE(root.style->color.rgba(), 0xFF9E9E9Eu);
    QCOMPARE(root.children.at(0).style->color.rgba(), 0xFF9E9E9Eu);
    // The children are "grey ", a group for the colour form, and " grey". The group carries no
    // style itself, so the red is read from the plain run inside it.
    QCOMPARE(root.children.at(1).children.at(0).style->color.rgba(), 0xFFF44336u);
    QVERIFY(root.children.at(1).children.at(0).style->italic);
    QCOMPARE(root.children.at(2).style->color.rgba(), 0xFF9E9E9Eu);

    QTextCursor c(const_cast<QTextDocument *>(w->document()));
    c.setPosition(2);
    QCOMPARE(c.charFormat().foreground().color().rgba(), 0xFF9E9E9Eu);
    QVERIFY(c.charFormat().fontItalic());

    // No colour where it stands: black.
    QPalette none = w->palette();
    none.setColor(QPalette::WindowText, QColor());
    w->setPalette(none);
    // baseStyle() passes on the missing colour as it is, and black appears only in the runs. The
    // two are checked apart to pin down where the fallback takes effect.
    QVERIFY(!w->baseStyle().color.isValid());
    QVERIFY(w->rootRun().style->color.isValid());
    QCOMPARE(w->rootRun().style->color.rgba(), 0xFF000000u);
    QCOMPARE(w->rootRun().children.at(0).style->color.rgba(), 0xFF000000u);
    // The cursor is made anew because the document was filled again after the palette change.
    c = QTextCursor(const_cast<QTextDocument *>(w->document()));
    c.setPosition(2);
    QCOMPARE(c.charFormat().foreground().color().rgba(), 0xFF000000u);
}

void TestQuickTextWidget::rebuildsOnChange()
{
    QuickText w(QStringLiteral("**a**"));
    QCOMPARE(w.text(), QStringLiteral("**a**"));
    QCOMPARE(w.rootRun().children.size(), 1);
    w.setText(QStringLiteral("x *y* z"));
    QCOMPARE(w.text(), QStringLiteral("x *y* z"));
    QCOMPARE(w.document()->toPlainText(), QStringLiteral("x y z"));
    // The three children are "x ", the italic form and " z".
    QCOMPARE(w.rootRun().children.size(), 3);
    QFont bold = testFont();
    bold.setWeight(QFont::Bold);
    w.setFont(bold);
    // A font change alone, with no new text, has to reach the styles in the tree.
    QCOMPARE(w.rootRun().style->weight, 700);
    QVERIFY(!w.alignment().has_value());
    w.setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    QCOMPARE(w.alignment(), std::optional<Qt::Alignment>(Qt::AlignHCenter | Qt::AlignVCenter));
    // The widget keeps both parts of the alignment, while the document's text option receives the
    // horizontal part only.
    QCOMPARE(w.document()->defaultTextOption().alignment(), Qt::AlignHCenter);
    w.resetAlignment();
    QVERIFY(!w.alignment().has_value());
}

void TestQuickTextWidget::handPointerOverLinksOnly()
{
    QWidget window;
    window.resize(600, 200);
    auto *w = new QuickText(kLinkText, &window);
    w->setFont(testFont());
    w->setGeometry(10, 10, 500, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const QPoint onLink = pointOn(*w, QStringLiteral("the site"));
    const QPoint onPlain = pointOn(*w, QStringLiteral("Go to"));
    const QPoint onBold = pointOn(*w, QStringLiteral("bold"));
    // The widget is 100 high and the text takes one line at its top, so y = 95 lies in the empty
    // area beneath it.
    const QPoint below(onLink.x(), w->height() - 5);
    // Same height as the link but x = 495, beyond the end of the line: a link must not extend to
    // the right edge.
    const QPoint rightOfText(w->width() - 5, onLink.y());

    QCOMPARE(w->linkAt(onLink), QStringLiteral("https://example.org/x"));
    QCOMPARE(w->linkAt(onPlain), QString());
    QCOMPARE(w->linkAt(onBold), QString());
    QCOMPARE(w->linkAt(below), QString());
    QCOMPARE(w->linkAt(rightOfText), QString());

    QVERIFY(!showsHand(*w));
    QTest::mouseMove(w, onLink);
    QTRY_VERIFY(showsHand(*w));
    QTest::mouseMove(w, onPlain);
    // Off the link the widget has to give up its own cursor, not set an arrow, so that it shows
    // its parent's again. Hence the test of the attribute instead of the shape.
    QTRY_VERIFY(!w->testAttribute(Qt::WA_SetCursor));
    QTest::mouseMove(w, onLink);
    QTRY_VERIFY(showsHand(*w));
    QTest::mouseMove(w, onBold);
    QTRY_VERIFY(!w->testAttribute(Qt::WA_SetCursor));
    QTest::mouseMove(w, onLink);
    QTRY_VERIFY(showsHand(*w));
    QTest::mouseMove(w, below);
    QTRY_VERIFY(!w->testAttribute(Qt::WA_SetCursor));

    // Every character of the label shows the hand; the characters around it do not.
    const int start = int(w->document()->toPlainText().indexOf(QStringLiteral("the site")));
    // With start = 6 the loop visits positions 4 to 15: two characters before the label, its eight
    // characters at 6 to 13, and two after it.
    for (int pos = start - 2; pos < start + 10; ++pos) {
        const QPoint p = charRect(*w, pos).center().toPoint();
        const bool inLabel = pos >= start && pos < start + 8;
        QCOMPARE(!w->linkAt(p).isEmpty(), inLabel);
        QTest::mouseMove(w, p);
        QTRY_COMPARE(showsHand(*w), inLabel);
    }
}

void TestQuickTextWidget::clickOpensLink()
{
    QWidget window;
    window.resize(600, 200);
    auto *w = new QuickText(kLinkText + QStringLiteral(" [plain](http://example.com/y)"), &window);
    w->setFont(testFont());
    w->setGeometry(0, 0, 600, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Clicks beside links open nothing: the link clicked after them is the first one opened.
    QTest::mouseClick(w, Qt::LeftButton, {}, pointOn(*w, QStringLiteral("Go")));
    QTest::mouseClick(w, Qt::LeftButton, {}, pointOn(*w, QStringLiteral("bold")));
    QTest::mouseClick(w, Qt::LeftButton, {}, pointOn(*w, QStringLiteral("site")));
    // The whole list is compared, so a URL opened by one of the two earlier clicks would stand in
    // front and fail the test.
    QTRY_COMPARE(m_catcher->urls, QList<QUrl>{QUrl(QStringLiteral("https://example.org/x"))});
    QTest::mouseClick(w, Qt::LeftButton, {}, pointOn(*w, QStringLiteral("plain")));
    QTRY_COMPARE(m_catcher->urls.size(), 2);
    QCOMPARE(m_catcher->urls.at(1), QUrl(QStringLiteral("http://example.com/y")));

    // A right click, or a press on the link released elsewhere, opens nothing: the next link
    // opened is the one clicked after them.
    QTest::mouseClick(w, Qt::RightButton, {}, pointOn(*w, QStringLiteral("site")));
    QTest::mousePress(w, Qt::LeftButton, {}, pointOn(*w, QStringLiteral("site")));
    // The press was on the link and the release is on plain text, so a link may open only when
    // both ends of the click agree.
    QTest::mouseRelease(w, Qt::LeftButton, {}, pointOn(*w, QStringLiteral("Go")));
    QTest::mouseClick(w, Qt::LeftButton, {}, pointOn(*w, QStringLiteral("plain")));
    QTRY_COMPARE(m_catcher->urls.size(), 3);
    QCOMPARE(m_catcher->urls.at(2), QUrl(QStringLiteral("http://example.com/y")));
}

void TestQuickTextWidget::clickOnInvalidUrlPrintsTwoLines()
{
    // "http://a..b" is a URI reference (so a link), but QUrl refuses it: the error is printed.
    QWidget window;
    auto *w = new QuickText(QStringLiteral("[bad](http://a..b)"), &window);
    w->setFont(testFont());
    w->setGeometry(0, 0, 300, 50);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Makes sure the label did become a link. Otherwise the click below would do nothing and the
    // wait for output would fail for another reason.
    QCOMPARE(w->rootRun().children.at(0).kind, TextRun::Kind::Link);
    // Capturing starts after the window is shown, so only output from the click onwards is
    // counted.
    StdoutCapture capture;
    QTest::mouseClick(w, Qt::LeftButton, {}, pointOn(*w, QStringLiteral("bad")));
    QTRY_COMPARE(capture.text().count(u'\n'), 2);
    // The text ends in a newline, which would give a third, empty piece; SkipEmptyParts drops it.
    const QStringList lines = capture.text().split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0), QStringLiteral("[Quick Text] Error launching URL: http://a..b"));
    QVERIFY(!lines.at(1).isEmpty());
    QVERIFY(m_catcher->urls.isEmpty());
}

void TestQuickTextWidget::launchUrl()
{
    const Parser parser{TextStyle{}};
    {
        // The inner scope ends the capture and restores std::cout before the next block starts a
        // new one.
        StdoutCapture capture;
        parser._launchUrl(QStringLiteral("https://example.org/a?b=c"));
        QCOMPARE(capture.text(), QString());
    }
    QCOMPARE(m_catcher->urls, QList<QUrl>{QUrl(QStringLiteral("https://example.org/a?b=c"))});

    {
        StdoutCapture capture;
        parser._launchUrl(QStringLiteral("http://a:b"));
        const QString out = capture.text();
        const QStringList lines = out.split(u'\n');
        QCOMPARE(lines.size(), 3); // two lines, each ended
        QCOMPARE(lines.at(0), QStringLiteral("[Quick Text] Error launching URL: http://a:b"));
        // The expected message is taken from QUrl itself, because its wording belongs to Qt. The
        // check for "port" below ensures that it names the real cause: "b" is no port number.
        QCOMPARE(lines.at(1), QUrl(QStringLiteral("http://a:b"), QUrl::StrictMode).errorString());
        QVERIFY(lines.at(1).contains(QStringLiteral("port")));
        QCOMPARE(lines.at(2), QString());
    }
    // Still the one URL from the first call: the refused one did not reach the handler.
    QCOMPARE(m_catcher->urls.size(), 1);

    // A scheme without a handler here: the system handler declines or not; nothing is printed
    // and nothing is thrown. (mailto: gets a handler so that no program is started.)
    UrlCatcher mail;
    // cleanup() removes only the https and http handlers, so this one is taken out further down in
    // the test itself.
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &mail, "open");
    {
        StdoutCapture capture;
        parser._launchUrl(QStringLiteral("mailto:someone"));
        QCOMPARE(capture.text(), QString());
    }
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    QCOMPARE(mail.urls, QList<QUrl>{QUrl(QStringLiteral("mailto:someone"))});
}

void TestQuickTextWidget::defaultAlignmentIsStart()
{
    QuickText w(QStringLiteral("short\na somewhat longer line of text that wraps around "
                               "the edge of the element more than once"));
    w.setFont(testFont());
    // The height is the one the widget asks for at this width, so no line is clipped and each can
    // be looked up in the image.
    w.resize(240, w.heightForWidth(240));
    const QList<Line> lines = linesOf(w);
    QVERIFY(lines.size() >= 3);
    for (const Line &l : lines)
        QVERIFY2(l.left < 1.0, qPrintable(QString::number(l.left)));

    // The painted ink of every line starts at the left edge.
    QImage image = rendered(w);
    for (const Line &l : lines) {
        // Two pixel rows are left off at the top and bottom of the line, to keep out ink that
        // reaches over from its neighbours.
        const auto [left, right] = inkExtent(image, int(l.top + 2), int(l.top + l.height - 2));
        QVERIFY(right > left);
        QVERIFY2(left <= 2, qPrintable(QString::number(left)));
    }

    // Right to left: the start is the right edge.
    w.setLayoutDirection(Qt::RightToLeft);
    image = rendered(w);
    // The lines are measured again because the new direction lays the text out anew. The words
    // stay left-to-right; only the side they are set against changes.
    for (const Line &l : linesOf(w)) {
        const auto [left, right] = inkExtent(image, int(l.top + 2), int(l.top + l.height - 2));
        QVERIFY(right > left);
        // Columns run from 0 to 239, so the ink has to end at 237 or later. The gap required on
        // the left below shows that the line moved and does not merely fill the width.
        QVERIFY2(right >= 240 - 3, qPrintable(QString::number(right)));
        QVERIFY2(left > 2, qPrintable(QString::number(left)));
    }
}

void TestQuickTextWidget::centredAlignmentCentresEveryLine()
{
    QuickText w(QStringLiteral("**Centred** heading\n\na longer paragraph of text, which wraps "
                               "into several lines of different lengths at this width\nlast"));
    w.setFont(testFont());
    w.setAlignment(Qt::AlignCenter);
    const int width = 260;
    w.resize(width, w.heightForWidth(width));

    const QList<Line> lines = linesOf(w);
    // At least five: the heading, the blank line, two or more lines of the paragraph, and "last".
    QVERIFY(lines.size() >= 5);
    int nonEmpty = 0;
    for (const Line &l : lines) {
        // The blank line between heading and paragraph has no text to centre.
        if (l.width <= 0)
            continue;
        ++nonEmpty;
        const qreal centre = l.left + l.width / 2;
        QVERIFY2(std::abs(centre - width / 2.0) <= 1.0,
                 qPrintable(QStringLiteral("line at %1 wide %2").arg(l.left).arg(l.width)));
        // A line as wide as the element would count as centred under any alignment, so each one
        // has to be narrower.
        QVERIFY(l.width < width);
    }
    QVERIFY(nonEmpty >= 4);

    // What is painted is centred too: the ink of each line sits around the middle.
    const QImage image = rendered(w);
    int checked = 0;
    for (const Line &l : lines) {
        if (l.width < 20)
            continue;
        const auto [left, right] = inkExtent(image, int(l.top + 2), int(l.top + l.height - 2));
        QVERIFY(right >= left);
        // The tolerance is wider than for the layout above, since glyph ink does not fill the
        // advance widths exactly. For a width of 260 the middle of the ink has to lie between 127
        // and 133.
        QVERIFY2(std::abs((left + right) / 2.0 - width / 2.0) <= 3.0,
                 qPrintable(QStringLiteral("ink from %1 to %2").arg(left).arg(right)));
        ++checked;
    }
    QVERIFY(checked >= 4);
}

void TestQuickTextWidget::wrapsAtAvailableWidth()
{
    // Words wrap at the width; a word longer than the width breaks anywhere; nothing is scaled.
    QuickText w(
        QStringLiteral("averyveryveryverylongwordwithoutanyspaceinit and short words after it"));
    QFont f = testFont();
    w.setFont(f);
    w.resize(80, 400);
    const QList<Line> lines = linesOf(w);
    QVERIFY(lines.size() > 3);
    for (const Line &l : lines)
        QVERIFY2(l.width <= 80.5, qPrintable(QString::number(l.width)));
    QCOMPARE(w.document()->defaultFont().pixelSize(), 14);

    // What does not fit is clipped: painting a short element leaves the area below it alone.
    QWidget holder;
    holder.resize(200, 200);
    auto *clipped =
        new QuickText(QStringLiteral("line one\nline two\nline three\nline four"), &holder);
    clipped->setFont(f);
    // A height of 20 has room for the first of the four lines only.
    clipped->setGeometry(0, 0, 200, 20);
    QImage image(holder.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    holder.render(&image);
    const auto [l1, r1] = inkExtent(image, 0, 20);
    QVERIFY(r1 >= l1);
    // The element covers rows 0 to 19, and row 20 is left out of both ranges. With no ink below,
    // inkExtent() returns (200, -1), which meets r2 < l2.
    const auto [l2, r2] = inkExtent(image, 21, 200);
    QVERIFY2(r2 < l2, "text was painted outside the element");
}

void TestQuickTextWidget::heightForWidthInLayout()
{
    const QString text = QStringLiteral("a paragraph of text that needs several lines when the "
                                        "element is narrow and fewer when it is wide");
    QuickText probe(text);
    probe.setFont(testFont());
    QVERIFY(probe.hasHeightForWidth());
    const int narrow = probe.heightForWidth(120);
    const int wide = probe.heightForWidth(1000);
    // At 1000 pixels the text fits on one line, so this asks for more than two lines' height at
    // 120.
    QVERIFY(narrow > 2 * wide);
    QCOMPARE(wide, probe.sizeHint().height());

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *w = new QuickText(text, &window);
    w->setFont(testFont());
    layout->addWidget(w);
    // The stretch takes up the spare height of the window, so the element gets just the height it
    // asks for at its width.
    layout->addStretch();
    window.resize(150, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The new window size may reach the layout only after some events, so the width is waited for
    // before the height is compared.
    QTRY_COMPARE(w->width(), 150);
    QCOMPARE(w->height(), w->heightForWidth(150));
    QVERIFY(w->height() >= int(w->document()->size().height()));
}

// Creates a QApplication, which widgets need.
QTEST_MAIN(TestQuickTextWidget)
#include "tst_quick_text_widget.moc"
