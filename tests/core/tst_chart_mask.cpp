// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/chartmask.h"

#include <QTest>

using namespace nubeska;

// Checks that chartMaskFor() picks the mask image by the chart's width and the vertical amendment
// by its height, and that logLines() spells out both. Widths 540 and 630 have masks of their own;
// the neighbours 539, 541 and 600 must get the transparent one. The expected amendment is height /
// 120, so 900 gives 7.5, or 0 once the banner is removed. Qt Test runs the test slot once for each
// row that its _data twin adds.
class ChartMaskTest : public QObject
{
    Q_OBJECT

private slots:
    void maskByWidthAndAmendmentByHeight_data()
    {
        QTest::addColumn<QSize>("chart");
        QTest::addColumn<bool>("bannerRemoved");
        QTest::addColumn<QString>("asset");
        QTest::addColumn<double>("amendment");
        QTest::addColumn<QString>("amendmentText");
        const QString m540 = QStringLiteral("assets/images/mgram_mask_540.png");
        const QString m630 = QStringLiteral("assets/images/mgram_mask_630.png");
        const QString transparent = QStringLiteral("assets/images/transp_mask.png");
        QTest::newRow("540x900") << QSize(540, 900) << false << m540 << 7.5 << "7.5";
        QTest::newRow("540x660") << QSize(540, 660) << false << m540 << 5.5 << "5.5";
        QTest::newRow("banner removed") << QSize(540, 900) << true << m540 << 0.0 << "0.0";
        QTest::newRow("630x800, a repeating fraction")
            << QSize(630, 800) << false << m630 << 800.0 / 120 << "6.666666666666667";
        // A whole amendment keeps its decimal in the log: 1200 / 120 is written "10.0", not "10".
        QTest::newRow("whole number") << QSize(630, 1200) << false << m630 << 10.0 << "10.0";
        QTest::newRow("600 wide") << QSize(600, 660) << false << transparent << 5.5 << "5.5";
        QTest::newRow("541 wide") << QSize(541, 660) << false << transparent << 5.5 << "5.5";
        QTest::newRow("539 wide") << QSize(539, 660) << false << transparent << 5.5 << "5.5";
        QTest::newRow("no chart yet") << QSize(0, 0) << false << transparent << 0.0 << "0.0";
    }

    void maskByWidthAndAmendmentByHeight()
    {
        QFETCH(QSize, chart);
        QFETCH(bool, bannerRemoved);
        QFETCH(QString, asset);
        QFETCH(double, amendment);
        QFETCH(QString, amendmentText);
        const ChartMask mask = chartMaskFor(chart.width(), chart.height(), bannerRemoved);
        QCOMPARE(mask.asset, asset);
        // QCOMPARE allows doubles a tiny relative difference; the text compared next has to match
        // exactly.
        QCOMPARE(mask.verticalAmendment, amendment);
        QCOMPARE(mask.logLines(),
                 (QStringList{"-> verticalAmendment = " + amendmentText, "-> Mask: " + asset}));
    }
};

QTEST_GUILESS_MAIN(ChartMaskTest)
#include "tst_chart_mask.moc"
