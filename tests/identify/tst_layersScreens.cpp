/*
 * Checks the layers screen and the layer-details screen by driving real views and reading the
 * effect on the map's layers and on the requests the server gets. Every whole-app test starts with
 * ready, which loads the configuration and waits for the dynamic layers, and then opens a screen
 * with pushLayers or pushDetails, or through the layers button on the tablet. Some tests find the
 * QML controls with itemsNamed and use the mouse, others call the view's handlers directly. A
 * layer's state is mostly set before its screen is pushed, so that the screen starts from it.
 */
#include "MapFixture.h"

#include "DynamicMapServiceLayer.h"
#include "LayerDetailsView.h"
#include "LayersView.h"
#include "ObservableList.h"
#include "ViewNavigator.h"

#include <QRegularExpression>
#include <QUrlQuery>

// The layers screen and the layer-details screen in the whole app against the county services:
// which layers are listed and when, the rows' switches and sliders acting on the map's layers,
// and the sub-layer list with its visible sub-layers.
class tst_LayersScreens : public QObject
{
    Q_OBJECT

private slots:
    // Repeated before each test because Qt Test clears the pattern at the end of a test function.
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }

    void labelsLayerIsLeftOut_data();
    void labelsLayerIsLeftOut();
    void phoneRefillsTabletKeeps();
    void rowControlsActAtOnce();
    void detailsIcon_data();
    void detailsIcon();

    void sublayerList_data();
    void sublayerList();
    void switchesFollowVisibleLayers();
    void firstChangeMakesTheListExplicit();
    void noRequestForOtherLayers();

    void snapshots_data();
    void snapshots();
};

// The app with the county's map built and its dynamic layers loaded.
static bool ready(MapFixture &f)
{
    // Loading has to follow this order, as the layers come from the configuration. On the phone
    // the map view is pushed as well, since no map shows there by itself.
    f.harness->start();
    if (!f.loadConfiguration() || !f.waitForLayers(kCountyLayerCount))
        return false;
    if (f.model()->appState().contains("PHONE"))
        f.pushMap();
    // The screens depend on what the layers report about themselves, so a test starts only when
    // all three are loaded. False means a layer is missing or took over 10 seconds.
    for (const QString &id : {"services", "parcels", "labels"}) {
        auto *layer = qobject_cast<Layer *>(f.model()->map()->layers()->layerById(id));
        if (!layer || !QTest::qWaitFor([layer] { return layer->isLoaded(); }, 10000))
            return false;
    }
    return true;
}

// Null for an unknown id or a layer of another class; ready has checked that the three ids used
// here exist.
static DynamicMapServiceLayer *dynamicLayer(MapFixture &f, const QString &id)
{
    return qobject_cast<DynamicMapServiceLayer *>(f.model()->map()->layers()->layerById(id));
}

// Keeps the order of the screen's list, so comparing the result checks sorting as well as content.
// Every entry must be a Layer, as the cast is not checked.
static QStringList names(const LayersView *view)
{
    QStringList out;
    for (QObject *layer : view->layers()->values<QObject *>())
        out.append(qobject_cast<Layer *>(layer)->name());
    return out;
}

// The ids in row order, which lets a test match the switch at position i with the sub-layer at
// position i.
static QList<int> ids(const ObservableList *rows)
{
    QList<int> out;
    for (const QVariant &row : rows->items())
        out.append(row.toMap().value("id").toInt());
    return out;
}

// Goes through the item tree depth first and adds to out without clearing it. An invisible match
// is skipped, which leaves out delegates that are kept but not shown.
static void collect(QQuickItem *item, const QString &name, QList<QQuickItem *> *out)
{
    for (QQuickItem *child : item->childItems()) {
        if (child->objectName() == name && child->isVisible())
            out->append(child);
        collect(child, name, out);
    }
}

// The visible items of that name under root (list delegates included), top to bottom.
template <class T> static QList<T *> itemsNamed(QQuickItem *root, const QString &name)
{
    // Child order in the item tree need not be the order on screen, so the matches are sorted by
    // their y within root. Callers rely on this when they take at(1) for the second row.
    QList<T *> out;
    collect(root, name, &out);
    std::sort(out.begin(), out.end(), [root](QQuickItem *a, QQuickItem *b) {
        return a->mapToItem(root, {0, 0}).y() < b->mapToItem(root, {0, 0}).y();
    });
    return out;
}

// Uses the app's main navigator, as on the phone. The tablet opens this screen in a callout with a
// navigator of its own.
static LayersView *pushLayers(MapFixture &f)
{
    return f.harness->app->vn()->pushView<LayersView>();
}

// The layer is passed as a QObject pointer in the variant. A null layer is not meant here;
// noRequestForOtherLayers pushes the view without the property for that case.
static LayerDetailsView *pushDetails(MapFixture &f, Layer *layer)
{
    return f.harness->app->vn()->pushView<LayerDetailsView>(
        {{"layer", QVariant::fromValue<QObject *>(layer)}});
}

// ---- The layers screen ----

void tst_LayersScreens::labelsLayerIsLeftOut_data()
{
    // Only the exact name "Labels" is left out. Another letter case or a longer name containing
    // the word is listed.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("listed");
    QTest::newRow("Labels") << "Labels" << false;
    QTest::newRow("labels") << "labels" << true;
    QTest::newRow("Street Labels") << "Street Labels" << true;
}

void tst_LayersScreens::labelsLayerIsLeftOut()
{
    QFETCH(QString, name);
    QFETCH(bool, listed);
    MapFixture f("nexus-5");
    QVERIFY(ready(f));
    // Renamed before the screen is pushed, because the list is filled when the screen opens.
    dynamicLayer(f, "labels")->setName(name);
    LayersView *view = pushLayers(f);
    QStringList expected{"Parcels", "Public Services"};
    if (listed) {
        expected.append(name);
        // Letter case is ignored in the order, so "labels" comes before "Parcels". A plain
        // comparison would put it last, as lower-case letters sort after capitals.
        std::sort(expected.begin(), expected.end(), [](const QString &a, const QString &b) {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        });
    }
    // Only dynamic layers, by name: no base map, aerials, tiled or image overlays.
    QCOMPARE(names(view), expected);
}

// On the phone the list is built anew each time the screen becomes active again, while the
// tablet's callout keeps its view and its list between openings.
void tst_LayersScreens::phoneRefillsTabletKeeps()
{
    auto addLayer = [](MapFixture &f) {
        auto *extra = new DynamicMapServiceLayer(
            QUrl(f.county->baseUrl().toString() + "/ArcGIS/rest/services/Services/MapServer"),
            nullptr, f.model()->mapLayers());
        extra->setName("Added Services");
        // The cast makes the stored value a QObject pointer, the type in which the list's entries
        // are read back.
        f.model()->mapLayers()->appendValue(static_cast<QObject *>(extra));
    };
    {
        // Each device has a block of its own, so the first app is gone before the second one
        // starts.
        MapFixture f("nexus-5");
        QVERIFY(ready(f));
        LayersView *view = pushLayers(f);
        QCOMPARE(view->layers()->count(), 2);
        // Pushing another screen and popping it activates the layers screen again, now with one
        // more layer on the map.
        f.harness->app->vn()->pushView("SearchView");
        addLayer(f);
        f.harness->app->vn()->popView();
        QCOMPARE(names(view), QStringList({"Added Services", "Parcels", "Public Services"}));
    }
    {
        MapFixture f("ipad-2");
        QVERIFY(ready(f));
        MapView *map = f.tabletMap();
        map->layersButton_clickHandler();
        auto *view = qobject_cast<LayersView *>(map->layersVn()->activeView());
        QVERIFY(view);
        QCOMPARE(names(view), QStringList({"Parcels", "Public Services"}));
        map->layersCallout()->close();
        addLayer(f);
        map->layersButton_clickHandler();
        // The same view object is active after reopening, and the layer added in between is not in
        // its list.
        QCOMPARE(map->layersVn()->activeView(), view);
        QCOMPARE(names(view), QStringList({"Parcels", "Public Services"}));
    }
}

// Works the real slider and switch with mouse events, so the binding from control to layer is
// covered too.
void tst_LayersScreens::rowControlsActAtOnce()
{
    MapFixture f("nexus-5");
    QVERIFY(ready(f));
    DynamicMapServiceLayer *services = dynamicLayer(f, "services");
    // Set before the push, so the slider starts at 75 and the drag has a known starting point.
    services->setOpacity(0.75);
    LayersView *view = pushLayers(f);
    // Delegates are created after the push, so the test waits for both rows before it takes one.
    QTRY_COMPARE(itemsNamed<QQuickItem>(view, "opacitySlider").size(), 2);
    // Rows by name: Parcels, then Public Services.
    QQuickItem *slider = itemsNamed<QQuickItem>(view, "opacitySlider").at(1);
    QQuickItem *toggle = itemsNamed<QQuickItem>(view, "visibilitySwitch").at(1);
    QCOMPARE(slider->property("value").toDouble(), 75.0);
    QCOMPARE(toggle->property("checked").toBool(), false);

    // A drag from 75 towards 40 fades the layer on the way, before the release.
    auto *handle = slider->property("handle").value<QQuickItem *>();
    // The handle's centre travels the available width less one handle width, and the slider's
    // whole range of 100 is spread over that.
    const double track = slider->property("availableWidth").toDouble() - handle->width();
    const QPointF start =
        handle->mapToItem(slider, QPointF(handle->width() / 2, handle->height() / 2));
    // Positions in the slider's own units, then in the window (the app is scaled).
    auto at = [&](double value) {
        // Moves from the handle's starting centre by the difference in value: 40 is 35 below 75,
        // so 35 % of the track to the left. mapToScene then adds the app's scaling, which a
        // distance in window pixels would miss.
        return slider->mapToScene(QPointF(start.x() + (value - 75) / 100 * track, start.y()));
    };
    QTest::mousePress(&f.harness->window, Qt::LeftButton, {}, at(75).toPoint());
    QList<double> seen;
    for (double v : {70.0, 60.0, 50.0, 40.0}) {
        QTest::mouseMove(&f.harness->window, at(v).toPoint());
        // Read right after each move while the button is still down, so a layer that changed only
        // on release would keep 0.75 and fail.
        seen.append(services->opacity());
    }
    QVERIFY2(seen[0] < 0.75 && seen[1] < seen[0] && seen[2] < seen[1],
             qPrintable(QString("%1 %2 %3").arg(seen[0]).arg(seen[1]).arg(seen[2])));
    QTest::mouseRelease(&f.harness->window, Qt::LeftButton, {}, at(40).toPoint());
    // Rounding to whole pixels can put the slider one step off, so 0.39 and 0.41 pass as well; the
    // extra 0.001 allows for floating point.
    QVERIFY2(qAbs(services->opacity() - 0.4) <= 0.011,
             qPrintable(QString::number(services->opacity())));
    // Whole steps: the opacity is the slider's value over 100.
    QCOMPARE(services->opacity(), slider->property("value").toDouble() / 100);

    // The switch shows and hides the layer.
    QTest::mouseClick(
        &f.harness->window, Qt::LeftButton, {},
        toggle->mapToScene(QPointF(toggle->width() / 2, toggle->height() / 2)).toPoint());
    QVERIFY(services->isVisible());
}

void tst_LayersScreens::detailsIcon_data()
{
    QTest::addColumn<int>("dpi"); // 0: unset
    QTest::addColumn<QString>("icon");
    // Only the three exact densities have a picture. Others get an empty string, not the nearest
    // size, and neither does an unset density fall back to one.
    QTest::newRow("160") << 160 << "qrc:/assets/160/details.png";
    QTest::newRow("240") << 240 << "qrc:/assets/240/details.png";
    QTest::newRow("320") << 320 << "qrc:/assets/320/details.png";
    QTest::newRow("120: no picture") << 120 << "";
    QTest::newRow("480: no picture") << 480 << "";
    QTest::newRow("unset: no picture") << 0 << "";
}

void tst_LayersScreens::detailsIcon()
{
    QFETCH(int, dpi);
    QFETCH(QString, icon);
    // The 0 in the table stands for no value and becomes nullopt.
    QCOMPARE(LayersView::detailsIconFor(dpi ? std::optional<int>(dpi) : std::nullopt), icon);
    // QFile knows resources as ":/..." and not by URL, so the first three letters are cut off:
    // "qrc:/assets/160/details.png" becomes ":/assets/160/details.png".
    if (!icon.isEmpty())
        QVERIFY(QFile::exists(QUrl(icon).toString().mid(3)));
}

// ---- The layer-details screen ----

void tst_LayersScreens::sublayerList_data()
{
    QTest::addColumn<QString>("layer");
    QTest::addColumn<QList<int>>("listed");
    // Group layers listed, the table (8) not.
    QTest::newRow("services") << "services" << QList<int>{0, 1, 2, 3, 4, 5, 6, 7};
    // The annotation layer listed, its annotation sub-layers not.
    QTest::newRow("parcels") << "parcels" << QList<int>{0, 1, 2};
    QTest::newRow("labels") << "labels" << QList<int>{0};
}

// Checks which sub-layers are listed, then that a failed reload keeps the list the user already
// sees.
void tst_LayersScreens::sublayerList()
{
    QFETCH(QString, layer);
    QFETCH(QList<int>, listed);
    MapFixture f("nexus-5");
    QVERIFY(ready(f));
    LayerDetailsView *view = pushDetails(f, dynamicLayer(f, layer));
    QTRY_COMPARE(ids(view->sublayers()), listed);

    // Each activation asks again and the reply replaces the list; a failure leaves it.
    const QString path = dynamicLayer(f, layer)->url().path() + "/layers";
    // Counted just before the reload, since opening the screen has already asked at least once.
    const int asked = f.county->requestCount(path);
    f.county->setFault(path, {CountyServer::Fault::Status, 500, 0, 1});
    // Leaving the screen and coming back activates it again, which sends the request that is set
    // to fail.
    f.harness->app->vn()->pushView("SearchView");
    f.harness->app->vn()->popView();
    QTRY_COMPARE(f.county->requestCount(path), asked + 1);
    // The count rises when the request arrives; the pause gives the failed reply time to reach the
    // app.
    QTest::qWait(100);
    QCOMPARE(ids(view->sublayers()), listed);
}

// Compares the switches with the layer's list for several lists and then without one.
void tst_LayersScreens::switchesFollowVisibleLayers()
{
    MapFixture f("nexus-5");
    QVERIFY(ready(f));
    // The configuration gives the services map [1, 4]; without a list the service's defaults
    // hold (trash collection is off by default).
    DynamicMapServiceLayer *services = dynamicLayer(f, "services");
    // The empty list is a case of its own: it is explicit and turns every switch off, whereas
    // having no list means the defaults.
    for (const QList<int> &visible : {QList<int>{1, 4}, QList<int>{0, 2}, QList<int>{}}) {
        services->setVisibleLayers(visible);
        LayerDetailsView *view = pushDetails(f, services);
        QTRY_COMPARE(itemsNamed<QQuickItem>(view, "sublayerSwitch").size(), 8);
        QList<int> on;
        const QList<QQuickItem *> switches = itemsNamed<QQuickItem>(view, "sublayerSwitch");
        // Switches are sorted from top to bottom and the ids are in row order, so position i means
        // the same sub-layer in both.
        for (int i = 0; i < switches.size(); ++i)
            if (switches[i]->property("checked").toBool())
                on.append(ids(view->sublayers()).at(i));
        QCOMPARE(on, visible);
        // Popped so that the next round opens a new screen that reads the next list.
        f.harness->app->vn()->popView();
    }
    services->clearVisibleLayers();
    LayerDetailsView *view = pushDetails(f, services);
    QTRY_COMPARE(view->sublayers()->count(), 8);
    QList<int> on;
    // Asks sublayerOn instead of the switches. With the list gone, the service's defaults give 0,
    // 1, 4, 6 and 7.
    for (int id : ids(view->sublayers()))
        if (view->sublayerOn(id))
            on.append(id);
    QCOMPARE(on, QList<int>({0, 1, 4, 6, 7}));
}

// Starts from a layer without a list and checks that one switch is enough to give it one, in the
// layer and in the export requests alike.
void tst_LayersScreens::firstChangeMakesTheListExplicit()
{
    MapFixture f("nexus-5");
    QVERIFY(ready(f));
    DynamicMapServiceLayer *parcels = dynamicLayer(f, "parcels");
    QVERIFY(!parcels->hasVisibleLayers());
    LayerDetailsView *view = pushDetails(f, parcels);
    QTRY_COMPARE(view->sublayers()->count(), 3);
    QVERIFY(view->sublayerOn(0));

    const QString exportPath = parcels->url().path() + "/export";
    // Later matches overwrite earlier ones, so this gives the newest export's value, or an empty
    // string before the first export.
    auto lastExportLayers = [&] {
        QString layers;
        for (const CountyServer::Request &r : f.county->requests())
            if (r.path == exportPath)
                layers = QUrlQuery(r.query).queryItemValue("layers");
        return layers;
    };
    // Off first: nothing is drawn. Then another on: just that one.
    view->sublayerSwitch_changeHandler(0, false);
    QVERIFY(parcels->hasVisibleLayers());
    QCOMPARE(parcels->visibleLayers(), QList<int>());
    // An explicit empty list still has to be sent: leaving the parameter out would bring the
    // defaults back. The id -1 matches no sub-layer.
    QTRY_COMPARE(lastExportLayers(), QString("show:-1"));
    view->sublayerSwitch_changeHandler(1, true);
    QCOMPARE(parcels->visibleLayers(), QList<int>({1}));
    QTRY_COMPARE(lastExportLayers(), QString("show:1"));

    // However often it is switched, an id is listed once.
    for (bool on : {true, true, false, true, true})
        view->sublayerSwitch_changeHandler(2, on);
    QCOMPARE(parcels->visibleLayers(), QList<int>({1, 2}));
}

// Opens the details once for the hydrography layer and once with no layer at all. Neither may ask
// for sub-layers, and both lists stay empty.
void tst_LayersScreens::noRequestForOtherLayers()
{
    MapFixture f("nexus-5");
    QVERIFY(ready(f));
    const int before = int(f.county->requests().size());
    LayerDetailsView *view = pushDetails(f, f.model()->map()->layers()->layerById("hydrography"));
    auto *none = f.harness->app->vn()->pushView<LayerDetailsView>();
    QTest::qWait(200);
    // mid(before) skips what loading the app had already requested, so only requests made since
    // then are checked.
    for (const CountyServer::Request &r : f.county->requests().mid(before))
        QVERIFY2(!r.path.endsWith("/layers"), qPrintable(r.path));
    QCOMPARE(view->sublayers()->count(), 0);
    QCOMPARE(none->sublayers()->count(), 0);
}

// ---- Snapshots ----

void tst_LayersScreens::snapshots_data()
{
    QTest::addColumn<QString>("device");
    QTest::newRow("tablet") << "ipad-2";
    QTest::newRow("phone") << "iphone-8";
}

// Takes pictures before, during and after a change made on both screens, so the effect on the map
// can be compared.
void tst_LayersScreens::snapshots()
{
    QFETCH(QString, device);
    MapFixture f(device);
    QVERIFY(ready(f));
    // Passes the splash time on the fake scheduler, which does not move by itself.
    f.harness->platform.fakeScheduler->advance(TalvoMobile::kSplashMs);
    auto *map = qobject_cast<MapView *>(f.model()->mapView());
    const County::Parcel &parcel = f.county->county().parcels.at(40);
    // The parcel with 1500 units more on each side and 1000 above and below. top() is the smaller
    // y, hence the minus there and the plus at bottom().
    map->map()->setExtent(Extent(parcel.bounds.left() - 1500, parcel.bounds.top() - 1000,
                                 parcel.bounds.right() + 1500, parcel.bounds.bottom() + 1000,
                                 SpatialReference(2264)));
    DynamicMapServiceLayer *services = dynamicLayer(f, "services");
    services->setVisible(true);
    const bool tablet = device == "ipad-2";
    // On the tablet the navigator is taken from the callout after the layers button has opened it.
    ViewNavigator *nav = tablet ? nullptr : f.harness->app->vn();
    auto settle = [&] {
        QTest::qWait(400);
        return QTest::qWaitFor([map] { return !map->map()->isUpdating(); }, 10000);
    };
    QVERIFY(settle());
    f.harness->snapshot("layers-" + device + "-map-before");

    LayersView *layers = nullptr;
    if (tablet) {
        map->layersButton_clickHandler();
        nav = map->layersVn();
        layers = qobject_cast<LayersView *>(nav->activeView());
    } else {
        layers = pushLayers(f);
    }
    QVERIFY(layers);
    // Takes the slider's units, so 30 means an opacity of 0.3.
    layers->layerSlider_changeHandler(services, 30);
    QTest::qWait(400);
    f.harness->snapshot("layers-" + device);

    layers->detailsButton_clickHandler(services);
    auto *details = qobject_cast<LayerDetailsView *>(nav->activeView());
    QVERIFY(details);
    // All eight rows have to be there before one is switched and the picture is taken.
    QTRY_COMPARE(details->sublayers()->count(), 8);
    details->sublayerSwitch_changeHandler(4, false);
    QTest::qWait(400); // the switches' knobs slide
    f.harness->snapshot("layerdetails-" + device);
    // Everything over the map has to go before the last picture: the tablet closes its callout,
    // and the phone pops the details and layers screens until the map is active.
    if (tablet)
        map->layersCallout()->close();
    else
        while (nav->activeView() != map)
            nav->popView();
    // The map is redrawn for the new opacity and sub-layers, so the test waits once more until it
    // is no longer updating.
    QVERIFY(settle());
    f.harness->snapshot("layers-" + device + "-map-after");
}

QTEST_MAIN(tst_LayersScreens)
#include "tst_layersScreens.moc"
