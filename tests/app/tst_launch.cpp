// The program itself: every emulated device starts offscreen without a warning, and an
// unknown device prints the table and exits with status 2.
#include "DeviceFacts.h"

#include <QProcess>
#include <QtTest>

class tst_Launch : public QObject
{
    Q_OBJECT
private slots:
    void everyDeviceStartsCleanly_data();
    void everyDeviceStartsCleanly();
    void unknownDevice();
};

void tst_Launch::everyDeviceStartsCleanly_data()
{
    QTest::addColumn<QString>("device");
    for (const DeviceFacts &d : DeviceTable::devices())
        QTest::newRow(qPrintable(d.name)) << d.name;
}

void tst_Launch::everyDeviceStartsCleanly()
{
    QFETCH(QString, device);
    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir runtime; // private, as the runtime directory must be
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    app.setProcessEnvironment(env);
    app.start(TALVO_MOBILE, {"--device", device, "--quit-after", "1500"});
    QVERIFY(app.waitForFinished(30000));
    const QString err = QString::fromLocal8Bit(app.readAllStandardError());
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.exitCode(), 0);
    QVERIFY2(err.trimmed().isEmpty(), qPrintable(err));
}

void tst_Launch::unknownDevice()
{
    QProcess app;
    app.start(TALVO_MOBILE, {"--device", "no-such-phone"});
    QVERIFY(app.waitForFinished(30000));
    QCOMPARE(app.exitCode(), 2);
    const QString err = QString::fromLocal8Bit(app.readAllStandardError());
    for (const DeviceFacts &d : DeviceTable::devices())
        QVERIFY2(err.contains(d.name), qPrintable(err));
}

QTEST_MAIN(tst_Launch)
#include "tst_launch.moc"
