// The device-fact rules of the app object, on synthetic devices.
#include "AppHarness.h"
#include "Model.h"

#include <QtTest>

namespace {
// The defaults describe an iPhone, so each test names only the facts its rule depends on.
DeviceFacts deviceOf(QSize screen, qreal dpi, const QString &version = "IOS 16,0,0,0",
                     const QString &osName = "iPhone")
{
    DeviceFacts d;
    d.name = "synthetic";
    d.screenPixels = screen;
    d.dpi = dpi;
    d.versionText = version;
    d.osName = osName;
    return d;
}
} // namespace

class tst_DeviceRules : public QObject
{
    Q_OBJECT
private slots:
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }
    void deviceClass_data();
    void deviceClass();
    void operatingSystem_data();
    void operatingSystem();
    void orientation_data();
    void orientation();
    void applicationDensity_data();
    void applicationDensity();
    void toolkitDensityScalesTheApp();
};

void tst_DeviceRules::deviceClass_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<qreal>("dpi");
    QTest::addColumn<QString>("expected");
    // The class follows the longer side in inches: 1000 / 200 = 5.0 is a tablet, 999 / 200 = 4.995
    // a phone. In the last row the height is only 600 / 200 = 3 inches, yet the width of 5 makes
    // it a tablet.
    QTest::newRow("exactly 5 inches") << QSize(600, 1000) << 200.0 << "TABLET";
    QTest::newRow("just under 5 inches") << QSize(600, 999) << 200.0 << "PHONE";
    QTest::newRow("long side counts, not width") << QSize(1000, 600) << 200.0 << "TABLET";
}

void tst_DeviceRules::deviceClass()
{
    QFETCH(QSize, screen);
    QFETCH(qreal, dpi);
    QFETCH(QString, expected);
    AppHarness h(deviceOf(screen, dpi));
    // Asked before start(), so the answer can rest on the device facts alone. start() then puts
    // the same value into the model.
    QCOMPARE(h.app->CheckTablet(), expected);
    h.start();
    QCOMPARE(Model::getInstance()->tablet(), expected);
    h.rotate(); // never changes with a resize
    QCOMPARE(Model::getInstance()->tablet(), expected);
}

void tst_DeviceRules::operatingSystem_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("state");
    QTest::newRow("iOS") << "IOS 16,1,0,0"
                         << "IOS"
                         << "IOS_PHONE_PORTRAIT";
    QTest::newRow("Android") << "AND 13,0,0,0"
                             << "ANDROID"
                             << "ANDROID_PHONE_PORTRAIT";
    // An unknown system gives an empty name, and the state is still joined from system, class and
    // orientation. It therefore begins with the underscore that would follow the name.
    QTest::newRow("neither") << "LNX 11,2,0,0"
                             << ""
                             << "_PHONE_PORTRAIT";
}

void tst_DeviceRules::operatingSystem()
{
    QFETCH(QString, version);
    QFETCH(QString, expected);
    QFETCH(QString, state);
    // 960 / 326 is about 2.9 inches and the screen is higher than wide, which gives the
    // PHONE_PORTRAIT part of every expected state.
    AppHarness h(deviceOf({640, 960}, 326, version));
    QCOMPARE(h.app->GetOS(), expected);
    h.start();
    QCOMPARE(Model::getInstance()->os(), expected);
    QCOMPARE(Model::getInstance()->appState(), state);
}

void tst_DeviceRules::orientation_data()
{
    QTest::addColumn<QSize>("stage");
    QTest::addColumn<QString>("expected");
    // One pixel to either side of a square. Only a width greater than the height is landscape, so
    // the square itself counts as portrait.
    QTest::newRow("wider") << QSize(1001, 1000) << "LANDSCAPE";
    QTest::newRow("square") << QSize(1000, 1000) << "PORTRAIT";
    QTest::newRow("higher") << QSize(1000, 1001) << "PORTRAIT";
}

void tst_DeviceRules::orientation()
{
    QFETCH(QSize, stage);
    QFETCH(QString, expected);
    // 1000 / 160 = 6.25 inches, hence the TABLET in the state checked below.
    AppHarness h(deviceOf({1000, 1000}, 160));
    h.start();
    h.window.resize(stage);
    // The content item is sized by hand because the window's resize may reach it only through
    // later events, and the checks below follow without running the event loop.
    h.window.contentItem()->setSize(stage);
    QCOMPARE(h.app->GetOrientation(), expected);
    QCOMPARE(Model::getInstance()->orientation(), expected);
    QCOMPARE(Model::getInstance()->appState(), "IOS_TABLET_" + expected);
}

void tst_DeviceRules::applicationDensity_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<qreal>("dpi");
    QTest::addColumn<int>("expected");
    // The same density gives 160 or 240 depending on which side is the width, so this exception
    // looks at width and height as given, not at the longer side. The other rows mark the limits:
    // below 200 is 160, 200 to 280 is 240, and 281 is already 320.
    QTest::newRow("240 dpi 600x1024") << QSize(600, 1024) << 240.0 << 160;
    QTest::newRow("240 dpi 1024x600") << QSize(1024, 600) << 240.0 << 240;
    QTest::newRow("199 dpi") << QSize(800, 1280) << 199.0 << 160;
    QTest::newRow("200 dpi") << QSize(800, 1280) << 200.0 << 240;
    QTest::newRow("280 dpi") << QSize(800, 1280) << 280.0 << 240;
    QTest::newRow("281 dpi") << QSize(800, 1280) << 281.0 << 320;
}

void tst_DeviceRules::applicationDensity()
{
    QFETCH(QSize, screen);
    QFETCH(qreal, dpi);
    QFETCH(int, expected);
    AppHarness h(deviceOf(screen, dpi, "AND 4,0,0,0", "Android"));
    QCOMPARE(h.app->GetRuntimeDPI(), expected);
    h.start();
    // Compared as an optional, so a density that was never set fails too.
    QCOMPARE(Model::getInstance()->runtimeDPI(), std::optional<int>(expected));
}

void tst_DeviceRules::toolkitDensityScalesTheApp()
{
    // An iPad above 2000 px: toolkit class 320 (scale 2) while the app's own rule says 240.
    AppHarness h(AppHarness::device("ipad-pro-12.9"));
    h.start();
    QCOMPARE(h.app->toolkitDPI(), 320);
    // The scale is 320 / 160 = 2, so the app's 1366 x 1024 units cover 2732 x 2048 pixels. The
    // model keeps 240 all the same: the two densities are separate values.
    QCOMPARE(h.app->scale(), 2.0);
    QCOMPARE(h.app->size(), QSizeF(1366, 1024));
    QCOMPARE(Model::getInstance()->runtimeDPI(), std::optional<int>(240));
}

QTEST_MAIN(tst_DeviceRules)
#include "tst_deviceRules.moc"
