// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "toolkit/buildablewidget.h"

#include <QPainter>
#include <QTest>

namespace {

/// Records the size of each build and how many builds there were at each paint.
class Recorder : public toolkit::BuildableWidget
{
public:
    QList<QSize> builtSizes;
    QList<int> buildsAtPaint;

protected:
    void build() override { builtSizes << size(); }
    void paintEvent(QPaintEvent *) override { buildsAtPaint << buildCount(); }
};

} // namespace

class BuildableWidgetTest : public QObject
{
    Q_OBJECT

private slots:
    void firstBuildWaitsForTheSettledSizeAndPrecedesTheFirstPaint()
    {
        Recorder widget;
        widget.resize(1000, 700);
        widget.show();
        // What is already queued runs, but the window is not up yet.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(widget.buildCount(), 0);
        // The window manager's size (a maximised start) comes before the window is first shown.
        widget.resize(1600, 1000);

        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        QTRY_VERIFY(!widget.buildsAtPaint.isEmpty());
        QCoreApplication::sendPostedEvents();
        QCOMPARE(widget.builtSizes, QList<QSize>{QSize(1600, 1000)});
        QCOMPARE(widget.buildsAtPaint.first(), 1);
        QVERIFY(!widget.isBuildPending());
    }

    void afterTheFirstExposureBuildsAreQueued()
    {
        Recorder widget;
        widget.resize(300, 200);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        QTRY_COMPARE(widget.buildCount(), 1);

        widget.setState();
        widget.setState();
        QCOMPARE(widget.buildCount(), 1);
        QVERIFY(widget.isBuildPending());
        QTRY_COMPARE(widget.buildCount(), 2);

        widget.resize(320, 200);
        QTRY_COMPARE(widget.buildCount(), 3);
        QCOMPARE(widget.builtSizes.last(), QSize(320, 200));
    }

    void childBuildsWhenItsWindowIsExposed()
    {
        QWidget window;
        window.resize(400, 300);
        auto *child = new Recorder;
        child->setParent(&window);
        child->resize(200, 100);
        child->setState();
        window.show();
        QCoreApplication::sendPostedEvents();
        QCOMPARE(child->buildCount(), 0);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(child->buildCount(), 1);
        QCOMPARE(child->builtSizes, QList<QSize>{QSize(200, 100)});
    }
};

QTEST_MAIN(BuildableWidgetTest)
#include "tst_buildablewidget.moc"
