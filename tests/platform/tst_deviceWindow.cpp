// The emulated device: the table, the rotation key, Escape as BACK on Android, Ctrl+B for the
// background.
#include "DeviceWindow.h"

#include <QtTest>

namespace {
// Records the hardware keys that reach the app.
struct KeyLog : QObject
{
    // Holds an entry for each event in order of arrival, so one full BACK key stroke gives two.
    QList<std::pair<QEvent::Type, int>> keys;
    // Installed on the application, this filter sees events for any object before the receiver
    // does, hence the check on the receiver.
    bool eventFilter(QObject *receiver, QEvent *e) override
    {
        // The window hands keys on to its items; count what the device sends the window.
        if (qobject_cast<QWindow *>(receiver) &&
            (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease)) {
            const int key = static_cast<QKeyEvent *>(e)->key();
            if (key == Qt::Key_Back)
                keys.append({e->type(), key});
        }
        // Lets the event go on to its receiver; true would swallow it and change what is being
        // tested.
        return false;
    }
};
} // namespace

class tst_DeviceWindow : public QObject
{
    Q_OBJECT
private slots:
    void tableHasTheDevicesTheAppMustMeet();
    void rotationKeyTurnsTheStage();
    void escapeIsBackOnAndroidOnly_data();
    void escapeIsBackOnAndroidOnly();
    void ctrlBSendsTheAppAway();
};

void tst_DeviceWindow::tableHasTheDevicesTheAppMustMeet()
{
    const auto &devices = DeviceTable::devices();
    auto any = [&](auto pred) { return std::any_of(devices.begin(), devices.end(), pred); };
    // Takes the longer side, so the check does not depend on whether the table lists a device
    // upright or lying.
    QVERIFY(any([](const DeviceFacts &d) {
        return d.osName == "iPad" && qMax(d.screenPixels.width(), d.screenPixels.height()) > 2000;
    }));
    QVERIFY(any([](const DeviceFacts &d) { return d.osName == "iPhone" && d.dpi == 326; }));
    // Pixels of the longer side divided by dpi give inches. This asks for an Android device at
    // least 5 inches long, the next check for a shorter one.
    QVERIFY(any([](const DeviceFacts &d) {
        return d.isAndroid() && qMax(d.screenPixels.width(), d.screenPixels.height()) / d.dpi >= 5;
    }));
    QVERIFY(any([](const DeviceFacts &d) {
        return d.isAndroid() && qMax(d.screenPixels.width(), d.screenPixels.height()) / d.dpi < 5;
    }));
    QVERIFY(DeviceTable::find("nexus-7"));
    // An unknown name gives a result that tests as false. It has to be checked before it is
    // dereferenced unless the name is known to be in the table, as in the tests below.
    QVERIFY(!DeviceTable::find("no-such-device"));
    QVERIFY(DeviceTable::names().contains("ipad-pro-12.9"));
}

void tst_DeviceWindow::rotationKeyTurnsTheStage()
{
    DeviceWindow window(*DeviceTable::find("ipad-2"));
    window.show();
    QCOMPARE(window.size(), QSize(1024, 768)); // tablets start in landscape
    QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(window.size(), QSize(768, 1024));
    // With auto-orientation off the rotation key must leave the size alone. Going to the default
    // orientation below still works while it is off.
    window.orientationControl()->setAutoOrients(false);
    QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(window.size(), QSize(768, 1024)); // locked
    window.orientationControl()->setToDefaultOrientation();
    QCOMPARE(window.size(), QSize(1024, 768));
}

void tst_DeviceWindow::escapeIsBackOnAndroidOnly_data()
{
    QTest::addColumn<QString>("device");
    // Counts events, not key strokes: a press and a release make 2.
    QTest::addColumn<int>("backs");
    QTest::newRow("android") << "galaxy-s3" << 2;
    QTest::newRow("ios") << "iphone-8" << 0;
}

void tst_DeviceWindow::escapeIsBackOnAndroidOnly()
{
    QFETCH(QString, device);
    QFETCH(int, backs);
    DeviceWindow window(*DeviceTable::find(device));
    window.show();
    KeyLog log;
    // Set on the application so that it also catches the keys the window makes out of Escape.
    qApp->installEventFilter(&log);
    QTest::keyClick(&window, Qt::Key_Escape);
    // Taken off before the checks, because a failing QCOMPARE returns at once and log is a local
    // object.
    qApp->removeEventFilter(&log);
    QCOMPARE(log.keys.size(), backs);
    // On iOS the list is empty, so there is nothing to index.
    if (backs) {
        QCOMPARE(log.keys[0].first, QEvent::KeyPress);
        QCOMPARE(log.keys[1].first, QEvent::KeyRelease);
    }
}

void tst_DeviceWindow::ctrlBSendsTheAppAway()
{
    DeviceWindow window(*DeviceTable::find("nexus-5"));
    window.show();
    QSignalSpy spy(window.lifecycle(), &AppLifecycle::activeChanged);
    // Home is the keyboard's own key: it leaves the app where it is.
    QTest::keyClick(&window, Qt::Key_Home);
    QVERIFY(window.lifecycle()->isActive());
    // The same keys work as a switch: the first stroke sends the app away, the second brings it
    // back.
    QTest::keyClick(&window, Qt::Key_B, Qt::ControlModifier);
    QVERIFY(!window.lifecycle()->isActive());
    QTest::keyClick(&window, Qt::Key_B, Qt::ControlModifier);
    QVERIFY(window.lifecycle()->isActive());
    // One change for each Ctrl+B; Home added none.
    QCOMPARE(spy.count(), 2);
}

QTEST_MAIN(tst_DeviceWindow)
#include "tst_deviceWindow.moc"
