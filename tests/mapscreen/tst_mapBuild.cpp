#include "MapFixture.h"

#include "DynamicMapServiceLayer.h"
#include "ImageServiceLayer.h"
#include "LayerList.h"
#include "TiledMapServiceLayer.h"

#include <QJsonDocument>

// How the map screen turns the layer configuration into Model.mapLayers, against the county
// services: which caller builds, in which order, with which settings, and what a failing base
// layer leaves.
class tst_MapBuild : public QObject
{
    Q_OBJECT

private slots:
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }
    void build_data();
    void build();
    void secondMapScreenBuildsNothing();
    void restWaitsForTheBaseLayer();
    void buildOutlivesAPoppedMapScreen_data();
    void buildOutlivesAPoppedMapScreen();
    void mapScreenReturnedToRegistersAgain();
};

// kind:id:visible:opacity, and for dynamic layers the sub-layers (- for the service default).
static QStringList describe(const ObservableList *layers)
{
    QStringList out;
    for (QObject *object : layers->values<QObject *>()) {
        auto *layer = qobject_cast<Layer *>(object);
        QString kind = qobject_cast<DynamicMapServiceLayer *>(layer) ? "dynamic"
                       : qobject_cast<ImageServiceLayer *>(layer)    ? "image"
                       : qobject_cast<TiledMapServiceLayer *>(layer) ? "tiled"
                       : qobject_cast<GraphicsLayer *>(layer)        ? "graphics"
                                                                     : "?";
        QString text = QStringLiteral("%1:%2:%3:%4")
                           .arg(kind, layer->id())
                           .arg(layer->isVisible() ? 1 : 0)
                           .arg(layer->opacity());
        if (auto *dynamic = qobject_cast<DynamicMapServiceLayer *>(layer)) {
            QStringList ids;
            for (int id : dynamic->visibleLayers())
                ids << QString::number(id);
            text += dynamic->hasVisibleLayers() ? ":[" + ids.join(',') + "]" : QString(":-");
        }
        out << text;
    }
    return out;
}

static const QStringList countyLayers{
    "tiled:baseMap:1:1",     "tiled:orthos1999:0:1",         "tiled:orthos2005:0:1",
    "tiled:orthos2010:0:1",  "image:orthos2013:0:1",         "tiled:hydrography:0:0.8",
    "image:elevation:0:0.5", "dynamic:services:0:0.6:[1,4]", "dynamic:parcels:1:1:-",
    "dynamic:labels:1:1:-",  "graphics:propGl:1:1",          "graphics:gpsGl:1:1"};

void tst_MapBuild::build_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<bool>("fileFirst");
    QTest::addColumn<QByteArray>("json"); // empty: the county's own file; %1 the server
    QTest::addColumn<QString>("faultPath");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("file before the map screen")
        << "iphone-8" << true << QByteArray() << QString() << countyLayers;
    QTest::newRow("file after the map screen")
        << "ipad-2" << false << QByteArray() << QString() << countyLayers;
    QTest::newRow("types, opacity, sub-layers, missing visible")
        << "iphone-8" << true << QByteArray(R"({"BaseMapLayers":[
              {"type":"dynamic","id":"baseMap","visible":true,"url":"%1/ArcGIS/rest/services/BaseMap/MapServer"},
              {"type":"tiled","id":"second","visible":true,"url":"%1/ArcGIS/rest/services/Orthos1999/MapServer"}],
            "ImageLayers":[
              {"type":"dynamic","id":"orthosDyn","visible":true,"url":"%1/ArcGIS/rest/services/Parcels/MapServer"},
              {"type":"tiled","id":"orthos2010","opacity":0.3,"url":"%1/ArcGIS/rest/services/Orthos2010/MapServer"}],
            "OperationalLayers":[
              {"type":"dynamic","id":"none","visible":true,"visibleLayers":[],"url":"%1/ArcGIS/rest/services/Services/MapServer"},
              {"type":"dynamic","id":"default","opacity":0.4,"url":"%1/ArcGIS/rest/services/Parcels/MapServer"},
              {"type":"feature","id":"skipped","visible":true,"url":"%1/ArcGIS/rest/services/Parcels/MapServer"}]})")
        << QString()
        << QStringList{"tiled:baseMap:1:1",       "tiled:orthos2010:0:1", "dynamic:none:1:1:[]",
                       "dynamic:default:0:0.4:-", "graphics:propGl:1:1",  "graphics:gpsGl:1:1"};
    QTest::newRow("base layer fails")
        << "iphone-8" << true << QByteArray() << QString("/ArcGIS/rest/services/BaseMap/MapServer")
        << QStringList{"tiled:baseMap:1:1"};
    QTest::newRow("no base entry")
        << "iphone-8" << true << QByteArray(R"({"ImageLayers":[{"type":"tiled","id":"x"}]})")
        << QString() << QStringList{};
}

void tst_MapBuild::build()
{
    QFETCH(QString, device);
    QFETCH(bool, fileFirst);
    QFETCH(QByteArray, json);
    QFETCH(QString, faultPath);
    QFETCH(QStringList, expected);

    MapFixture f(device);
    if (!faultPath.isEmpty())
        f.county->setFault(faultPath, {CountyServer::Fault::Status, 500});
    f.harness->start();
    const bool tablet = device.startsWith("ipad");

    // The app downloads the file when the probe first reports the network. On phones the
    // hidden tablet pane has a map screen from the start, so the app's handler would build;
    // a file that arrives before any map screen is handed to Model as the app would store it.
    auto deliverFile = [&] {
        if (json.isEmpty() && !fileFirst) {
            QVERIFY(f.loadConfiguration());
            return;
        }
        const QByteArray text =
            json.isEmpty()
                ? f.countyConfig()
                : QString::fromUtf8(json).replace("%1", f.county->baseUrl().toString()).toUtf8();
        const QJsonDocument doc = QJsonDocument::fromJson(text);
        QVERIFY(doc.isObject());
        f.model()->setLayersJson(doc.object());
    };
    MapView *view = tablet ? f.tabletMap() : nullptr;
    if (fileFirst) {
        QVERIFY(!tablet);
        deliverFile();
        QCOMPARE(f.model()->mapLayers()->count(), 0);
    } else {
        QVERIFY(view);
        QCOMPARE(f.model()->mapLayers()->count(), 0);
    }
    if (!view)
        view = f.pushMap();
    QVERIFY(view);
    QCOMPARE(f.model()->mapView(), view);
    QCOMPARE(f.model()->map(), view->map());
    if (!fileFirst)
        deliverFile();

    if (expected.size() > 1) {
        QVERIFY(f.waitForLayers(int(expected.size())));
    } else {
        // Give a failing base layer (or none) every chance to go on building.
        QTest::qWait(300);
    }
    QCOMPARE(describe(f.model()->mapLayers()), expected);
    // The screen's map shows exactly that list.
    QCOMPARE(view->map()->layers()->count(), expected.size());

    if (expected.size() > 1) {
        QVERIFY(f.propGl() && f.propGl()->count() == 0);
        auto *gpsGl = f.model()->gpsGl();
        QVERIFY(gpsGl);
        QCOMPARE(gpsGl->count(), 2);
        QCOMPARE(gpsGl->graphics().at(0).get(), f.marker());
        QCOMPARE(gpsGl->graphics().at(1).get(), f.circle());
        QVERIFY(f.marker()->geometry().isNull() && f.circle()->geometry().isNull());
        QTRY_VERIFY(view->map()->isLoaded());
        QCOMPARE(f.model()->map(), view->map());
        // Tile caches are bounded by this device's screen in the map's units (a tile pixel
        // per unit), not by one figure for all.
        const QSize stage = f.harness->window.size() * f.harness->window.devicePixelRatio();
        const qreal ratio = view->map()->pixelRatio();
        // The iPhone 8 draws a unit over two device pixels: its tiles are magnified twice.
        QCOMPARE(ratio, device == "iphone-8" ? 2.0 : 1.0);
        const QSize units = (QSizeF(stage) / ratio).toSize();
        for (const QVariant &item : f.model()->mapLayers()->items()) {
            if (auto *tiled = qobject_cast<TiledMapServiceLayer *>(item.value<Layer *>()))
                QCOMPARE(tiled->cacheLimit(), TiledMapServiceLayer::cacheLimitFor(units));
        }
    }
    if (json.isEmpty() && !fileFirst)
        QCOMPARE(f.county->requestCount("/talvo_mobile/config.txt"), 1);
}

void tst_MapBuild::secondMapScreenBuildsNothing()
{
    MapFixture f("iphone-8");
    f.harness->start();
    QVERIFY(f.loadConfiguration());
    MapView *first = f.pushMap();
    QVERIFY(f.waitForLayers(kCountyLayerCount));
    const int described = f.county->requestCount("/ArcGIS/rest/services/BaseMap/MapServer");

    f.harness->app->vn()->pushView("SearchView");
    MapView *second = f.pushMap();
    QVERIFY(second && second != first);
    QTest::qWait(200);
    QCOMPARE(f.model()->mapLayers()->count(), kCountyLayerCount);
    QCOMPARE(second->map()->layers()->layers(), first->map()->layers()->layers());
    QCOMPARE(f.model()->mapView(), second);
    QCOMPARE(f.model()->map(), second->map());
    // The layers are shared, not made again.
    QCOMPARE(f.county->requestCount("/ArcGIS/rest/services/BaseMap/MapServer"), described);
}

void tst_MapBuild::restWaitsForTheBaseLayer()
{
    MapFixture f("iphone-8");
    f.county->setFault("/ArcGIS/rest/services/BaseMap/MapServer",
                       {CountyServer::Fault::None, 500, 400, 1});
    f.harness->start();
    QVERIFY(f.loadConfiguration());
    f.pushMap();
    QTest::qWait(200);
    QCOMPARE(describe(f.model()->mapLayers()), QStringList{"tiled:baseMap:1:1"});
    QVERIFY(!f.model()->propGl());
    QVERIFY(f.waitForLayers(kCountyLayerCount));
}

void tst_MapBuild::buildOutlivesAPoppedMapScreen_data()
{
    QTest::addColumn<bool>("nextBeforeLoad");
    QTest::newRow("next map screen after the base loaded") << false;
    QTest::newRow("next map screen while the base loads") << true;
}

// The screen that started the build is popped while the base layer still loads; the next map
// screen still gets the whole list.
void tst_MapBuild::buildOutlivesAPoppedMapScreen()
{
    QFETCH(bool, nextBeforeLoad);
    MapFixture f("iphone-8");
    f.county->setFault("/ArcGIS/rest/services/BaseMap/MapServer",
                       {CountyServer::Fault::None, 500, 600, 1});
    f.harness->start();
    // The file arrives while a pushed map screen is the registered one: that screen builds.
    QPointer<MapView> first = f.pushMap();
    QVERIFY(f.loadConfiguration());
    QTRY_COMPARE(f.model()->mapLayers()->count(), 1);
    f.harness->app->vn()->popView();
    QTRY_VERIFY(!first);

    if (!nextBeforeLoad)
        QTest::qWait(900);
    MapView *next = f.pushMap();
    QVERIFY(f.waitForLayers(kCountyLayerCount));
    QCOMPARE(describe(f.model()->mapLayers()), countyLayers);
    QCOMPARE(next->map()->layers()->layers().size(), kCountyLayerCount);
    QVERIFY(f.model()->propGl() && f.model()->gpsGl());
    QCOMPARE(f.county->requestCount("/ArcGIS/rest/services/BaseMap/MapServer"), 1);
}

// A phone: a second map screen is popped and the first is shown again by BACK. It registers
// again, so that a configuration arriving then is drawn on it.
void tst_MapBuild::mapScreenReturnedToRegistersAgain()
{
    MapFixture f("iphone-8");
    f.harness->start();
    MapView *first = f.pushMap();
    QPointer<MapView> second = f.pushMap();
    QCOMPARE(f.model()->mapView(), second.data());
    f.harness->app->vn()->popView();
    QTRY_VERIFY(!second);
    QCOMPARE(f.harness->app->vn()->activeView(), first);
    QCOMPARE(f.model()->mapView(), first);
    QCOMPARE(f.model()->map(), first->map());

    QVERIFY(f.loadConfiguration());
    QVERIFY(f.waitForLayers(kCountyLayerCount));
    QCOMPARE(first->map()->layers()->layers().size(), kCountyLayerCount);
}

QTEST_MAIN(tst_MapBuild)
#include "tst_mapBuild.moc"
