// The toolkit's density class (CustomRuntimeDPIProvider).
#include "CustomRuntimeDPIProvider.h"

#include <QtTest>

// Feeds hand-made device facts to one static function, so neither a screen nor the app is needed.
class tst_RuntimeDPI : public QObject
{
    Q_OBJECT
private slots:
    void densityClass_data();
    void densityClass();
};

// The rows stand on both sides of each limit. For an iPad the pixel size decides: a side of 2000
// gives 160 and 2001 gives 320, at the same 264 dpi. For the others the density decides: 199 gives
// 160, 200 and 279 give 240, 280 gives 320.
void tst_RuntimeDPI::densityClass_data()
{
    QTest::addColumn<QString>("osName");
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<qreal>("dpi");
    QTest::addColumn<int>("expected");
    QTest::newRow("iPad above 2000 px") << "iPad" << QSize(2048, 2732) << 264.0 << 320;
    QTest::newRow("iPad one side 2001") << "iPad" << QSize(1500, 2001) << 264.0 << 320;
    QTest::newRow("iPad at 2000 px") << "iPad" << QSize(1500, 2000) << 264.0 << 160;
    QTest::newRow("iPad 2") << "iPad" << QSize(768, 1024) << 132.0 << 160;
    QTest::newRow("other 199 dpi") << "Android" << QSize(800, 1280) << 199.0 << 160;
    QTest::newRow("other 200 dpi") << "Android" << QSize(800, 1280) << 200.0 << 240;
    QTest::newRow("other 279 dpi") << "Android" << QSize(800, 1280) << 279.0 << 240;
    QTest::newRow("other 280 dpi") << "Android" << QSize(800, 1280) << 280.0 << 320;
    QTest::newRow("iPhone 326 dpi") << "iPhone" << QSize(750, 1334) << 326.0 << 320;
}

void tst_RuntimeDPI::densityClass()
{
    QFETCH(QString, osName);
    QFETCH(QSize, screen);
    QFETCH(qreal, dpi);
    QFETCH(int, expected);
    // Facts other than these three stay as DeviceFacts constructs them.
    DeviceFacts d;
    d.osName = osName;
    d.screenPixels = screen;
    d.dpi = dpi;
    QCOMPARE(CustomRuntimeDPIProvider::runtimeDPI(d), expected);
}

QTEST_MAIN(tst_RuntimeDPI)
#include "tst_runtimeDPI.moc"
