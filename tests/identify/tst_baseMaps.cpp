#include "MapFixture.h"

#include "BaseMapsView.h"
#include "ObservableList.h"
#include "SearchView.h"
#include "TiledMapServiceLayer.h"
#include "ViewNavigator.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrlQuery>

// The base maps screen in the whole app against the county services: the coverage check of the
// newest imagery (the county's 2013 flight covers only the west), the two switches with their
// deferred application, the spinner, and the keys and back button by device.
class tst_BaseMaps : public QObject
{
    Q_OBJECT

private slots:
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }

    void coverageCheck_data();
    void coverageCheck();
    void fiveImageLayers();
    void failedCountChangesNothing();
    void switchesApplyOnTheNextFrame();
    void spinnerPicks();
    void noConfiguration();
    void backByDevice_data();
    void backByDevice();
    void androidHomeKeyOpensSearch();

    void snapshots_data();
    void snapshots();
};

static const QString kCountQuery =
    QStringLiteral("/ArcGIS/rest/services/Orthos2013/ImageServer/query");

static bool ready(MapFixture &f)
{
    f.harness->start();
    if (!f.loadConfiguration() || !f.waitForLayers(kCountyLayerCount))
        return false;
    MapView *map = f.model()->appState().contains("PHONE") ? f.pushMap() : f.tabletMap();
    return QTest::qWaitFor([map] { return map->map()->isLoaded(); }, 10000);
}

static Map *map(MapFixture &f)
{
    return f.model()->map();
}

static Layer *layer(MapFixture &f, const QString &id)
{
    return map(f)->layers()->layerById(id);
}

// The ids of the aerial layers shown, "baseMap" first when it is shown.
static QStringList shown(MapFixture &f)
{
    QStringList ids;
    for (Layer *l : map(f)->layers()->layers())
        if (l->isVisible() && (l->id() == "baseMap" || l->id().contains("orthos")))
            ids.append(l->id());
    return ids;
}

// A third of the county's height around a point of the newest flight's coverage, or east of it.
static Extent extentAt(MapFixture &f, bool covered)
{
    const QRectF c = f.county->county().newestImageryCoverage;
    const double x = covered ? c.center().x() : c.right() + 20000;
    const double y = c.center().y();
    return Extent(x - 3000, y - 3000, x + 3000, y + 3000, SpatialReference(2264));
}

// Shows the aerial imagery (as the switches leave it) before the screen opens.
static void chooseAerial(MapFixture &f, const QString &aerialId)
{
    f.model()->setBaseMapOn(false);
    layer(f, "baseMap")->setVisible(false);
    for (Layer *l : map(f)->layers()->layers())
        if (l->id().contains("orthos"))
            l->setVisible(l->id() == aerialId);
    f.model()->setSelectedAerial(layer(f, aerialId));
}

// The screen put on the stage: pushed on phones, its drop-down opened on tablets.
static BaseMapsView *open(MapFixture &f)
{
    if (f.model()->appState().contains("PHONE"))
        return f.harness->app->vn()->pushView<BaseMapsView>();
    MapView *view = f.tabletMap();
    view->baseMapsCallout()->open();
    return qobject_cast<BaseMapsView *>(view->baseMapsCallout()->view());
}

void tst_BaseMaps::coverageCheck_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<bool>("covered");
    QTest::addColumn<bool>("aerial");
    QTest::addColumn<QStringList>("shownAfter");
    QTest::addColumn<QString>("selectedAerial"); // id, or "" for none
    // An older aerial picked before gives way to the newest (an image service: not remembered).
    QTest::newRow("covered, tablet") << "ipad-2" << true << true << QStringList{"orthos2013"} << "";
    QTest::newRow("covered, phone") << "nexus-5" << true << true << QStringList{"orthos2013"} << "";
    QTest::newRow("not covered") << "ipad-2" << false << true << QStringList{"orthos2010"}
                                 << "orthos2010";
    // The base map chosen: every aerial hidden, the remembered aerial kept.
    QTest::newRow("base map chosen")
        << "nexus-5" << false << false << QStringList{"baseMap"} << "orthos1999";
}

void tst_BaseMaps::coverageCheck()
{
    QFETCH(QString, device);
    QFETCH(bool, covered);
    QFETCH(bool, aerial);
    QFETCH(QStringList, shownAfter);
    QFETCH(QString, selectedAerial);
    MapFixture f(device);
    QVERIFY(ready(f));
    map(f)->setExtent(extentAt(f, covered));
    chooseAerial(f, "orthos1999");
    if (!aerial) {
        f.model()->setBaseMapOn(true);
        layer(f, "baseMap")->setVisible(true);
    }
    BaseMapsView *view = open(f);
    QVERIFY(view);
    // The spinner: the map's aerial layers in map order, the remembered one selected.
    QCOMPARE(view->spinner()->count(), 4);
    QCOMPARE(view->selectedIndex(), 0);
    QTRY_COMPARE(f.county->requestCount(kCountQuery), 1);
    QTRY_COMPARE(shown(f), shownAfter);
    QCOMPARE(f.model()->selectedAerial() ? f.model()->selectedAerial()->id() : QString(),
             selectedAerial);

    // The count query: the map's extent, no geometry back.
    const Extent e = map(f)->extent();
    for (const CountyServer::Request &r : f.county->requests()) {
        if (r.path != kCountQuery)
            continue;
        const QUrlQuery q(r.query);
        QCOMPARE(q.queryItemValue("returnCountOnly"), QString("true"));
        QCOMPARE(q.queryItemValue("returnGeometry"), QString("false"));
        QCOMPARE(q.queryItemValue("geometryType"), QString("esriGeometryEnvelope"));
        const QJsonObject g =
            QJsonDocument::fromJson(q.queryItemValue("geometry", QUrl::FullyDecoded).toUtf8())
                .object();
        QCOMPARE(g.value("xmin").toDouble(), e.xmin());
        QCOMPARE(g.value("ymax").toDouble(), e.ymax());
    }
}

void tst_BaseMaps::fiveImageLayers()
{
    MapFixture f("nexus-5");
    QVERIFY(ready(f));
    // A fifth aerial on the map and in the configuration, the newest still the 2013 flight.
    QJsonObject config = *f.model()->layersJson();
    QJsonArray images = config.value("ImageLayers").toArray();
    QJsonObject extra = images.at(0).toObject();
    extra.insert("id", "orthos2016");
    images.insert(images.size() - 1, extra);
    config.insert("ImageLayers", images);
    f.model()->setLayersJson(config);
    auto *fifth = new TiledMapServiceLayer(QUrl(extra.value("url").toString()), nullptr,
                                           f.model()->mapLayers());
    fifth->setId("orthos2016");
    fifth->setName("2016 Aerials");
    map(f)->layers()->append(fifth);
    QCOMPARE(images.size(), 5);

    map(f)->setExtent(extentAt(f, true));
    chooseAerial(f, "orthos1999");
    BaseMapsView *view = open(f);
    QCOMPARE(view->spinner()->count(), 5);
    QTRY_COMPARE(view->selectedIndex(), 4);
    QCOMPARE(view->selectedLayer()->id(), QString("orthos2016"));
    QCOMPARE(shown(f), QStringList{"orthos2016"});
}

void tst_BaseMaps::failedCountChangesNothing()
{
    MapFixture f("nexus-5");
    QVERIFY(ready(f));
    map(f)->setExtent(extentAt(f, false));
    chooseAerial(f, "orthos2005");
    f.county->setFault(kCountQuery, {CountyServer::Fault::Status, 500, 0, 1});
    BaseMapsView *view = open(f);
    QTRY_COMPARE(f.county->requestCount(kCountQuery), 1);
    QTest::qWait(200);
    QCOMPARE(view->selectedIndex(), 1);
    QCOMPARE(shown(f), QStringList{"orthos2005"});
    QCOMPARE(f.model()->selectedAerial(), layer(f, "orthos2005"));
}

void tst_BaseMaps::switchesApplyOnTheNextFrame()
{
    MapFixture f("nexus-5");
    QVERIFY(ready(f));
    map(f)->setExtent(extentAt(f, false));
    BaseMapsView *view = open(f);
    // The 2010 imagery selected, hidden under the base map, not remembered.
    QTRY_COMPARE(view->selectedIndex(), 2);
    QCOMPARE(shown(f), QStringList{"baseMap"});
    QVERIFY(!f.model()->selectedAerial());
    auto *scheduler = f.harness->platform.fakeScheduler;

    // The base switch off, by a click: the aerial switch turns on at once, the aerial follows
    // on the next frame.
    QQuickItem *baseSwitch = nullptr;
    QQuickItem *aerialSwitch = nullptr;
    QList<QQuickItem *> todo{view};
    while (!todo.isEmpty()) {
        QQuickItem *item = todo.takeFirst();
        if (item->objectName() == "baseSwitch")
            baseSwitch = item;
        if (item->objectName() == "aerialSwitch")
            aerialSwitch = item;
        todo.append(item->childItems());
    }
    QVERIFY(baseSwitch && aerialSwitch);
    QTest::mouseClick(
        &f.harness->window, Qt::LeftButton, {},
        baseSwitch->mapToScene(QPointF(baseSwitch->width() / 2, baseSwitch->height() / 2))
            .toPoint());
    QVERIFY(!f.model()->baseMapOn());
    QCOMPARE(aerialSwitch->property("checked").toBool(), true);
    QCOMPARE(shown(f), QStringList());
    scheduler->runFrame();
    QCOMPARE(shown(f), QStringList{"orthos2010"});

    // The aerial switch off: the base map at once, every aerial hidden on the next frame.
    view->aerialSwitch_changeHandler(false);
    QCOMPARE(baseSwitch->property("checked").toBool(), true);
    QCOMPARE(shown(f), QStringList({"baseMap", "orthos2010"}));
    scheduler->runFrame();
    QCOMPARE(shown(f), QStringList{"baseMap"});

    // The base switch on hides the aerials at once.
    view->aerialSwitch_changeHandler(true);
    scheduler->runFrame();
    QCOMPARE(shown(f), QStringList{"orthos2010"});
    view->baseSwitch_changeHandler(true);
    QCOMPARE(shown(f), QStringList{"baseMap"});
    scheduler->runFrame();
    QCOMPARE(shown(f), QStringList{"baseMap"});
    QCOMPARE(aerialSwitch->property("checked").toBool(), false);
}

void tst_BaseMaps::spinnerPicks()
{
    MapFixture f("ipad-2");
    QVERIFY(ready(f));
    map(f)->setExtent(extentAt(f, false));
    chooseAerial(f, "orthos2010");
    BaseMapsView *view = open(f);
    QTRY_COMPARE(f.county->requestCount(kCountQuery), 1);
    QTRY_COMPARE(shown(f), QStringList{"orthos2010"});
    view->spinner_changeHandler(1);
    QCOMPARE(shown(f), QStringList{"orthos2005"});
    QCOMPARE(f.model()->selectedAerial(), layer(f, "orthos2005"));

    // Two aerials of one name show and hide together.
    layer(f, "orthos1999")->setName(layer(f, "orthos2005")->name());
    view->spinner_changeHandler(1);
    QCOMPARE(shown(f), QStringList({"orthos1999", "orthos2005"}));

    // With the base map chosen a pick keeps every aerial hidden.
    view->baseSwitch_changeHandler(true);
    f.harness->platform.fakeScheduler->runFrame();
    view->spinner_changeHandler(2);
    QCOMPARE(shown(f), QStringList{"baseMap"});
}

void tst_BaseMaps::noConfiguration()
{
    MapFixture f("nexus-5");
    f.harness->start();
    f.pushMap();
    BaseMapsView *view = f.harness->app->vn()->pushView<BaseMapsView>();
    QCOMPARE(view->spinner()->count(), 0);
    view->aerialSwitch_changeHandler(true);
    f.harness->platform.fakeScheduler->runFrame();
    QVERIFY(!f.model()->baseMapOn());
    QTest::qWait(100);
    QCOMPARE(f.county->requestCount(kCountQuery), 0);
}

void tst_BaseMaps::backByDevice_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<bool>("button");
    QTest::addColumn<bool>("backKeyPops");
    QTest::newRow("iOS phone") << "iphone-8" << true << false;
    QTest::newRow("Android phone") << "nexus-5" << false << true;
    QTest::newRow("iOS tablet") << "ipad-2" << false << false;
}

void tst_BaseMaps::backByDevice()
{
    QFETCH(QString, device);
    QFETCH(bool, button);
    QFETCH(bool, backKeyPops);
    MapFixture f(device);
    QVERIFY(ready(f));
    BaseMapsView *view = open(f);
    QCOMPARE(view->backButtonShown(), button);
    if (!f.model()->appState().contains("PHONE"))
        return;
    ViewNavigator *vn = f.harness->app->vn();
    const int depth = vn->length();
    if (backKeyPops) {
        // One press: exactly one screen back, to the map.
        QTest::keyClick(&f.harness->window, Qt::Key_Escape);
        QCOMPARE(vn->length(), depth - 1);
        QCOMPARE(vn->activeView()->className(), QString("MapView"));
    } else {
        view->back_clickHandler();
        QCOMPARE(vn->activeView()->className(), QString("MapView"));
    }
}

void tst_BaseMaps::androidHomeKeyOpensSearch()
{
    MapFixture f("nexus-5");
    QVERIFY(ready(f));
    ViewNavigator *vn = f.harness->app->vn();
    BaseMapsView *view = open(f);
    QTest::keyClick(&f.harness->window, Qt::Key_Home);
    QCOMPARE(vn->activeView()->className(), QString("SearchView"));
    QCOMPARE(vn->views().at(vn->length() - 2), view);
    // Once covered the screen no longer takes the key.
    QTest::keyClick(&f.harness->window, Qt::Key_Home);
    QCOMPARE(vn->views().at(vn->length() - 2), view);
}

// ---- Snapshots ----

void tst_BaseMaps::snapshots_data()
{
    QTest::addColumn<QString>("device");
    QTest::newRow("tablet") << "ipad-2";
    QTest::newRow("phone") << "iphone-8";
}

void tst_BaseMaps::snapshots()
{
    QFETCH(QString, device);
    MapFixture f(device);
    QVERIFY(ready(f));
    f.harness->platform.fakeScheduler->advance(TalvoMobile::kSplashMs);
    map(f)->setExtent(extentAt(f, false));
    BaseMapsView *view = open(f);
    QTRY_COMPARE(view->selectedIndex(), 2);
    view->aerialSwitch_changeHandler(true);
    f.harness->platform.fakeScheduler->runFrame();
    QCOMPARE(shown(f), QStringList{"orthos2010"});
    QTest::qWait(400); // the switches' knobs slide
    f.harness->snapshot("basemaps-" + device);
    if (device == "ipad-2")
        f.tabletMap()->baseMapsCallout()->close();
    else
        view->back_clickHandler();
    QTest::qWait(400);
    QTRY_VERIFY_WITH_TIMEOUT(!map(f)->isUpdating(), 10000);
    f.harness->snapshot("basemaps-" + device + "-map-2010-east");
}

QTEST_MAIN(tst_BaseMaps)
#include "tst_baseMaps.moc"
