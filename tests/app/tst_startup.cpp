// Start-up on every emulated device: device state, layout, first screens, the search form
// registered before any input, the splash and the busy indicator; snapshots of each layout.
#include "AppHarness.h"
#include "Callout.h"
#include "MapView.h"
#include "Model.h"
#include "View.h"

#include <QtTest>

class tst_Startup : public QObject
{
    Q_OBJECT
private slots:
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }

    void everyDevice_data();
    void everyDevice();
    void initialStateBeforeInit();
    void rotationKeepsDeviceClass_data();
    void rotationKeepsDeviceClass();
    void rotationKeyOnTheEmulatedDevice();
    void busyIndicatorFollowsModel();
    void splashGoesAfterStartup_data();
    void splashGoesAfterStartup();
};

void tst_Startup::everyDevice_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("state");
    QTest::newRow("ipad-pro-12.9") << "ipad-pro-12.9"
                                   << "IOS_TABLET_LANDSCAPE";
    QTest::newRow("ipad-2") << "ipad-2"
                            << "IOS_TABLET_LANDSCAPE";
    QTest::newRow("galaxy-tab-s8") << "galaxy-tab-s8"
                                   << "ANDROID_TABLET_LANDSCAPE";
    QTest::newRow("nexus-7") << "nexus-7"
                             << "ANDROID_TABLET_LANDSCAPE";
    QTest::newRow("iphone-8") << "iphone-8"
                              << "IOS_PHONE_PORTRAIT";
    QTest::newRow("iphone-se") << "iphone-se"
                               << "IOS_PHONE_PORTRAIT";
    QTest::newRow("nexus-5") << "nexus-5"
                             << "ANDROID_PHONE_PORTRAIT";
    QTest::newRow("galaxy-s3") << "galaxy-s3"
                               << "ANDROID_PHONE_PORTRAIT";
}

void tst_Startup::everyDevice()
{
    QFETCH(QString, device);
    QFETCH(QString, state);
    AppHarness h(AppHarness::device(device));
    h.start();
    Model *model = Model::getInstance();

    QCOMPARE(h.app->currentState(), state);
    QCOMPARE(model->appState(), state);
    QCOMPARE(model->tablet() + "_" + model->orientation(), state.section('_', 1));

    // Both pane navigators exist from the start and sit in Model, whatever the device.
    QVERIFY(model->leftNav());
    QCOMPARE(model->leftNav(), h.app->leftNav());
    QCOMPARE(model->rightNav(), h.app->rightNav());
    QCOMPARE(h.app->leftNav()->activeView()->className(), QStringLiteral("ResultsView"));
    QCOMPARE(h.app->rightNav()->activeView()->className(), QStringLiteral("MapView"));
    QVERIFY(model->mapView());

    if (state.contains("TABLET")) {
        QVERIFY(h.app->svn()->isVisible());
        QVERIFY(!h.app->vn());
        QCOMPARE(h.app->svn()->isVertical(), state.contains("PORTRAIT"));
        // The search form exists before any input, and its drop-down has closed again.
        QVERIFY(model->searchView());
        auto *map = qobject_cast<MapView *>(model->mapView());
        QVERIFY(map);
        QCOMPARE(model->searchView(), map->searchCallout()->view());
        QVERIFY(!map->searchCallout()->isOpen());
        // Opened again by the user, it shows the same form.
        map->searchCallout()->open();
        QCOMPARE(map->searchCallout()->view(), model->searchView());
        h.snapshot("search-dropdown-" + device);
        map->searchCallout()->close();
        // The right pane stands beside the left one with the gap between them.
        const QRectF right = h.app->rightNav()->mapRectToItem(
            h.app.get(), QRectF(0, 0, h.app->rightNav()->width(), h.app->rightNav()->height()));
        QCOMPARE(right.right(), h.app->width());
        QCOMPARE(right.bottom(), h.app->height());
    } else {
        QVERIFY(!h.app->svn()->isVisible());
        QVERIFY(h.app->vn());
        QVERIFY(h.app->vn()->isVisible());
        QCOMPARE(h.app->vn()->size(), h.app->size());
        QCOMPARE(h.app->vn()->activeView()->className(), QStringLiteral("SearchView"));
        QCOMPARE(model->searchView(), h.app->vn()->activeView());
    }
    // The app's units times its scale make up the stage.
    QCOMPARE(h.app->width() * h.app->scale(), qreal(h.window.width()));
    QVERIFY(!h.app->splash()->isVisible());
    h.snapshot("startup-" + device);
    h.rotate();
    h.snapshot("startup-" + device + "-rotated");
}

void tst_Startup::initialStateBeforeInit()
{
    AppHarness h(AppHarness::device("iphone-8"));
    h.app->createChildren();
    Model *model = Model::getInstance();
    QCOMPARE(h.app->currentState(), TalvoMobile::kInitialState);
    QVERIFY(h.app->svn()->isVisible());
    // No device facts yet: appState and runtimeDPI hold no value.
    QVERIFY(model->appState().isNull());
    QVERIFY(!model->runtimeDPI().has_value());
    // Screens created before init stand in the app's initial state.
    QCOMPARE(h.app->rightNav()->activeView()->deviceState(), TalvoMobile::kInitialState);
    h.app->init();
    QCOMPARE(h.app->rightNav()->activeView()->deviceState(), QStringLiteral("IOS_PHONE_PORTRAIT"));
    QCOMPARE(model->runtimeDPI(), std::optional<int>(320));
}

void tst_Startup::rotationKeepsDeviceClass_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("rotated");
    QTest::newRow("tablet") << "galaxy-tab-s8"
                            << "ANDROID_TABLET_PORTRAIT";
    QTest::newRow("phone") << "iphone-8"
                           << "IOS_PHONE_LANDSCAPE";
}

void tst_Startup::rotationKeepsDeviceClass()
{
    QFETCH(QString, device);
    QFETCH(QString, rotated);
    AppHarness h(AppHarness::device(device));
    h.start();
    const QString before = h.app->currentState();
    QStringList seen;
    Model::getInstance()->addObserver(Model::kPropertyChange, [&seen](const ChangeNotice &n) {
        if (n.field == "appState")
            seen << n.newValue.toString();
    });
    h.rotate();
    QCOMPARE(h.app->currentState(), rotated);
    QCOMPARE(Model::getInstance()->appState(), rotated);
    QCOMPARE(seen, QStringList{rotated});
    // Every screen follows.
    QCOMPARE(h.app->rightNav()->activeView()->deviceState(), rotated);
    h.rotate();
    QCOMPARE(h.app->currentState(), before);
    if (rotated.contains("TABLET"))
        QCOMPARE(h.app->svn()->isVertical(), false);
}

void tst_Startup::rotationKeyOnTheEmulatedDevice()
{
    AppHarness h(AppHarness::device("nexus-7"));
    h.start();
    QTest::keyClick(&h.window, Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(Model::getInstance()->appState(), QStringLiteral("ANDROID_TABLET_PORTRAIT"));
    QVERIFY(h.app->svn()->isVertical());
}

void tst_Startup::busyIndicatorFollowsModel()
{
    AppHarness h(AppHarness::device("ipad-2"));
    h.start();
    QVERIFY(h.app->busy());
    QVERIFY(!h.app->busy()->isVisible());
    Model::getInstance()->setBusyVisible(true);
    QVERIFY(h.app->busy()->isVisible());
    // Over the screens and the drop-downs.
    QVERIFY(h.app->busy()->parentItem()->z() > h.app->overlay()->z());
    Model::getInstance()->setBusyVisible(false);
    QVERIFY(!h.app->busy()->isVisible());
}

void tst_Startup::splashGoesAfterStartup_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QUrl>("picture");
    QTest::addColumn<bool>("goesAtFirstFrame");
    // A phone's first screen is the search form, laid out by the first frame; a tablet's is
    // the map, which here has no tiles to show: the splash stays its longest.
    QTest::newRow("phone") << "iphone-se" << QUrl("qrc:/assets/splash640x960.png") << true;
    QTest::newRow("tablet") << "ipad-2" << QUrl("qrc:/assets/splash1024x768.png") << false;
}

void tst_Startup::splashGoesAfterStartup()
{
    QFETCH(QString, device);
    QFETCH(QUrl, picture);
    QFETCH(bool, goesAtFirstFrame);
    AppHarness h(AppHarness::device(device));
    h.app->start();
    QVERIFY(h.app->splash()->isVisible());
    QCOMPARE(h.app->splash()->property("source").toUrl(), picture);
    auto *image = h.app->splash()->findChild<QQuickItem *>();
    QVERIFY(image && image->inherits("QQuickImage"));
    QCOMPARE(image->property("status").toInt(), 1); // Image.Ready
    h.platform.fakeScheduler->runFrame();
    QCOMPARE(h.app->splash()->isVisible(), !goesAtFirstFrame);
    h.platform.fakeScheduler->advance(TalvoMobile::kSplashMs - 1);
    QCOMPARE(h.app->splash()->isVisible(), !goesAtFirstFrame);
    h.platform.fakeScheduler->advance(1);
    QVERIFY(!h.app->splash()->isVisible());
    // Gone, it holds no picture.
    QCOMPARE(image->property("status").toInt(), 0); // Image.Null
}

QTEST_MAIN(tst_Startup)
#include "tst_startup.moc"
