// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The panel layout that the stand-in's charts and the mask pictures share.

#include "chartlayout.h"

#include <QTest>

// Checks the geometry that chartLayout() returns for four chart sizes, and the panel captions for
// one. The main test walks down the chart from the banner through the time header and five panels
// to the footer, carrying the last bottom edge along to prove that nothing overlaps. It leans on
// QRect's inclusive edges: right() and bottom() name the last pixel inside, hence the + 1 where
// two areas must touch.
class TestChartLayout : public QObject
{
    Q_OBJECT

private slots:
    void panelsTileTheChartBelowTheBanner_data();
    void panelsTileTheChartBelowTheBanner();
    void captionsForTheMask();
};

void TestChartLayout::panelsTileTheChartBelowTheBanner_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("540 x 660") << 540 << 660;
    QTest::newRow("630 x 660") << 630 << 660;
    QTest::newRow("540 x 900") << 540 << 900;
    QTest::newRow("630 x 900") << 630 << 900;
}

void TestChartLayout::panelsTileTheChartBelowTheBanner()
{
    QFETCH(int, width);
    QFETCH(int, height);
    const ChartLayout layout = chartLayout(width, height);
    const QRect chart(0, 0, width, height);

    QCOMPARE(layout.banner, QRect(0, 0, width, 120));
    QCOMPARE(layout.panels.size(), 5);
    QVERIFY(chart.contains(layout.timeFooter));
    QCOMPARE(layout.timeFooter.bottom(), height - 1);

    // The running lower edge starts at the header; the banner's bottom() is 119, its last row, not
    // 120.
    int previousBottom = layout.timeHeader.bottom();
    QVERIFY(previousBottom >= layout.banner.bottom());
    for (int i = 0; i < layout.panels.size(); ++i) {
        const ChartPanel &panel = layout.panels.at(i);
        QCOMPARE(int(panel.kind), i);
        // Compares addresses, so panel(kind) has to return a reference to the element in the list,
        // not an equal copy.
        QCOMPARE(&layout.panel(panel.kind), &panel);
        QVERIFY2(panel.frame.top() > previousBottom, qPrintable(panel.serviceCaption));
        QVERIFY(chart.contains(panel.frame));
        QVERIFY(panel.frame.contains(panel.captionRect));
        QVERIFY(panel.frame.contains(panel.plotRect));
        QCOMPARE(panel.captionRect.bottom() + 1, panel.plotRect.top());
        QVERIFY(panel.plotRect.height() >= 40);
        // Every plot spans the same hours, so the time axis lines up from panel to panel.
        QCOMPARE(panel.plotRect.left(), layout.timeHeader.left());
        QCOMPARE(panel.plotRect.right(), layout.timeHeader.right());
        // The value labels sit in the left strip, beside the plot.
        QVERIFY(layout.axisStrip.contains(panel.axisRect));
        QCOMPARE(panel.axisRect.right() + 1, panel.plotRect.left());
        QCOMPARE(panel.axisRect.top(), panel.plotRect.top());
        QCOMPARE(panel.axisRect.height(), panel.plotRect.height());
        previousBottom = panel.frame.bottom();
    }
    // The last panel must touch the footer; between panels a gap is allowed.
    QCOMPARE(previousBottom + 1, layout.timeFooter.top());

    QCOMPARE(layout.hourX(0), double(layout.timeHeader.left()));
    // The end of the last hour is one past the last pixel column, so the hours divide the full
    // width of the plot.
    QCOMPARE(layout.hourX(ChartLayout::Hours), double(layout.timeHeader.right() + 1));
}

void TestChartLayout::captionsForTheMask()
{
    const ChartLayout layout = chartLayout(540, 660);
    QStringList captions;
    for (const ChartPanel &panel : layout.panels)
        captions.append(panel.caption);
    // The list comparison pins the order as well as the wording, top panel first.
    QCOMPARE(captions, QStringList({QStringLiteral("Температура, °C"), QStringLiteral("Осадки, мм"),
                                    QStringLiteral("Давление, гПа"), QStringLiteral("Ветер, м/с"),
                                    QStringLiteral("Облачность, %")}));
}

// Only rectangles, numbers and strings are compared here, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestChartLayout)
#include "tst_standin_chartlayout.moc"
