// The real scheduler: "next frame" with and without a window on screen, and timers.
#include "Platform.h"

#include <QQuickWindow>
#include <QtTest>

class tst_Scheduler : public QObject
{
    Q_OBJECT
private slots:
    void nextFrameRunsOnce_data();
    void nextFrameRunsOnce();
    void nextFrameSkipsAGoneContext();
    void singleShotAndRepeat();
};

void tst_Scheduler::nextFrameRunsOnce_data()
{
    QTest::addColumn<bool>("withWindow");
    // With no window there is no frame to wait for, yet the call must still be run.
    QTest::newRow("window on screen") << true;
    QTest::newRow("no window") << false;
}

void tst_Scheduler::nextFrameRunsOnce()
{
    QFETCH(bool, withWindow);
    QQuickWindow window;
    window.resize(200, 200);
    if (withWindow) {
        window.show();
        // A window that is not exposed may draw no frames, so the row would not test what it
        // names.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    QtPlatformOptions options;
    options.window = withWindow ? &window : nullptr;
    auto p = createQtPlatform(Settings::defaults(), *DeviceTable::find("ipad-2"), options);
    int runs = 0;
    p->scheduler->nextFrame(p.get(), [&runs] { ++runs; });
    QCOMPARE(runs, 0); // never at once
    QTRY_COMPARE(runs, 1);
    // Leaves time for a callback that was wrongly kept to run again and raise the count to 2.
    QTest::qWait(150);
    QCOMPARE(runs, 1);
}

void tst_Scheduler::nextFrameSkipsAGoneContext()
{
    auto p = createQtPlatform(Settings::defaults(), *DeviceTable::find("ipad-2"));
    int runs = 0;
    // On the heap, so that it can be deleted between the request and the frame. The pending call
    // must then be dropped.
    auto *context = new QObject;
    p->scheduler->nextFrame(context, [&runs] { ++runs; });
    delete context;
    QTest::qWait(50);
    QCOMPARE(runs, 0);
}

void tst_Scheduler::singleShotAndRepeat()
{
    auto p = createQtPlatform(Settings::defaults(), *DeviceTable::find("ipad-2"));
    int once = 0;
    p->scheduler->singleShot(10, p.get(), [&once] { ++once; });
    Timer *repeat = p->scheduler->createTimer(p.get());
    int ticks = 0;
    connect(repeat, &Timer::timeout, [&ticks] { ++ticks; });
    repeat->start(10);
    // Polls until three ticks have come, with >= because a fourth may arrive between two looks. By
    // then the single shot of 10 ms has had its turn, and must have run once.
    QTRY_VERIFY(ticks >= 3);
    QCOMPARE(once, 1);
    repeat->stop();
    QVERIFY(!repeat->isActive());
}

QTEST_MAIN(tst_Scheduler)
#include "tst_scheduler.moc"
