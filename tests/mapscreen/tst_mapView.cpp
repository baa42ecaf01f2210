/*
 * Drives the map screen inside the running app. A test builds its own MapFixture for one device,
 * starts the app and takes the map from tabletMap(), or on a phone pushes it with pushMap(). Input
 * goes in by calling the view's handlers or emitting mapClicked; results are read from the shared
 * model, the marker, circle and highlight graphics, and the county server's request log. Parcel
 * tests load the configuration and the layers before their first query. Server replies come in
 * real time and are polled for, while background and splash delays run on a fake clock.
 */
#include "MapFixture.h"

#include "CountyGps.h"
#include "MobileAlert.h"
#include "StatePlane.h"
#include "TileInfo.h"
#include "TiledMapServiceLayer.h"
#include "ViewNavigator.h"

#include <QRegularExpression>

// The map screen in the whole app against the county services: option lists and their tools,
// activation, the parcel query and its replies, GPS tracking; and snapshots of both layouts.
class tst_MapView : public QObject
{
    Q_OBJECT

private slots:
    // Qt drops the pattern when a test function ends, so it is set again before each one. From
    // here on a printed warning fails the test, even if its own checks pass.
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }

    void optionItemsActAndClose();
    void tapsFollowTheArmedTool();
    void tabletPanels();
    void optionIconsAtTheDensity_data();
    void optionIconsAtTheDensity();
    void dropDownsStayWithTheirButtons_data();
    void dropDownsStayWithTheirButtons();
    void phoneBackButton_data();
    void phoneBackButton();

    void parcelByPin();
    void pinIsAQuotedLiteral();
    void tappedParcelIsSearched();
    void tapWithoutParcelClearsHighlight();
    void failedQueryChangesNothing();
    void fitOrOutOneLevel_data();
    void fitOrOutOneLevel();

    void activationQueriesUnlessReturned();
    void pointCentresOnceThenParcel();

    void gpsFollowsFixes();
    void fixOutsideCountyStopsGps();
    void gpsStopsWhileCovered();
    void gpsPausesInBackground();
    void noGeolocation();
    void refusedGeolocationClearsTheMarker();

    void splashGoesWhenTheMapShowsItsTiles();
    void snapshots_data();
    void snapshots();
};

// Lookups by PIN and by tap both arrive at this path, so its request count shows whether a query
// was sent, whichever way it began.
static const QString kParcelQuery =
    QStringLiteral("/ArcGIS/rest/services/Parcels/MapServer/0/query");
static const QString kPropertyService = QStringLiteral("/blazeds/messagebroker/amf");

// A tablet with the county's map built and loaded.
static bool startTablet(MapFixture &f, const QString &device = "ipad-2")
{
    Q_UNUSED(device)
    f.harness->start();
    // The order matters: layers come from the configuration, and the map is asked last. A step
    // that fails ends the chain, so the later waits are skipped and the caller's QVERIFY reports
    // it.
    return f.loadConfiguration() && f.waitForLayers(kCountyLayerCount) &&
           QTest::qWaitFor([&f] { return f.tabletMap()->map()->isLoaded(); }, 10000);
}

static int rowOf(OptionsModel *list, const QString &label)
{
    return list->rowOf(label);
}

// Property-service calls whose arguments carry text: the search form's account searches.
static int searchesFor(const MapFixture &f, const QString &text)
{
    // The text is looked for as UTF-8 bytes anywhere in the binary body, and a request counts once
    // however often it holds it. A short text such as "PIN_NUM" therefore matches a search for
    // whatever PIN.
    int n = 0;
    for (const CountyServer::Request &r : f.county->requests()) {
        if (r.path == kPropertyService && r.body.contains(text.toUtf8()))
            ++n;
    }
    return n;
}

static QString pinOf(QObject *graphic)
{
    // qobject_cast gives null for null, so with nothing selected the result is an empty string and
    // comparisons with a real PIN simply stay false while polling.
    auto *g = qobject_cast<Graphic *>(graphic);
    return g ? g->attribute("PIN_NUM").toString() : QString();
}

// Sets Model.pin and runs the query by PIN; true once that parcel is the selected one.
static bool selectByPin(MapFixture &f, MapView *view, const QString &pin)
{
    // executeQuery() takes the PIN from the model, so it must be set first. The wait tests its
    // condition before waiting: if this parcel is already the selected one, true comes back at
    // once, before the new reply. Callers that repeat the call therefore use a different parcel
    // each time.
    f.model()->setPin(pin);
    view->executeQuery();
    return QTest::qWaitFor([&f, pin] { return pinOf(f.model()->selectedGraphic()) == pin; }, 5000);
}

static MapPoint centreOf(const County::Parcel &parcel)
{
    return MapPoint(parcel.bounds.center().x(), parcel.bounds.center().y(), SpatialReference(2264));
}

static Extent extentOf(const County::Parcel &parcel)
{
    // QRectF calls its smaller y "top", but map coordinates grow northwards, so top() is the south
    // edge and goes in as ymin, bottom() as ymax.
    return Extent(parcel.bounds.left(), parcel.bounds.top(), parcel.bounds.right(),
                  parcel.bounds.bottom());
}

static bool holds(const Extent &outer, const Extent &inner)
{
    // Touching edges count as held. The 1e-6 slack on each side absorbs rounding when an extent
    // has been computed back from a level and a centre.
    return outer.xmin() <= inner.xmin() + 1e-6 && outer.ymin() <= inner.ymin() + 1e-6 &&
           outer.xmax() >= inner.xmax() - 1e-6 && outer.ymax() >= inner.ymax() - 1e-6;
}

// ---- Option lists ----

void tst_MapView::optionItemsActAndClose()
{
    MapFixture f("iphone-8");
    f.harness->start();
    MapView *view = f.pushMap();
    ViewNavigator *vn = f.harness->app->vn();
    OptionsModel *options = view->optionsArray();
    QCOMPARE(options->rowCount(), 6);
    QCOMPARE(view->mapToolsArray()->rowCount(), 4);

    // A tool is armed first so that the end of the test can show GPS, Layers and Change Map
    // leaving it alone. The callout is opened by hand because the handler is called directly,
    // without a tap on the list.
    view->optionsList_changeHandler(options, rowOf(options, OptionsModel::selectProperty));
    view->optionsCallout()->open();
    QVERIFY(view->optionsCallout()->isOpen());
    view->optionsList_changeHandler(options, rowOf(options, OptionsModel::toggleGps));
    QVERIFY(!view->optionsCallout()->isOpen());
    QVERIFY(f.model()->gpsOn());

    view->optionsList_changeHandler(options, rowOf(options, OptionsModel::layers));
    QCOMPARE(vn->activeView()->className(), QString("LayersView"));
    // Back to the map, so that the next item starts from the same screen and the active view
    // proves what that item pushed.
    vn->popView();
    view->optionsList_changeHandler(options, rowOf(options, OptionsModel::changeMap));
    QCOMPARE(vn->activeView()->className(), QString("BaseMapsView"));
    vn->popView();

    // None of the three touched the tool.
    QCOMPARE(view->armedTool(), OptionsModel::selectProperty);
    QVERIFY(options->at(rowOf(options, OptionsModel::selectProperty)).on);
}

void tst_MapView::tapsFollowTheArmedTool()
{
    MapFixture f("ipad-2");
    QVERIFY(startTablet(f));
    MapView *view = f.tabletMap();
    OptionsModel *tools = view->mapToolsArray();
    // The point lies in a parcel, so a tap that did select would send a query; a count that stays
    // put is then due to the tool and not to the place.
    const MapPoint inside = centreOf(f.county->county().parcels.at(3));
    auto queries = [&] { return f.county->requestCount(kParcelQuery); };

    QCOMPARE(view->armedTool(), QString());
    emit view->map()->mapClicked(inside);
    // Nothing can be polled for when no request is expected. The pause gives one sent by mistake
    // time to reach the server's log before the count is read.
    QTest::qWait(100);
    QCOMPARE(queries(), 0);

    view->optionsList_changeHandler(tools, rowOf(tools, OptionsModel::selectProperty));
    emit view->map()->mapClicked(inside);
    QTRY_COMPARE(queries(), 1);

    // Identify takes over: taps no longer select.
    view->optionsList_changeHandler(tools, rowOf(tools, OptionsModel::identify));
    QCOMPARE(view->armedTool(), OptionsModel::identify);
    QVERIFY(!tools->at(rowOf(tools, OptionsModel::selectProperty)).on);
    emit view->map()->mapClicked(inside);
    // Chosen again, Identify goes off and nothing is armed.
    view->optionsList_changeHandler(tools, rowOf(tools, OptionsModel::identify));
    QCOMPARE(view->armedTool(), QString());
    emit view->map()->mapClicked(inside);
    QTest::qWait(100);
    // The count covers the whole test: one query from the armed tap, none from the tap under
    // Identify or the one with nothing armed. The single pause above serves both of those taps.
    QCOMPARE(queries(), 1);
}

void tst_MapView::tabletPanels()
{
    MapFixture f("ipad-2");
    f.harness->start();
    MapView *view = f.tabletMap();
    QCOMPARE(view->title(), QString("TALVO Mobile"));

    // The layers panel holds its own navigator, first screen the layers screen; its back
    // button pops that navigator only.
    view->layersButton_clickHandler();
    QVERIFY(view->layersCallout()->isOpen());
    ViewNavigator *layersVn = view->layersVn();
    QVERIFY(layersVn);
    QCOMPARE(layersVn->activeView()->className(), QString("LayersView"));
    // A second screen gives the back button something to pop. Length 1 afterwards means the first
    // layers screen is left, and the map still being active in rightNav() shows that the outer
    // navigator was not touched.
    layersVn->pushView("LayersView");
    view->layersBackButton_clickHandler();
    QCOMPARE(layersVn->length(), 1);
    QCOMPARE(f.harness->app->rightNav()->activeView(), view);
    view->layersCallout()->close();

    view->baseMapsCallout()->open();
    QVERIFY(view->baseMapsCallout()->view());
    QCOMPARE(view->baseMapsCallout()->view()->className(), QString("BaseMapsView"));
    view->baseMapsCallout()->close();
}

void tst_MapView::optionIconsAtTheDensity_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("variant");
    // The variant is a folder name within the icon's URL. The slashes belong to it, so that the
    // same digits inside a file name do not match.
    QTest::newRow("ipad-pro-12.9") << "ipad-pro-12.9"
                                   << "/240/";
    QTest::newRow("galaxy-tab-s8") << "galaxy-tab-s8"
                                   << "/240/";
    QTest::newRow("ipad-2") << "ipad-2"
                            << "/160/";
    QTest::newRow("iphone-8") << "iphone-8"
                              << "/320/";
}

// The option icons come from the picture set of the device's density, also on a tablet whose
// map screen exists before the density is known.
void tst_MapView::optionIconsAtTheDensity()
{
    QFETCH(QString, device);
    QFETCH(QString, variant);
    MapFixture f(device);
    f.harness->start();
    // tabletMap() is null on a phone, where the map must be pushed first. Both lists exist on
    // either kind of device, so both are checked whichever one the layout shows.
    MapView *map = f.tabletMap() ? f.tabletMap() : f.pushMap();
    for (OptionsModel *list : {map->optionsArray(), map->mapToolsArray()}) {
        for (int row = 0; row < list->rowCount(); ++row) {
            const QString icon =
                list->data(list->index(row), OptionsModel::IconRole).toUrl().toString();
            QVERIFY2(icon.contains(variant), qPrintable(icon));
        }
    }
}

void tst_MapView::dropDownsStayWithTheirButtons_data()
{
    QTest::addColumn<QString>("callout");
    // The row name is also the value: the property of the map screen under which the test finds
    // the callout.
    for (const char *name :
         {"searchCallout", "mapToolsCallout", "layersCallout", "baseMapsCallout"})
        QTest::newRow(name) << QString(name);
}

// An open drop-down hangs under its button, inside the stage, in both orientations and after
// each rotation.
void tst_MapView::dropDownsStayWithTheirButtons()
{
    QFETCH(QString, callout);
    MapFixture f("nexus-7");
    f.harness->start();
    MapView *map = f.tabletMap();
    // Reading by name gives null when the property is missing or has another type, which the next
    // check turns into a failure before the pointer is used.
    auto *dropDown = map->property(callout.toLatin1()).value<Callout *>();
    QVERIFY(dropDown && dropDown->anchorItem());
    dropDown->open();
    QQuickItem *overlay = f.harness->app->overlay();
    // Turn 0 checks the orientation the device starts in, turn 1 the other one, and turn 2 the
    // first again, now reached by rotating.
    for (int turn = 0; turn < 3; ++turn) {
        if (turn > 0)
            f.harness->rotate();
        // Asked for again on each turn, so that the frame is compared with the button that is the
        // anchor in the current layout.
        QQuickItem *button = dropDown->anchorItem();
        auto frame = [&] {
            return dropDown->frame()->mapRectToItem(overlay,
                                                    QRectF(QPointF(), dropDown->frame()->size()));
        };
        auto below = [&] { return button->mapToItem(overlay, QPointF(0, button->height())).y(); };
        // Frame and button are both mapped into the overlay, so their y values can be compared.
        // The lambdas measure afresh on each retry, which lets the layout settle after a rotation.
        QTRY_COMPARE(frame().top(), below());
        const QRectF stage(QPointF(), overlay->size());
        QVERIFY2(stage.contains(frame()), qPrintable(QString("turn %1").arg(turn)));
        QVERIFY(dropDown->isOpen());
        f.harness->snapshot(QString("nexus-7-%1-turn%2").arg(callout).arg(turn));
    }
}

void tst_MapView::phoneBackButton_data()
{
    QTest::addColumn<QVariantMap>("handOver");
    QTest::addColumn<QString>("active");
    // The hand-over value "search" alone leads back to the search screen. A missing or different
    // "from" leaves the map where it is.
    QTest::newRow("from search") << QVariantMap{{"from", "search"}} << "SearchView";
    QTest::newRow("no hand-over") << QVariantMap{} << "MapView";
    QTest::newRow("other from") << QVariantMap{{"from", "elsewhere"}} << "MapView";
}

void tst_MapView::phoneBackButton()
{
    QFETCH(QVariantMap, handOver);
    QFETCH(QString, active);
    MapFixture f("iphone-8");
    f.harness->start();
    ViewNavigator *vn = f.harness->app->vn();
    MapView *view = f.pushMap(handOver);
    // Read after pushMap(), which has itself added a screen. Going back to the search pushes a
    // SearchView instead of popping, so the depth grows by one, and the slide to the right makes
    // it look like a step back.
    const int length = vn->length();
    view->backButton_clickHandler();
    QCOMPARE(vn->activeView()->className(), active);
    if (active != "MapView") {
        QCOMPARE(vn->length(), length + 1);
        QCOMPARE(vn->lastTransition(), ViewNavigator::SlideRight);
    } else {
        QCOMPARE(vn->length(), length);
    }
}

// ---- Parcel replies ----

void tst_MapView::parcelByPin()
{
    MapFixture f("ipad-2");
    QVERIFY(startTablet(f));
    const County::Parcel &parcel = f.county->county().parcels.at(10);
    f.model()->setPin(parcel.pin);
    f.tabletMap()->executeQuery();
    QTRY_COMPARE(pinOf(f.model()->selectedGraphic()), parcel.pin);
    // The highlight layer holds exactly one graphic, the very object that selected() returns and
    // not a copy with the same PIN.
    QCOMPARE(f.propGl()->count(), 1);
    QCOMPARE(f.propGl()->graphics().first().get(), f.selected());
    QVERIFY(holds(f.tabletMap()->map()->extent(), extentOf(parcel)));
    QVERIFY(f.tabletMap()->map()->extent().contains(centreOf(parcel)));
    // Found by PIN: outlined, not searched again.
    QTest::qWait(100);
    QCOMPARE(searchesFor(f, parcel.pin), 0);
    QVERIFY(!f.model()->lastSearchClick());
}

void tst_MapView::pinIsAQuotedLiteral()
{
    MapFixture f("ipad-2");
    QVERIFY(startTablet(f));
    f.model()->setPin("12' OR '1'='1");
    f.tabletMap()->executeQuery();
    QTRY_COMPARE(f.county->requestCount(kParcelQuery), 1);
    QString query;
    for (const CountyServer::Request &r : f.county->requests()) {
        if (r.path.compare(kParcelQuery, Qt::CaseInsensitive) == 0)
            query = r.query;
    }
    // The four quotes inside the PIN are doubled and one pair is put around the whole: 12' becomes
    // '12'' and so on. The service thus sees a single string to compare with PIN_NUM, and no
    // parcel has such a PIN.
    QVERIFY2(query.contains("where=PIN_NUM = '12'' OR ''1''=''1'"), qPrintable(query));
    QTest::qWait(200);
    QVERIFY(!f.model()->selectedGraphic());
}

void tst_MapView::tappedParcelIsSearched()
{
    MapFixture f("ipad-2");
    QVERIFY(startTablet(f));
    MapView *view = f.tabletMap();
    view->optionsList_changeHandler(view->mapToolsArray(), 0);
    QCOMPARE(view->armedTool(), OptionsModel::selectProperty);
    const County::Parcel &parcel = f.county->county().parcels.at(20);
    const QPointF inside = parcel.ring.boundingRect().center();
    // The centre of a bounding box can fall outside an irregular parcel. This check makes sure the
    // tap below really hits the ring, so that a failure later is not the test's own doing.
    QVERIFY(parcel.ring.containsPoint(inside, Qt::OddEvenFill));
    emit view->map()->mapClicked(MapPoint(inside.x(), inside.y(), SpatialReference(2264)));
    // The search form runs the PIN search, marked as started from the map.
    QTRY_COMPARE(searchesFor(f, "PIN_NUM = '" + parcel.pin + "'"), 1);
    QVERIFY(f.model()->lastSearchClick());
    QCOMPARE(pinOf(f.model()->selectedGraphic()), parcel.pin);
    // A later query by PIN does not hand the PIN over again.
    view->executeQuery();
    QTest::qWait(200);
    QCOMPARE(searchesFor(f, parcel.pin), 1);
}

void tst_MapView::tapWithoutParcelClearsHighlight()
{
    MapFixture f("ipad-2");
    QVERIFY(startTablet(f));
    MapView *view = f.tabletMap();
    const County::Parcel &parcel = f.county->county().parcels.at(5);
    QVERIFY(selectByPin(f, view, parcel.pin));
    // The pointer is kept to show afterwards that the model still holds the same object: the empty
    // tap clears the drawn highlight, not the selection behind it.
    QObject *selected = f.model()->selectedGraphic();

    view->optionsList_changeHandler(view->mapToolsArray(), 0);
    // Far outside every parcel, inside the map's extent.
    emit view->map()->mapClicked(MapPoint(1995000, 638000, SpatialReference(2264)));
    QTRY_COMPARE(f.propGl()->count(), 0);
    QCOMPARE(f.model()->selectedGraphic(), selected);
    QCOMPARE(pinOf(selected), parcel.pin);
    // With no parcel found there is no PIN to hand over. The earlier selection was made by PIN and
    // started no search either, so the count is zero for the whole test.
    QCOMPARE(searchesFor(f, "PIN_NUM"), 0);
}

void tst_MapView::failedQueryChangesNothing()
{
    MapFixture f("ipad-2");
    QVERIFY(startTablet(f));
    MapView *view = f.tabletMap();
    const County::Parcel &parcel = f.county->county().parcels.at(7);
    QVERIFY(selectByPin(f, view, parcel.pin));
    const Extent shown = view->map()->extent();

    // Set after the first selection, which has to succeed, so that there is a parcel, a highlight
    // and an extent for the failing query to leave alone.
    f.county->setFault(kParcelQuery, {CountyServer::Fault::Status, 500});
    f.model()->setPin(f.county->county().parcels.at(8).pin);
    view->executeQuery();
    // One request from selectByPin() and one that fails. Reaching 2 only shows that the second was
    // received; the pause after it gives the app time to handle the error reply.
    QTRY_COMPARE(f.county->requestCount(kParcelQuery), 2);
    QTest::qWait(200);
    QCOMPARE(pinOf(f.model()->selectedGraphic()), parcel.pin);
    QCOMPARE(f.propGl()->count(), 1);
    QCOMPARE(view->map()->extent(), shown);
}

void tst_MapView::fitOrOutOneLevel_data()
{
    // The county's parcels are 200 feet deep: taller than the tablet's map shows at the level
    // nearest to them, while the phone's smaller map rounds to a level that holds them.
    QTest::addColumn<QString>("device");
    QTest::addColumn<bool>("fitted");
    QTest::newRow("tablet: out one level") << "ipad-2" << false;
    QTest::newRow("phone: fitted") << "iphone-8" << true;
}

void tst_MapView::fitOrOutOneLevel()
{
    QFETCH(QString, device);
    QFETCH(bool, fitted);
    MapFixture f(device);
    f.harness->start();
    QVERIFY(f.loadConfiguration());
    QVERIFY(f.waitForLayers(kCountyLayerCount));
    const bool phone = device == "iphone-8";
    MapView *view = phone ? f.pushMap() : f.tabletMap();
    Map *map = view->map();
    QTRY_VERIFY(map->isLoaded());
    // Filled with the map's own levels just to borrow nearestLodIndex(), so the expected level is
    // worked out from the same table that the map uses.
    TileInfo levels;
    levels.lods = map->lods();
    const QList<County::Parcel> &parcels = f.county->county().parcels;
    // Steps of seven visit parcels 0 to 77, so the county must have at least 78. No parcel comes
    // twice, so selectByPin() has to wait for a new reply each time.
    for (int i = 0; i < 12; ++i) {
        const County::Parcel &parcel = parcels.at(i * 7);
        QVERIFY(selectByPin(f, view, parcel.pin));
        // The level nearest to the parcel's extent, and whether the parcel fits there.
        const Extent e = extentOf(parcel);
        // The resolution needed is the larger of the two feet-per-pixel ratios, since both sides
        // must fit. The nearest level may still be too fine: if a 200-foot side on 500 pixels
        // needs 0.4 and the nearest level has 0.3, only 150 feet show, and the map must go out one
        // level.
        const int nearest =
            levels.nearestLodIndex(std::max(e.width() / map->width(), e.height() / map->height()));
        const double res = levels.lods.at(nearest).resolution;
        const bool fits = e.width() <= map->width() * res && e.height() <= map->height() * res;
        // Checks the premise of the data row. If the county, the levels or a device's map size
        // change so that a row no longer exercises its case, the test stops here.
        QCOMPARE(fits, fitted);
        // Levels are indexes into the table, ordered from coarse to fine, so one less shows more
        // ground.
        QCOMPARE(map->level(), fits ? nearest : nearest - 1);
        QVERIFY(holds(map->extent(), e));
    }
}

// ---- Activation ----

void tst_MapView::activationQueriesUnlessReturned()
{
    MapFixture f("iphone-8");
    f.harness->start();
    QVERIFY(f.loadConfiguration());
    QVERIFY(f.waitForLayers(kCountyLayerCount));
    ViewNavigator *vn = f.harness->app->vn();
    const County::Parcel &parcel = f.county->county().parcels.at(12);

    // Without a PIN nothing is queried.
    f.pushMap();
    QTest::qWait(100);
    QCOMPARE(f.county->requestCount(kParcelQuery), 0);

    // Activation reads the PIN from the model, so it has to be there before the screen is pushed.
    f.model()->setPin(parcel.pin);
    MapView *view = f.pushMap({{"from", "info"}});
    QTRY_COMPARE(pinOf(f.model()->selectedGraphic()), parcel.pin);
    QCOMPARE(f.county->requestCount(kParcelQuery), 1);

    // Covering the map and popping back activates the same MapView a second time. The count
    // staying at 1 shows that returning does not query again, which would also move the view away
    // from where the user left it.
    vn->pushView("SearchView");
    vn->popView();
    QCOMPARE(vn->activeView(), view);
    QTest::qWait(200);
    QCOMPARE(f.county->requestCount(kParcelQuery), 1);
}

void tst_MapView::pointCentresOnceThenParcel()
{
    MapFixture f("iphone-8");
    f.harness->start();
    QVERIFY(f.loadConfiguration());
    QVERIFY(f.waitForLayers(kCountyLayerCount));
    const County::Parcel &parcel = f.county->county().parcels.at(30);
    f.model()->setPin(parcel.pin);
    // GPS is left switched on beforehand, so the checks can show that opening the map with a PIN
    // clears the switch and asks for no position source at all.
    f.model()->setGpsOn(true);
    // Hold the parcel reply back, so that the centring is seen first.
    f.county->setFault(kParcelQuery, {CountyServer::Fault::None, 500, 300, 1});
    const MapPoint point(2100000, 750000, SpatialReference(2264));
    MapView *view = f.pushMap({{"from", "search"}, {"point", QVariant::fromValue(point)}});
    QTRY_VERIFY(view->map()->isLoaded());
    QVERIFY(!f.model()->gpsOn());
    QVERIFY(f.harness->platform.fakeGeolocation->sources.isEmpty());
    // The point is taken out once used, so a later activation cannot centre on it again, while
    // "from" stays because the back button still needs it.
    QVERIFY(!view->handOver().contains("point"));
    QCOMPARE(view->handOver().value("from").toString(), QString("search"));
    QCOMPARE(view->map()->level(), 10);
    QVERIFY(std::abs(view->map()->extent().center().x() - point.x()) < 1);
    QVERIFY(std::abs(view->map()->extent().center().y() - point.y()) < 1);

    // When the delayed reply comes, the parcel takes over from the point and the view moves to
    // hold it.
    QTRY_COMPARE(pinOf(f.model()->selectedGraphic()), parcel.pin);
    QVERIFY(holds(view->map()->extent(), extentOf(parcel)));
}

// ---- GPS ----

// Longitude/latitude of a state-plane point, by the county services' inverse projection.
static QPointF lonLatOf(const MapPoint &p)
{
    return StatePlane::toLonLat(p.toPointF());
}

static void deliver(MapFixture &f, const MapPoint &at, double accuracy = 10)
{
    // A device reports degrees, so the state-plane point is converted first. Accuracy is in
    // metres. The fix is handled before the call returns, which is why the checks after it do not
    // poll. It goes to the latest source, so GPS must have been switched on.
    const QPointF ll = lonLatOf(at);
    f.harness->platform.fakeGeolocation->latest()->deliver(ll.x(), ll.y(), accuracy);
}

static bool near(const MapPoint &a, const MapPoint &b, double feet = 0.01)
{
    // The difference is tested on each axis, not as a distance. The default hundredth of a foot
    // allows for rounding on the way through longitude and latitude and back.
    return std::abs(a.x() - b.x()) < feet && std::abs(a.y() - b.y()) < feet;
}

void tst_MapView::gpsFollowsFixes()
{
    MapFixture f("ipad-2");
    QVERIFY(startTablet(f));
    MapView *view = f.tabletMap();
    Map *map = view->map();
    OptionsModel *tools = view->mapToolsArray();
    view->optionsList_changeHandler(tools, rowOf(tools, OptionsModel::toggleGps));
    QVERIFY(f.model()->gpsOn());
    FakeGeolocationSource *source = f.harness->platform.fakeGeolocation->latest();
    QVERIFY(source && source->running);
    QCOMPARE(source->interval, 6000);

    // The first fix centres at level 10.
    const MapPoint first(2100000, 750000);
    deliver(f, first, 10);
    QVERIFY(near(f.marker()->geometry().toPoint(), first));
    QCOMPARE(map->level(), 10);
    QVERIFY(near(map->extent().center(), first, 1));
    const Polygon circle = f.circle()->geometry().toPolygon();
    QCOMPARE(circle.rings().size(), 1);
    const QList<QPointF> ring = circle.rings().first();
    // 22 corners and the first one repeated to close the ring.
    QCOMPARE(ring.size(), 23);
    QCOMPARE(ring.first(), ring.last());
    for (int k = 0; k < 22; ++k) {
        const QPointF d = ring.at(k) - first.toPointF();
        // The radius is the accuracy in feet: 10 metres times 3.2808399 is 32.808399.
        QVERIFY(std::abs(std::hypot(d.x(), d.y()) - 32.808399) < 1e-3);
        // Corner k lies at (k + 1) times 16.2 degrees. remainder() brings that into the half-turn
        // range of atan2(): k = 0 gives 16.2, k = 11 gives 194.4 and so -165.6. The last corner is
        // at 356.4, so the closing side spans 19.8 degrees.
        QVERIFY(std::abs(std::atan2(d.y(), d.x()) -
                         std::remainder((k + 1) * 16.2, 360.0) * std::numbers::pi / 180) < 1e-9);
    }

    // Later fixes keep the user's zoom and move the view only when the position leaves it.
    map->setLevel(12);
    // Taken after the zoom, and compared within 1e-6 below, so even a recentring by the 20 feet of
    // the next fix would show.
    const MapPoint centre = map->extent().center();
    const MapPoint nearby(first.x() + 20, first.y() - 20);
    deliver(f, nearby, 0);
    QVERIFY(near(f.marker()->geometry().toPoint(), nearby));
    QCOMPARE(map->level(), 12);
    QVERIFY(near(map->extent().center(), centre, 1e-6));
    // Accuracy 0: the circle collapses onto the position.
    for (const QPointF &p : f.circle()->geometry().toPolygon().rings().first())
        QVERIFY(near(MapPoint(p.x(), p.y()), nearby));

    // Far beyond what level 12 shows, so the view has to follow, but without going back to the
    // level 10 of the first fix.
    const MapPoint away(2180000, 800000);
    deliver(f, away);
    QCOMPARE(map->level(), 12);
    QVERIFY(near(map->extent().center(), away, 1));

    // Toggled off: the marker and the circle go, the source stops.
    view->optionsList_changeHandler(tools, rowOf(tools, OptionsModel::toggleGps));
    QVERIFY(!f.model()->gpsOn());
    QVERIFY(!source->running);
    QVERIFY(f.marker()->geometry().isNull() && f.circle()->geometry().isNull());
    // One source per screen, reused.
    view->optionsList_changeHandler(tools, rowOf(tools, OptionsModel::toggleGps));
    QCOMPARE(f.harness->platform.fakeGeolocation->sources.size(), 1);
    QVERIFY(source->running);
}

void tst_MapView::fixOutsideCountyStopsGps()
{
    MapFixture f("ipad-2");
    QVERIFY(startTablet(f));
    MapView *view = f.tabletMap();
    view->gpsButton_clickHandler();
    FakeGeolocationSource *source = f.harness->platform.fakeGeolocation->latest();
    // A fix inside the county comes first, so that there is a marker for the outside fix to clear.
    deliver(f, MapPoint(2100000, 750000));
    QVERIFY(!f.marker()->geometry().isNull());

    // Just outside the box's west edge.
    deliver(f, MapPoint(CountyGps::boxXMin - 5, 750000));
    QVERIFY(!source->running);
    QVERIFY(f.marker()->geometry().isNull());
    // The source stops but the switch stays on. That is what lets the next activation start GPS
    // again without the user touching the button.
    QVERIFY(f.model()->gpsOn());
    QList<MobileAlert *> alerts = view->findChildren<MobileAlert *>();
    QCOMPARE(alerts.size(), 1);
    QCOMPARE(alerts.first()->title(), QString("Outside County"));
    QCOMPARE(alerts.first()->message(), QString("You are located outside of Tarv County."));

    // The next activation with an empty PIN starts again; a further outside fix tells again.
    ViewNavigator *rightNav = f.harness->app->rightNav();
    rightNav->pushView("LayersView");
    rightNav->popView();
    QVERIFY(source->running);
    deliver(f, MapPoint(2100000, CountyGps::boxYMax + 100));
    // Alerts are children of the view and the first is still there, so two means one new one.
    QCOMPARE(view->findChildren<MobileAlert *>().size(), 2);
}

void tst_MapView::gpsStopsWhileCovered()
{
    MapFixture f("iphone-8");
    f.harness->start();
    ViewNavigator *vn = f.harness->app->vn();
    MapView *view = f.pushMap();
    view->gpsButton_clickHandler();
    FakeGeolocationSource *source = f.harness->platform.fakeGeolocation->latest();
    QVERIFY(source->running);

    // Covering the map stops the source but not the switch, so popping back with an empty PIN
    // resumes it.
    vn->pushView("SearchView");
    QVERIFY(!source->running);
    QVERIFY(f.model()->gpsOn());
    vn->popView();
    QVERIFY(source->running);

    // With a PIN, showing the map clears the switch and GPS stays off.
    vn->pushView("SearchView");
    // What matters is that the PIN is not empty when the map is shown again; it is therefore set
    // while the search screen still covers it.
    f.model()->setPin("0000000001");
    vn->popView();
    QVERIFY(!f.model()->gpsOn());
    QVERIFY(!source->running);
}

void tst_MapView::gpsPausesInBackground()
{
    MapFixture f("ipad-2");
    QVERIFY(startTablet(f));
    MapView *view = f.tabletMap();
    FakeAppLifecycle *lifecycle = f.harness->platform.fakeLifecycle;
    // This clock moves only by advance(), so the one-second limit can be tested to the
    // millisecond: still running at 999, stopped at 1000.
    FakeScheduler *clock = f.harness->platform.fakeScheduler;
    view->gpsButton_clickHandler();
    FakeGeolocationSource *source = f.harness->platform.fakeGeolocation->latest();

    lifecycle->setActive(false);
    clock->advance(999);
    QVERIFY(source->running);
    clock->advance(1);
    QVERIFY(!source->running);
    lifecycle->setActive(true);
    QVERIFY(source->running);

    // The stage height changed within the second: not the background, GPS keeps running.
    lifecycle->setActive(false);
    f.harness->rotate();
    clock->advance(1000);
    QVERIFY(source->running);
    lifecycle->setActive(true);

    // Back within the second: the pending check is dropped.
    lifecycle->setActive(false);
    clock->advance(500);
    lifecycle->setActive(true);
    // Together with the 500 before, this passes the moment at which the first check was due, so a
    // check that had not been dropped would have stopped the source.
    clock->advance(1000);
    QVERIFY(source->running);

    // Switched off by the user while in the background: invoking the app leaves it off.
    lifecycle->setActive(false);
    clock->advance(1000);
    // The switch was still on during the pause, so this click turns it off, and becoming active
    // must follow the switch and not the state before the pause.
    view->gpsButton_clickHandler();
    lifecycle->setActive(true);
    QVERIFY(!source->running);
}

void tst_MapView::noGeolocation()
{
    MapFixture f("iphone-8");
    // Set before the app starts. The button still flips the switch both ways, but no source is
    // created.
    f.harness->platform.fakeGeolocation->supported = false;
    f.harness->start();
    MapView *view = f.pushMap();
    view->gpsButton_clickHandler();
    QVERIFY(f.model()->gpsOn());
    view->gpsButton_clickHandler();
    QVERIFY(!f.model()->gpsOn());
    QVERIFY(f.harness->platform.fakeGeolocation->sources.isEmpty());
}

void tst_MapView::refusedGeolocationClearsTheMarker()
{
    MapFixture f("ipad-2");
    QVERIFY(startTablet(f));
    MapView *view = f.tabletMap();
    // A position still drawn (the graphics are shared by every map screen of the run).
    const MapPoint at(2100000, 750000);
    // Drawn by hand, without a fix. A point will do for the circle too, since the test looks only
    // at whether the geometry is null afterwards.
    f.marker()->setGeometry(Geometry(at));
    f.circle()->setGeometry(Geometry(at));
    f.harness->platform.fakeGeolocation->refused = true;
    view->gpsButton_clickHandler();
    QVERIFY(f.marker()->geometry().isNull());
    QVERIFY(f.circle()->geometry().isNull());
    // It still asks: the user may allow it later.
    QVERIFY(f.harness->platform.fakeGeolocation->latest()->running);
}

// ---- Snapshots ----

void tst_MapView::splashGoesWhenTheMapShowsItsTiles()
{
    MapFixture f("nexus-7");
    f.harness->app->start();
    // One frame is run by hand and the fake clock stays still, so the splash is up here and its
    // timer cannot be what hides it later.
    f.harness->platform.fakeScheduler->runFrame();
    QVERIFY(f.harness->app->splash()->isVisible());
    QVERIFY(f.loadConfiguration());
    // No fake time passes: the map's first tiles take the splash away, not its timer.
    QTRY_VERIFY_WITH_TIMEOUT(!f.harness->app->splash()->isVisible(), 10000);
    Map *map = f.tabletMap()->map();
    const auto *base = qobject_cast<TiledMapServiceLayer *>(map->layers()->layers().first());
    QVERIFY(base);
    // The tile under the centre of the view, at the current level of the bottom layer, must be in
    // the cache: the splash went because there was a picture to show.
    QVERIFY(
        !base->cachedTile(base->tileInfo().tileAt(map->level(), map->extent().center())).isNull());
}

void tst_MapView::snapshots_data()
{
    QTest::addColumn<QString>("device");
    QTest::newRow("tablet") << "ipad-2";
    QTest::newRow("1.5x tablet") << "nexus-7";
    QTest::newRow("phone") << "iphone-8";
}

void tst_MapView::snapshots()
{
    QFETCH(QString, device);
    MapFixture f(device);
    f.harness->start();
    QVERIFY(f.loadConfiguration());
    QVERIFY(f.waitForLayers(kCountyLayerCount));
    const bool phone = device == "iphone-8";
    MapView *view = phone ? f.pushMap() : f.tabletMap();
    QTRY_VERIFY(view->map()->isLoaded());
    const QString name = "mapscreen-" + device;
    // The whole county first, as the map opens.
    QTest::qWait(400);
    QTRY_VERIFY_WITH_TIMEOUT(!view->map()->isUpdating(), 10000);
    // Runs out the splash timer on the fake clock, so that the splash cannot cover the snapshot.
    f.harness->platform.fakeScheduler->advance(TalvoMobile::kSplashMs);
    f.harness->snapshot(name + "-county");

    const County::Parcel &parcel = f.county->county().parcels.at(40);
    // A position inside the parcel with an accuracy circle about its size, then the parcel
    // selected by its PIN.
    view->gpsButton_clickHandler();
    const MapPoint c = centreOf(parcel);
    // The longer side in feet, turned into metres and cut to a third. A 200-foot side gives about
    // 20.3 metres, a circle some 133 feet across. The position is a fifth of the width east of the
    // centre, so still within the parcel's bounds.
    const double metres = std::max(parcel.bounds.width(), parcel.bounds.height()) / 3.2808399 / 3;
    deliver(f, MapPoint(c.x() + parcel.bounds.width() / 5, c.y()), metres);
    QVERIFY(!f.circle()->geometry().isNull());
    f.model()->setPin(parcel.pin);
    view->executeQuery();
    QTRY_COMPARE(pinOf(f.model()->selectedGraphic()), parcel.pin);
    // The export images follow once the view has settled.
    QTest::qWait(400);
    QTRY_VERIFY_WITH_TIMEOUT(!view->map()->isUpdating(), 10000);
    f.harness->snapshot(name);
    if (phone) {
        // The item is chosen before the callout opens, because the handler closes it. The snapshot
        // then shows the list with its first tool on.
        view->optionsList_changeHandler(view->optionsArray(), 0);
        view->optionsCallout()->open();
        f.harness->snapshot(name + "-options");
        view->optionsCallout()->close();
    } else {
        view->optionsList_changeHandler(view->mapToolsArray(), 0);
        view->mapToolsCallout()->open();
        f.harness->snapshot(name + "-tools");
        view->mapToolsCallout()->close();
    }
}

QTEST_MAIN(tst_MapView)
#include "tst_mapView.moc"
