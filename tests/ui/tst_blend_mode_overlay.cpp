// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/global.h"
#include "forecast/blendmodepainter.h"
#include "forecast/blendmodewidget.h"
#include "forecast/blendmodewidgetstate.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

using namespace nubeska;

namespace {

// Opaque on purpose: a grabbed pixel either equals it exactly, so the covered part shows through,
// or differs, so the overlay still hides that part.
const QRgb chartColour = qRgb(10, 20, 30);

/// A covered part painted in one colour.
class Plain : public QWidget
{
public:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), chartColour); }
};

/// A mask like the shipped ones: transparent apart from caption rows that do not reach across.
/// Row runs two transparent rows apart stay pieces of their own; one row apart, they are one.
QImage captionMask(QImage::Format format = QImage::Format_ARGB32_Premultiplied)
{
    // Built premultiplied and converted only at the end, so the same drawing can be had with
    // straight alpha. The runs come to rows 0-12, 40-49, 52-55, 90-99 and 139: five pieces, the
    // count the piece test expects.
    QImage mask(200, 140, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    QPainter captions(&mask);
    captions.setRenderHint(QPainter::Antialiasing);
    captions.setBrush(QColor(255, 255, 255, 200));
    captions.setPen(Qt::NoPen);
    // With antialiasing the height of 12.5 covers row 12 only by half. That faint row is visible
    // too, so the first run ends at 12, not 11.
    captions.drawRoundedRect(QRectF(0, 0, 90, 12.5), 3, 3); // from the top edge
    captions.fillRect(QRect(20, 40, 60, 10), QColor(250, 240, 200, 255));
    // Rows 50 and 51 are empty between this run and the one ending at row 49, which is just enough
    // to keep them separate.
    captions.fillRect(QRect(30, 52, 40, 4), QColor(0, 0, 0, 255));    // two rows below the last
    captions.fillRect(QRect(120, 90, 80, 6), QColor(0, 0, 255, 60));  // to the right edge
    // Only row 96 is empty here, so rows 90-95 and 97-99 merge into one piece that also holds the
    // transparent row between them.
    captions.fillRect(QRect(130, 97, 20, 3), QColor(0, 255, 0, 120)); // one row below the last
    // A piece one row high on the last row (139 of 140) catches a scan that forgets to close a run
    // still open at the end of the image.
    captions.fillRect(QRect(5, 139, 7, 1), QColor(255, 0, 0, 30));    // the bottom row
    captions.end();
    return mask.convertToFormat(format);
}

// The colour is written as a raw premultiplied pixel. A translucent one must therefore come in
// premultiplied, with no channel above its alpha, as qPremultiply() gives it or as in qRgba(9, 9,
// 9, 9).
QImage solid(QSize size, QRgb colour)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

/// What `painter` draws on a transparent canvas of `size`.
QImage paintedBy(const BlendModePainter &painter, QSize size)
{
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter p(&canvas);
    painter.paint(p, QSizeF(size));
    p.end();
    return canvas;
}

} // namespace

// Tests the mask overlay from the inside out. The painter and its mask picture are drawn on plain
// images and compared pixel by pixel, with no window or event loop needed. The widget state is
// then shown for real: it loads its mask asynchronously, so those tests look at it before the
// event loop has run, wait for the load, and look again. Log lines are collected around each test,
// because a missing or unusable mask has to stay silent.
class BlendModeOverlayTest : public QObject
{
    Q_OBJECT

private:
    // Lines logged during the current test, filled by the observer that init() installs. Tests
    // that expect silence check that it is empty.
    QStringList m_log;

    /// An overlay of `mask` over a plain part, shown at 200x300.
    std::unique_ptr<BlendModeWidgetState> showOverlay(const QString &mask, double amendment)
    {
        std::unique_ptr<BlendModeWidgetState> state(
            BlendModeWidget(mask, new Plain, QPainter::CompositionMode_SourceOver, amendment)
                .createState());
        state->resize(200, 300);
        state->show();
        return state;
    }

private slots:
    void init()
    {
        m_log.clear();
        setLogObserver([this](const QString &line) { m_log << line; });
    }

    // The observer captures this object, so it is taken out after each test and cannot write to
    // the list once the object is gone.
    void cleanup() { setLogObserver({}); }

    void destination_data()
    {
        QTest::addColumn<double>("amendment");
        QTest::addColumn<QSizeF>("area");
        QTest::addColumn<QRectF>("expected");
        // The strip left free at the top is the height divided by the amendment: 600 / 7.5 = 80,
        // which leaves 520 rows for the mask. In the next row 660 / 5.5 = 120 leaves 540.
        QTest::newRow("7.5 over 800x600") << 7.5 << QSizeF(800, 600) << QRectF(0, 80, 800, 520);
        QTest::newRow("a chart of 660 rows") << 5.5 << QSizeF(540, 660) << QRectF(0, 120, 540, 540);
        // Zero and negative amendments give no usable quotient and mean no strip at all, so the
        // mask takes the whole area.
        QTest::newRow("0 covers all") << 0.0 << QSizeF(800, 600) << QRectF(0, 0, 800, 600);
        QTest::newRow("negative covers all") << -3.0 << QSizeF(800, 600) << QRectF(0, 0, 800, 600);
        // 600 / 0.5 = 1200 is a strip taller than the area itself, so the destination has to be
        // empty rather than upside down.
        QTest::newRow("below 1 leaves nothing to cover") << 0.5 << QSizeF(800, 600) << QRectF();
        QTest::newRow("empty area") << 7.5 << QSizeF(0, 0) << QRectF();
    }

    void destination()
    {
        QFETCH(double, amendment);
        QFETCH(QSizeF, area);
        QFETCH(QRectF, expected);
        const QRectF got = BlendModePainter::destination(area, amendment);
        // An empty rectangle can be written in many ways, for instance with a negative height.
        // Only emptiness is compared for those rows, and the coordinates just where there is
        // something to draw.
        QCOMPARE(got.isEmpty(), expected.isEmpty());
        if (!expected.isEmpty())
            QCOMPARE(got, expected);
    }

    void maskLandsBelowTheStrip()
    {
        const QRgb green = qRgb(0, 200, 0);
        const QImage canvas = paintedBy(
            BlendModePainter(solid({3, 2}, green), QPainter::CompositionMode_SourceOver, 7.5),
            {800, 600});
        for (int x : {0, 400, 799}) {
            // Rows 79 and 80 lie on either side of the edge at 600 / 7.5 = 80, so a destination
            // one row off fails here.
            QCOMPARE(canvas.pixel(x, 79), 0u); // the uncovered strip
            QCOMPARE(canvas.pixel(x, 80), green);
            QCOMPARE(canvas.pixel(x, 599), green);
        }
    }

    void maskIsStretchedIndependentlyInBothDirections()
    {
        // Left half red, right half blue; top row opaque, bottom row transparent.
        QImage mask(2, 2, QImage::Format_ARGB32_Premultiplied);
        mask.setPixel(0, 0, qRgb(255, 0, 0));
        mask.setPixel(1, 0, qRgb(0, 0, 255));
        mask.setPixel(0, 1, 0);
        mask.setPixel(1, 1, 0);
        const QImage canvas = paintedBy(
            BlendModePainter(mask, QPainter::CompositionMode_SourceOver, 0.0), {800, 100});
        // Each mask pixel is stretched to 400x50, with centres at x 200 and 600 and y 25 and 75.
        // The corners probed lie outside those centres, where smooth scaling has nothing to mix
        // in, so the colours are exact.
        QCOMPARE(canvas.pixel(5, 5), qRgb(255, 0, 0));
        QCOMPARE(canvas.pixel(794, 5), qRgb(0, 0, 255));
        QCOMPARE(qAlpha(canvas.pixel(5, 94)), 0);
        // Smoothly scaled: the middle of the stretch is a blend, not a hard edge.
        const QRgb middle = canvas.pixel(400, 5);
        // x = 400 is halfway between the two centres, so red and blue should each be near 127. The
        // limit of 40 leaves room for differences in filtering, while a hard edge would leave one
        // of them at 0.
        QVERIFY(qRed(middle) > 40 && qBlue(middle) > 40);
    }

    void maskIsLaidOverWhatLiesBelow()
    {
        QImage canvas(10, 10, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(qRgb(0, 0, 0));
        QPainter p(&canvas);
        BlendModePainter(solid({1, 1}, qPremultiply(qRgba(255, 255, 255, 128))),
                         QPainter::CompositionMode_SourceOver, 0.0)
            .paint(p, QSizeF(10, 10));
        p.end();
        // White at alpha 128 over black gives 128 + 0 * 127 / 255 = 128. Two levels are allowed
        // for rounding, but the opaque canvas must stay fully opaque.
        QVERIFY(qAbs(qRed(canvas.pixel(5, 5)) - 128) <= 2);
        QCOMPARE(qAlpha(canvas.pixel(5, 5)), 255);
    }

    // The painter draws only the mask's pieces; what it draws must be exactly what drawing the
    // whole mask gives, at any scale and offset.
    void leavingOutTransparentPartsChangesNoPixel_data()
    {
        QTest::addColumn<bool>("captions");
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<qreal>("pixelRatio");
        for (const bool captions : {false, true}) {
            const char *mask = captions ? "captions in pieces" : "spots in one piece";
            QTest::addRow("%s, as is", mask) << captions << 1.0 << QPointF() << 1.0;
            // At this zoom the canvas shows x from 66.66 to 130.66 and y from 14.32 to 62.32 of
            // the area. The upper edge of the mask at y = 30 and the seams between pieces fall on
            // fractional pixels, where a wrongly cut piece would show.
            QTest::addRow("%s, zoomed 5x, fractional offset", mask)
                << captions << 5.0 << QPointF(-333.3, -71.6) << 1.0;
            QTest::addRow("%s, scaled down", mask) << captions << 0.37 << QPointF(0.4, 0.7) << 1.0;
            QTest::addRow("%s, zoomed 2.3x at pixel ratio 2", mask)
                << captions << 2.3 << QPointF(-40.25, -9.5) << 2.0;
        }
    }

    void leavingOutTransparentPartsChangesNoPixel()
    {
        QFETCH(bool, captions);
        QFETCH(qreal, scale);
        QFETCH(QPointF, offset);
        QFETCH(qreal, pixelRatio);
        QImage mask;
        if (captions) {
            mask = captionMask();
        } else {
            // Mostly transparent, with spots, lines to the image's edges and one lone pixel; a
            // column reaching down all rows makes it one piece.
            mask = QImage(100, 70, QImage::Format_ARGB32_Premultiplied);
            mask.fill(Qt::transparent);
            QPainter spots(&mask);
            spots.fillRect(QRect(14, 14, 4, 4), QColor(255, 0, 0, 200));
            spots.fillRect(QRect(0, 40, 100, 2), QColor(0, 0, 255, 90));
            // Makes every row visible somewhere, so there is no empty row at which the mask could
            // be split.
            spots.fillRect(QRect(96, 0, 4, 70), QColor(0, 160, 0, 255));
            spots.end();
            mask.setPixel(47, 63, qPremultiply(qRgba(255, 255, 0, 128)));
        }
        const BlendModePainter painter(mask, QPainter::CompositionMode_SourceOver, 7.0);
        // Guards the test itself: if the caption mask stopped splitting, or the spotted one began
        // to, the comparison below would no longer cover both ways of drawing.
        QCOMPARE(painter.mask().pieces().size() > 1, captions);

        const QSizeF area(300, 210);
        const auto render = [&](const std::function<void(QPainter &)> &draw) {
            QImage canvas(QSize(320, 240) * pixelRatio, QImage::Format_ARGB32_Premultiplied);
            canvas.setDevicePixelRatio(pixelRatio);
            canvas.fill(qRgb(30, 30, 30));
            QPainter p(&canvas);
            // Moving before scaling keeps the offset in canvas units. In the other order it would
            // be multiplied by the scale, and the zoomed rows would show another part of the mask.
            p.translate(offset);
            p.scale(scale, scale);
            draw(p);
            p.end();
            return canvas;
        };
        const QImage drawn = render([&](QPainter &p) { painter.paint(p, area); });
        const QImage whole = render([&](QPainter &p) {
            // The reference has to be scaled smoothly like the painter's own drawing, or the two
            // would differ at the edges for reasons unrelated to the pieces. With an amendment of
            // 7 the mask lands on rows 30 to 209 of the area.
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(BlendModePainter::destination(area, 7.0), mask, QRectF(mask.rect()));
        });
        // Equal up to the rounding of the blending routines (one level of a channel).
        int largest = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                const QRgb a = drawn.pixel(x, y);
                const QRgb b = whole.pixel(x, y);
                // Alpha is left out: the canvas starts opaque and source-over keeps it so.
                largest = std::max({largest, qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b)),
                                    qAbs(qBlue(a) - qBlue(b))});
            }
        }
        QVERIFY2(largest <= 1, qPrintable(QString::number(largest)));
    }

    void fullyTransparentMaskDrawsNothing()
    {
        const BlendModePainter painter(solid({8, 8}, 0), QPainter::CompositionMode_SourceOver, 0.0);
        QCOMPARE(qAlpha(paintedBy(painter, {50, 50}).pixel(25, 25)), 0);
    }

    // A mask is kept as its visible pieces; put together again they are the picture, whatever
    // format it was decoded in.
    void maskIsKeptAsItsVisiblePieces_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<int>("pieces");
        QTest::addColumn<bool>("whole"); // one piece, the whole picture
        QTest::newRow("captions, straight alpha")
            << captionMask(QImage::Format_ARGB32) << 5 << false;
        QTest::newRow("captions, premultiplied")
            << captionMask(QImage::Format_ARGB32_Premultiplied) << 5 << false;
        const QImage shipped(QStringLiteral(":/assets/images/mgram_mask_540.png"));
        QCOMPARE(shipped.format(), QImage::Format_Indexed8);
        QTest::newRow("shipped mask, palette") << shipped << 5 << false;
        QImage shortTable = shipped.copy();
        shortTable.setColorTable(shipped.colorTable().mid(0, 3)); // indices past it: transparent
        // A count of -1 means the number of pieces is not checked; the order of the pieces and the
        // rebuilt picture still are.
        QTest::newRow("palette with a short colour table") << shortTable << -1 << false;
        QTest::newRow("opaque")
            << solid({30, 20}, qRgb(1, 2, 3)).convertToFormat(QImage::Format_RGB888) << 1 << true;
        // Faint but visible everywhere: alpha 9 counts as visible just as 255 does, so nothing may
        // be cut away.
        QTest::newRow("mostly visible") << solid({30, 20}, qRgba(9, 9, 9, 9)) << 1 << true;
        QTest::newRow("fully transparent") << solid({30, 20}, 0) << 0 << false;
    }

    void maskIsKeptAsItsVisiblePieces()
    {
        QFETCH(QImage, picture);
        QFETCH(int, pieces);
        QFETCH(bool, whole);
        const MaskPicture mask(picture);
        QCOMPARE(mask.size(), picture.size());
        if (pieces >= 0)
            QCOMPARE(mask.pieces().size(), pieces);
        // Starts above the image, so that a first piece beginning at row 0 passes the strict
        // comparison in the loop.
        int lastRow = -1;
        qint64 area = 0;
        for (const MaskPicture::Piece &piece : mask.pieces()) {
            QCOMPARE(piece.pixels.format(), QImage::Format_ARGB32_Premultiplied);
            QVERIFY(mask.rect().contains(piece.rect()));
            QVERIFY(piece.rect().top() > lastRow); // top to bottom, no row shared
            lastRow = piece.rect().bottom();
            area += qint64(piece.rect().width()) * piece.rect().height();
        }
        if (whole)
            QCOMPARE(mask.pieces().constFirst().rect(), mask.rect());
        else if (pieces > 0)
            QVERIFY(area * 2 < qint64(picture.width()) * picture.height());

        // Reference: the picture as Qt converts it, transparent pixels all zero.
        QImage expected = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x) {
                if (qAlpha(expected.pixel(x, y)) == 0)
                    expected.setPixel(x, y, 0);
            }
        }
        QCOMPARE(mask.toImage(), expected);
        QCOMPARE(MaskPicture(mask).cacheKey(), mask.cacheKey());
        // The key follows the source image, not the wrapper: wrapping the same image again gives
        // the same key, while a deep copy with equal pixels gets a new one. Comparing masks thus
        // never needs to read pixels.
        QCOMPARE(MaskPicture(picture).cacheKey(), mask.cacheKey());
        QVERIFY(MaskPicture(picture.copy()).cacheKey() != mask.cacheKey());
    }

    void otherBlendModesDrawTheWholeMask()
    {
        // Under "source", transparent mask pixels clear the canvas: the pieces alone would not.
        const QImage mask = captionMask();
        QImage canvas(200, 140, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(qRgb(10, 20, 30));
        QPainter p(&canvas);
        // Mask and area have the same size and nothing is scaled, so the result must equal the
        // mask exactly. Row 60, for instance, lies in no piece and would keep the canvas colour if
        // only pieces were drawn.
        BlendModePainter(mask, QPainter::CompositionMode_Source, 0.0).paint(p, QSizeF(200, 140));
        p.end();
        QCOMPARE(canvas, mask);
    }

    void repaintOnlyForADifferentPainter()
    {
        const QImage mask = solid({2, 2}, qRgb(1, 2, 3));
        const BlendModePainter old(mask, QPainter::CompositionMode_SourceOver, 7.5);
        QVERIFY(
            !BlendModePainter(mask, QPainter::CompositionMode_SourceOver, 7.5).shouldRepaint(old));
        QVERIFY(
            BlendModePainter(mask, QPainter::CompositionMode_SourceOver, 5.5).shouldRepaint(old));
        QVERIFY(BlendModePainter(mask, QPainter::CompositionMode_Multiply, 7.5).shouldRepaint(old));
        // The pixels are equal but the image is another one, so its key differs and a repaint is
        // asked for. An unneeded repaint is accepted in exchange for a cheap comparison.
        QVERIFY(BlendModePainter(solid({2, 2}, qRgb(1, 2, 3)), QPainter::CompositionMode_SourceOver,
                                 7.5)
                    .shouldRepaint(old));
    }

    void showsNothingUntilTheMaskHasArrived()
    {
        auto state = showOverlay(QStringLiteral("assets/images/mgram_mask_540.png"), 5.5);
        QCOMPARE(state->verticalAmendment, 5.5);
        QVERIFY(!state->_future.isFinished()); // loaded later, never at once
        QVERIFY(!state->isMaskReady());
        QImage frame = state->grab().toImage();
        // Until the mask is there the covered part is hidden as well, so the chart never appears
        // without its overlay.
        QVERIFY(frame.pixel(100, 150) != chartColour);

        // The event loop has not run since the check above, so the signal cannot have been sent
        // before the spy listens.
        QSignalSpy ready(state.get(), &BlendModeWidgetState::maskReady);
        QVERIFY(ready.wait());
        QCOMPARE(state->painter()->mask().size(), QSize(540, 540));
        // Only the caption rows are kept.
        qint64 kept = 0;
        for (const MaskPicture::Piece &piece : state->painter()->mask().pieces())
            kept += qint64(piece.pixels.width()) * piece.pixels.height();
        QVERIFY(kept > 0);
        // The pieces together hold less than a quarter of the 291600 pixels of the full mask.
        QVERIFY(kept * 4 < 540 * 540);
        QCOMPARE(state->painter()->verticalAmendment(), 5.5);
        frame = state->grab().toImage();
        // The strip is 300 / 5.5, about 54 rows high, so row 20 lies well inside it.
        QCOMPARE(frame.pixel(100, 20), chartColour); // in the strip: the chart, uncovered
        QVERIFY(m_log.isEmpty());
    }

    void laterValuesDoNotReachTheState()
    {
        auto state = showOverlay(QStringLiteral("assets/images/mgram_mask_540.png"), 5.5);
        QSignalSpy ready(state.get(), &BlendModeWidgetState::maskReady);
        QVERIFY(ready.wait());
        // Identifies the mask loaded first. The same key after the update shows that the picture
        // was neither replaced nor loaded again.
        const qint64 mask = state->painter()->mask().cacheKey();

        auto *newChild = new Plain;
        // Changes the mask, the amendment and the child at once. Only the child may take effect:
        // the state keeps the mask and amendment it was created with, although widget() already
        // reports the new values.
        state->setWidget(BlendModeWidget(QStringLiteral("assets/images/mgram_mask_630.png"),
                                         newChild, QPainter::CompositionMode_SourceOver, 0.0));
        QCOMPARE(state->widget().verticalAmendment(), 0.0);
        QCOMPARE(state->verticalAmendment, 5.5);
        QCOMPARE(state->painter()->verticalAmendment(), 5.5);
        QCOMPARE(state->painter()->mask().cacheKey(), mask);
        QCOMPARE(state->_future.result().cacheKey(), mask); // no second load
        QCOMPARE(newChild->parentWidget(), state.get());    // the covered part is the new one
        QVERIFY(newChild->isVisible());
        QCOMPARE(newChild->geometry(), state->rect());
    }

    void unusableMaskLeavesTheOverlayEmpty_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::newRow("no such asset") << "assets/images/no_such_mask.png";
        QTest::newRow("not a picture") << "assets/cities.json";
    }

    void unusableMaskLeavesTheOverlayEmpty()
    {
        QFETCH(QString, mask);
        auto state = showOverlay(mask, 5.5);
        QTRY_VERIFY(state->_future.isFinished());
        // A failed load finishes without a result instead of delivering an empty picture. Code
        // using this future must therefore check the count before asking for result().
        QCOMPARE(state->_future.resultCount(), 0);
        QVERIFY(!state->isMaskReady());
        QVERIFY(state->grab().toImage().pixel(100, 150) != chartColour);
        QVERIFY(m_log.isEmpty());
    }

    void overlayGoneBeforeItsMaskIsHarmless()
    {
        auto state = showOverlay(QStringLiteral("assets/images/mgram_mask_540.png"), 5.5);
        // The copy shares the load with the state's own future and outlives it, so the end of the
        // load can still be observed after the state is destroyed.
        const QFuture<MaskPicture> load = state->_future;
        state.reset();
        QTRY_VERIFY(load.isFinished());
    }
};

QTEST_MAIN(BlendModeOverlayTest)
#include "tst_blend_mode_overlay.moc"
