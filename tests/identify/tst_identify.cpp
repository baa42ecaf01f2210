/*
 * Drives the running app against a fake county server and checks what a tap on the map asks for
 * and shows. The whole-app tests build a MapFixture, let readyMap load the map, zoom to one parcel
 * and arm identify, then set layer visibility or server faults and emit mapClicked. The answers
 * gather in the Model's idResults, read back through resultNames and resultPin, and are shown by
 * an IdentifyContent panel, which sits in the info window on the tablet and in IdentifyView on the
 * phone. The paging and rows tests use that panel's code without any app.
 */
#include "MapFixture.h"

#include "DynamicMapServiceLayer.h"
#include "IdentifyContent.h"
#include "IdentifyView.h"
#include "InfoWindow.h"
#include "MapCatalog.h"
#include "ObservableList.h"
#include "ViewNavigator.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrlQuery>

// Identify in the whole app against the county services: the requests of a tap, the counting
// of their answers, the tablet's info window and the phone's screen, and the panel's paging
// and rows.
class tst_Identify : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test drops the pattern when a test function ends, so it is set again before each test and
    // each data row. From here on any warning, a QML one included, fails the test.
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }

    void tapAsksEachVisibleDynamicLayer();
    void noQualifyingLayerDoesNothing();
    void failedLayerCountsAsAnswer();
    void lateAnswersOfAnEarlierTapAreIgnored();
    void panelShowsDetailsOfTheShownResultOnly();
    void countyNullTextsAndEmptyValues_data();
    void countyNullTextsAndEmptyValues();
    void phonePushesIdentifyView();

    void paging_data();
    void paging();
    void rows_data();
    void rows();

    void snapshots_data();
    void snapshots();
};

// These paths serve both as fault keys and as the text compared with a request's path, so their
// letter case has to match what the app sends.
static const QString kParcelsIdentify =
    QStringLiteral("/ArcGIS/rest/services/Parcels/MapServer/Identify");
static const QString kServicesIdentify =
    QStringLiteral("/ArcGIS/rest/services/Services/MapServer/Identify");

// The same point is used to tap and to check the geometry sent, so both sides of the comparison
// come from one calculation. 2264 is also the reference the requests must name in "sr".
static MapPoint centreOf(const County::Parcel &parcel)
{
    return MapPoint(parcel.bounds.center().x(), parcel.bounds.center().y(), SpatialReference(2264));
}

// Gives null when the id is unknown or the layer is of another class. The tests use the result
// unchecked, which holds because readyMap has already found these three ids as dynamic layers.
static DynamicMapServiceLayer *dynamicLayer(MapFixture &f, const QString &id)
{
    return qobject_cast<DynamicMapServiceLayer *>(f.model()->map()->layers()->layerById(id));
}

// The map built and loaded, its dynamic layers loaded, zoomed to the parcel, identify armed.
static MapView *readyMap(MapFixture &f, const County::Parcel &parcel)
{
    // The order matters: the configuration names the layers, the layers have to exist before a map
    // view can be used, and the map has to be loaded before its extent is set.
    f.harness->start();
    if (!f.loadConfiguration() || !f.waitForLayers(kCountyLayerCount))
        return nullptr;
    // The phone shows the map only once its view is pushed, while the tablet already has one to
    // fetch.
    MapView *view = f.model()->appState().contains("PHONE") ? f.pushMap() : f.tabletMap();
    if (!view || !QTest::qWaitFor([view] { return view->map()->isLoaded(); }, 10000))
        return nullptr;
    // Waiting for each dynamic layer keeps a test from tapping while a layer is still loading. A
    // missing layer or a timeout gives null, which the callers turn into a failure with
    // QVERIFY(view).
    for (const QString &id : {"services", "parcels", "labels"}) {
        auto *layer = qobject_cast<DynamicMapServiceLayer *>(view->map()->layers()->layerById(id));
        if (!layer || !QTest::qWaitFor([layer] { return layer->isLoaded(); }, 10000))
            return nullptr;
    }
    // QRectF counts y downwards, so its top() is the smaller y and goes in as the lower edge of
    // the extent, with bottom() as the upper one.
    view->map()->setExtent(Extent(parcel.bounds.left(), parcel.bounds.top(), parcel.bounds.right(),
                                  parcel.bounds.bottom(), SpatialReference(2264)));
    // Tests emit mapClicked themselves, so the tool has to be armed before readyMap returns.
    view->identifyButton_clickHandler();
    return view;
}

// Collects the identify requests since the server started, not just those of the last tap. Counts
// are exact only because every test has a fixture of its own.
static QList<CountyServer::Request> identifyRequests(const MapFixture &f)
{
    QList<CountyServer::Request> out;
    for (const CountyServer::Request &r : f.county->requests())
        if (r.path.endsWith(QLatin1String("/Identify"), Qt::CaseInsensitive))
            out.append(r);
    return out;
}

// No report yet and an empty report both give an empty list here, so a test that must tell them
// apart looks at idResults itself. The names keep the order of the results.
static QStringList resultNames()
{
    QStringList names;
    if (ObservableList *results = Model::getInstance()->idResults())
        for (const QVariant &r : results->items())
            names.append(r.toMap().value("name").toString());
    return names;
}

// Walks down from result to feature to attributes. A missing step yields an empty map and finally
// an empty string, so a result without a PIN fails the comparison instead of crashing. There must
// be a report already.
static QString resultPin(int i)
{
    return Model::getInstance()
        ->idResults()
        ->get(i)
        .toMap()
        .value("feature")
        .toMap()
        .value("attributes")
        .toMap()
        .value("PIN")
        .toString();
}

// Follows one tap from the requests through the merged results to the info window. Two layers of
// different services are left visible, so the test also shows that their answers end up in one
// list.
void tst_Identify::tapAsksEachVisibleDynamicLayer()
{
    MapFixture f("ipad-2");
    const County::Parcel &parcel = f.county->county().parcels.at(12);
    MapView *view = readyMap(f, parcel);
    QVERIFY(view);
    QCOMPARE(view->armedTool(), OptionsModel::identify);
    // Public Services is hidden in the configuration; shown, it is asked with its sub-layers.
    dynamicLayer(f, "services")->setVisible(true);
    // Hidden layers are not asked, which leaves exactly two requests to compare.
    dynamicLayer(f, "labels")->setVisible(false);

    emit view->map()->mapClicked(centreOf(parcel));
    // idResults stays null until the answers are counted, so once it is set both requests have
    // reached the server and can be read.
    QTRY_VERIFY(f.model()->idResults());

    const QList<CountyServer::Request> sent = identifyRequests(f);
    // The two go out on connections of their own, so they may reach the server in either order.
    QStringList paths;
    for (const CountyServer::Request &r : sent)
        paths.append(r.path);
    paths.sort();
    QCOMPARE(paths, QStringList({kParcelsIdentify, kServicesIdentify}));
    // The request carries the extent as text, so its edges are compared within 0.01 map units
    // rather than exactly.
    const Extent shown = view->map()->extent();
    for (const CountyServer::Request &r : sent) {
        const QUrlQuery q(r.query);
        QCOMPARE(q.queryItemValue("sr"), QString("2264"));
        QCOMPARE(q.queryItemValue("tolerance"), QString("5"));
        QCOMPARE(q.queryItemValue("returnGeometry"), QString("false"));
        // Width and height are rounded to whole pixels, followed by 96 as the dpi part of the REST
        // parameter.
        QCOMPARE(q.queryItemValue("imageDisplay"), QString("%1,%2,96")
                                                       .arg(qRound(view->map()->width()))
                                                       .arg(qRound(view->map()->height())));
        const QStringList bbox = q.queryItemValue("mapExtent").split(',');
        QCOMPARE(bbox.size(), 4);
        QVERIFY(qAbs(bbox[0].toDouble() - shown.xmin()) < 0.01);
        QVERIFY(qAbs(bbox[3].toDouble() - shown.ymax()) < 0.01);
        // The geometry is JSON that was percent-encoded for the URL. Without full decoding its
        // quotes and braces could stay encoded and the parse would give an empty object, whose x
        // and y read as 0.
        const QJsonObject point =
            QJsonDocument::fromJson(q.queryItemValue("geometry", QUrl::FullyDecoded).toUtf8())
                .object();
        QCOMPARE(point.value("x").toDouble(), centreOf(parcel).x());
        QCOMPARE(point.value("y").toDouble(), centreOf(parcel).y());
    }
    // The services map has a configured sub-layer list, [1, 4], which is added to the word
    // "visible". The parcels map has none, so the word stands alone and the service decides.
    for (const CountyServer::Request &r : sent)
        QCOMPARE(QUrlQuery(r.query).queryItemValue("layers"),
                 QString(r.path == kServicesIdentify ? "visible:1,4" : "visible"));

    // In reply order: the school and fire district of the services map, the parcel.
    const QStringList names = resultNames();
    QVERIFY2(names.contains("Parcels") && names.contains("Elementary Schools") &&
                 names.contains("Fire Districts"),
             qPrintable(names.join(", ")));
    // The position is looked up by name, since either service may answer first. The check above
    // makes sure indexOf does not give -1.
    const QVariantMap parcelResult =
        f.model()->idResults()->get(int(names.indexOf("Parcels"))).toMap();
    QCOMPARE(parcelResult.value("url").toString(),
             f.county->baseUrl().toString() + "/ArcGIS/rest/services/Parcels/MapServer");
    QCOMPARE(parcelResult.value("id").toInt(), 0);
    QCOMPARE(parcelResult.value("display").toString(), QString("PIN"));
    QCOMPARE(resultPin(int(names.indexOf("Parcels"))), parcel.pin);

    // The info window at the tapped point: dark, white text, the panel at result 0, and the
    // label from the first result's layer details.
    InfoWindow *window = view->map()->infoWindow();
    QVERIFY(window->isShown());
    QCOMPARE(window->anchor().x(), centreOf(parcel).x());
    QCOMPARE(window->backgroundColor(), QColor(Qt::black));
    QCOMPARE(window->backgroundAlpha(), 0.7);
    QCOMPARE(window->labelColor(), QColor(Qt::white));
    QCOMPARE(window->contentMaxHeight(), 250.0);
    QCOMPARE(window->contentMinWidth(), 300.0);
    IdentifyContent *panel = view->identifyContent();
    QVERIFY(panel);
    QCOMPARE(window->content(), panel);
    QCOMPARE(panel->index(), 0);
    QCOMPARE(panel->count(), names.size());
    // The label needs the layer details, a further request sent after the results are in, so it is
    // waited for while the checks above hold at once.
    QTRY_COMPARE(window->label(), names.first());
}

// With every dynamic layer hidden a tap must leave no trace: no request, no report and no window.
void tst_Identify::noQualifyingLayerDoesNothing()
{
    MapFixture f("ipad-2");
    const County::Parcel &parcel = f.county->county().parcels.at(12);
    MapView *view = readyMap(f, parcel);
    QVERIFY(view);
    for (const QString &id : {"services", "parcels", "labels"})
        dynamicLayer(f, id)->setVisible(false);
    emit view->map()->mapClicked(centreOf(parcel));
    // There is no event to wait for when nothing should happen, so a fixed pause gives a wrong
    // request time to arrive.
    QTest::qWait(200);
    QCOMPARE(identifyRequests(f).size(), 0);
    // Null rather than an empty list: an empty list is what a tap gives whose requests all failed,
    // as failedLayerCountsAsAnswer shows.
    QVERIFY(!f.model()->idResults());
    QVERIFY(!view->map()->infoWindow()->isShown());
}

// Checks that a failure is counted like an answer. If it were not, the count would never be
// complete and the results of the other layers would never be reported.
void tst_Identify::failedLayerCountsAsAnswer()
{
    MapFixture f("ipad-2");
    const County::Parcel &parcel = f.county->county().parcels.at(30);
    MapView *view = readyMap(f, parcel);
    QVERIFY(view);
    dynamicLayer(f, "services")->setVisible(true);
    // The services map answers late and the parcels fail: the report waits for both.
    f.county->setFault(kServicesIdentify, {CountyServer::Fault::None, 500, 300, 1});
    f.county->setFault(kParcelsIdentify, {CountyServer::Fault::Status, 500, 0, 1});
    emit view->map()->mapClicked(centreOf(parcel));
    // At 150 ms the parcels have failed but the services answer, held back 300 ms, is still out. A
    // report at this point would mean the failure had ended the wait early.
    QTest::qWait(150);
    QVERIFY(!f.model()->idResults());
    QTRY_VERIFY(f.model()->idResults());
    const QStringList names = resultNames();
    QVERIFY(!names.isEmpty());
    // The failed layer adds no result, while the late one is still in the list.
    QVERIFY(!names.contains("Parcels"));
    QVERIFY(names.contains("Fire Districts"));
    QVERIFY(view->map()->infoWindow()->isShown());

    // Every request failing: an empty list and nothing new shown.
    view->map()->infoWindow()->hide();
    // Labels is on the list because this test, unlike some others, leaves that layer visible and
    // so it is asked as well.
    for (const QString &service : {"Services", "Parcels", "Labels"})
        f.county->setFault("/ArcGIS/rest/services/" + service + "/MapServer/Identify",
                           {CountyServer::Fault::Status, 503, 0, 1});
    emit view->map()->mapClicked(centreOf(parcel));
    // The first report was not empty, so a count of 0 can only come from the second tap.
    QTRY_COMPARE(f.model()->idResults()->count(), 0);
    QVERIFY(!view->map()->infoWindow()->isShown());
}

// Two taps in quick succession, with the first answered last. The report has to belong to the
// second tap whatever the order of arrival.
void tst_Identify::lateAnswersOfAnEarlierTapAreIgnored()
{
    MapFixture f("ipad-2");
    const County::Parcel &first = f.county->county().parcels.at(20);
    const County::Parcel &second = f.county->county().parcels.at(21);
    MapView *view = readyMap(f, first);
    QVERIFY(view);
    // With labels hidden here and services hidden by the configuration, each tap sends one
    // request, to the parcels. That makes the counts below exact.
    dynamicLayer(f, "labels")->setVisible(false);
    // Only the first tap's request is slow.
    f.county->setFault(kParcelsIdentify, {CountyServer::Fault::None, 500, 400, 1});
    emit view->map()->mapClicked(centreOf(first));
    // The fault covers one request. The pause lets the first tap's request reach the server and
    // use it up, so the second one is answered without delay.
    QTest::qWait(50);
    emit view->map()->mapClicked(centreOf(second));
    QTRY_VERIFY(f.model()->idResults());
    QCOMPARE(f.model()->idResults()->count(), 1);
    QCOMPARE(resultPin(0), second.pin);
    // Keeping the pointer lets the test notice a new list object as well as a changed one.
    ObservableList *reported = f.model()->idResults();
    // The first tap's answer arrives afterwards and changes nothing.
    QTRY_COMPARE(identifyRequests(f).size(), 2);
    // The late answer is due about 400 ms after the first tap, so 600 ms more is enough for it to
    // arrive and do harm if it were not ignored.
    QTest::qWait(600);
    QCOMPARE(f.model()->idResults(), reported);
    QCOMPARE(reported->count(), 1);
    QCOMPARE(resultPin(0), second.pin);
}

// Each step of the panel asks for the details of the result then shown. The test steps on before
// an answer is in, and the late one must change neither the label nor the rows.
void tst_Identify::panelShowsDetailsOfTheShownResultOnly()
{
    MapFixture f("ipad-2");
    const County::Parcel &parcel = f.county->county().parcels.at(40);
    MapView *view = readyMap(f, parcel);
    QVERIFY(view);
    dynamicLayer(f, "services")->setVisible(true);
    emit view->map()->mapClicked(centreOf(parcel));
    QTRY_VERIFY(view->identifyContent());
    IdentifyContent *panel = view->identifyContent();
    InfoWindow *window = view->map()->infoWindow();
    const QStringList names = resultNames();
    // Results 0, 1 and 2 are all used below.
    QVERIFY(names.size() >= 3);
    QTRY_COMPARE(window->label(), names[0]);

    // The details of result 1 come late; by then result 2 is shown, and only its details count.
    const int id1 = f.model()->idResults()->get(1).toMap().value("id").toInt();
    f.county->setFault(QString("/ArcGIS/rest/services/Services/MapServer/%1").arg(id1),
                       {CountyServer::Fault::None, 500, 400, 1});
    panel->nextButton_clickHandler();
    // Read without waiting: paging empties the rows at once, so the fields of the previous result
    // are never shown under the next one.
    QCOMPARE(panel->rows()->count(), 0);
    panel->nextButton_clickHandler();
    QCOMPARE(panel->index(), 2);
    QTRY_COMPARE(window->label(), names[2]);
    const int rows = panel->rows()->count();
    QVERIFY(rows > 0);
    // Longer than the 400 ms delay, so the details of result 1 have come in by the time label and
    // rows are compared again.
    QTest::qWait(600);
    QCOMPARE(window->label(), names[2]);
    QCOMPARE(panel->rows()->count(), rows);

    // A parcel result lists its fields by alias, the shape left out.
    const int parcelAt = int(names.indexOf("Parcels"));
    // Next wraps round at the end, so the parcel is reached from any index, also when it lies
    // before the current one.
    while (panel->index() != parcelAt)
        panel->nextButton_clickHandler();
    QTRY_VERIFY(panel->rows()->count() > 0);
    QStringList fields;
    for (const QVariant &row : panel->rows()->items())
        fields.append(row.toMap().value("field").toString());
    QCOMPARE(fields, QStringList({"OBJECTID", "PIN", "Site Address", "Street Number", "Street Name",
                                  "Acres", "City"}));
    // Row 1 is PIN in the list just compared.
    QCOMPARE(panel->rows()->get(1).toMap().value("value").toString(), parcel.pin);

    // A failed details request leaves the rows empty.
    f.county->setFault("/ArcGIS/rest/services/Parcels/MapServer/0",
                       {CountyServer::Fault::Status, 500, 0, 1});
    panel->nextButton_clickHandler();
    panel->prevButton_clickHandler();
    QTest::qWait(300);
    QCOMPARE(panel->rows()->count(), 0);
}

void tst_Identify::countyNullTextsAndEmptyValues_data()
{
    QTest::addColumn<int>("district"); // trash districts: five columns across the county
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("route");
    // The text "null" in lower case is a value like any other and stays in the list.
    QTest::newRow("route written as the text null")
        << 2 << QStringList{"OBJECTID", "Collection Day", "Route", "Recycling Week"} << "null";
    // An empty value loses its whole row, so Recycling Week is missing from the expected fields.
    QTest::newRow("empty recycling week")
        << 4 << QStringList{"OBJECTID", "Collection Day", "Route"} << "R14";
}

// Taps inside one trash district and compares the listed fields with what the district's record
// holds.
void tst_Identify::countyNullTextsAndEmptyValues()
{
    QFETCH(int, district);
    QFETCH(QStringList, fields);
    QFETCH(QString, route);
    MapFixture f("ipad-2");
    const County::Parcel &parcel = f.county->county().parcels.at(12);
    MapView *view = readyMap(f, parcel);
    QVERIFY(view);
    // Only the trash collection districts are asked.
    dynamicLayer(f, "parcels")->setVisible(false);
    dynamicLayer(f, "labels")->setVisible(false);
    DynamicMapServiceLayer *services = dynamicLayer(f, "services");
    services->setVisible(true);
    // Replaces the configured list, so the tap finds only this sub-layer and result 0 is the
    // district.
    services->setVisibleLayers({5});
    const QRectF county = County::MapExtent;
    // The middle of the district's column: district 2 gives 2.5 / 5, half of the county's width,
    // and district 4 gives 4.5 / 5, nine tenths of it. Staying in the middle avoids a border where
    // two districts would match.
    const MapPoint inside(county.left() + (district + 0.5) * county.width() / 5,
                          county.center().y(), SpatialReference(2264));
    // readyMap zoomed to a parcel that may be far away, so the map is moved first to bring the
    // tapped point into the extent the request sends.
    view->map()->centerAt(inside);
    emit view->map()->mapClicked(inside);
    QTRY_VERIFY(view->identifyContent());
    IdentifyContent *panel = view->identifyContent();
    QTRY_VERIFY(panel->rows()->count() > 0);
    QCOMPARE(view->map()->infoWindow()->label(), QString("Trash Collection"));
    QStringList listed;
    QString routeValue;
    for (const QVariant &row : panel->rows()->items()) {
        listed.append(row.toMap().value("field").toString());
        if (listed.last() == "Route")
            routeValue = row.toMap().value("value").toString();
    }
    QCOMPARE(listed, fields);
    QCOMPARE(routeValue, route);
}

// The phone shows the same results on a screen of its own instead of the info window, and going
// back returns to the same map view rather than a new one.
void tst_Identify::phonePushesIdentifyView()
{
    MapFixture f("nexus-5");
    const County::Parcel &parcel = f.county->county().parcels.at(12);
    MapView *view = readyMap(f, parcel);
    QVERIFY(view);
    ViewNavigator *vn = f.harness->app->vn();
    emit view->map()->mapClicked(centreOf(parcel));
    QTRY_COMPARE(vn->activeView()->className(), QString("IdentifyView"));
    auto *screen = qobject_cast<IdentifyView *>(vn->activeView());
    QCOMPARE(screen->panel()->count(), f.model()->idResults()->count());
    QCOMPARE(screen->panel()->index(), 0);
    // Rows need the details request, so they come after the screen is already active.
    QTRY_VERIFY(screen->panel()->rows()->count() > 0);
    QVERIFY(!view->map()->infoWindow()->isShown());
    screen->back_clickHandler();
    QCOMPARE(vn->activeView(), view);
}

// ---- The panel on its own ----

void tst_Identify::paging_data()
{
    // Every row starts at index 0 and lists the index after each press. With three results "pp"
    // goes from 0 to 2 and then 1, and "nnnn" goes 1, 2, 0, 1.
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("presses"); // p: previous, n: next
    QTest::addColumn<QList<int>>("indexes");
    QTest::newRow("one result stays") << 1 << "pnn" << QList<int>{0, 0, 0};
    QTest::newRow("previous from the first wraps") << 3 << "pp" << QList<int>{2, 1};
    QTest::newRow("next from the last wraps") << 3 << "nnnn" << QList<int>{1, 2, 0, 1};
}

// Runs without app or server: start gets null and plain maps holding a name and an id, which is
// enough for the index to move.
void tst_Identify::paging()
{
    QFETCH(int, count);
    QFETCH(QString, presses);
    QFETCH(QList<int>, indexes);
    QVariantList results;
    for (int i = 0; i < count; ++i)
        results.append(QVariantMap{{"name", QString::number(i)}, {"id", i}});
    IdentifyContent panel;
    panel.start(nullptr, results);
    QCOMPARE(panel.index(), 0);
    QList<int> seen;
    for (QChar press : presses) {
        // Anything other than p counts as next.
        press == 'p' ? panel.prevButton_clickHandler() : panel.nextButton_clickHandler();
        seen.append(panel.index());
    }
    QCOMPARE(seen, indexes);
}

void tst_Identify::rows_data()
{
    // The attributes are a QVariantMap, sorted by key, so Acres comes before Week in it. The last
    // row expects Week first, which shows that the order is not taken from the map.
    QTest::addColumn<QVariantMap>("attributes");
    QTest::addColumn<QStringList>("listed"); // "alias=value"
    const QVariantMap all{{"Name", "Oak"}, {"Shape", "Polygon"}, {"SHAPE", "Polygon"}};
    QTest::newRow("shape in any letter case is left out") << all << QStringList{"Name=Oak"};
    // The comparison with "Null" heeds letter case: that spelling is dropped and "null" is kept.
    QTest::newRow("empty and Null left out, null listed")
        << QVariantMap{{"Name", ""}, {"Route", "Null"}, {"Week", "null"}}
        << QStringList{"Week=null"};
    QTest::newRow("absent attribute left out, numbers as text")
        << QVariantMap{{"Acres", 1.5}, {"Week", "A"}} << QStringList{"Week=A", "Acres=1.5"};
}

// Calls rowsFor directly, since it needs no panel. Names and aliases differ in case here, so a
// lookup by name instead of alias would find nothing for NAME, ROUTE, WEEK or ACRES.
void tst_Identify::rows()
{
    QFETCH(QVariantMap, attributes);
    QFETCH(QStringList, listed);
    // Attributes are keyed by alias; the fields' order decides the rows' order.
    const QList<Field> fields{
        {"NAME", "esriFieldTypeString", "Name"},     {"ROUTE", "esriFieldTypeString", "Route"},
        {"WEEK", "esriFieldTypeString", "Week"},     {"Shape", "esriFieldTypeGeometry", "Shape"},
        {"shape", "esriFieldTypeGeometry", "SHAPE"}, {"ACRES", "esriFieldTypeDouble", "Acres"}};
    QStringList got;
    for (const QVariant &row : IdentifyContent::rowsFor(fields, attributes))
        got.append(row.toMap().value("field").toString() + "=" +
                   row.toMap().value("value").toString());
    QCOMPARE(got, listed);
}

// ---- Snapshots ----

void tst_Identify::snapshots_data()
{
    QTest::addColumn<QString>("device");
    QTest::newRow("tablet") << "ipad-2";
    QTest::newRow("phone") << "iphone-8";
}

// Takes a picture of the identify result on both devices, with the two branches waiting for the
// panel where each device puts it.
void tst_Identify::snapshots()
{
    QFETCH(QString, device);
    MapFixture f(device);
    const County::Parcel &parcel = f.county->county().parcels.at(40);
    MapView *view = readyMap(f, parcel);
    QVERIFY(view);
    dynamicLayer(f, "services")->setVisible(true);
    QTest::qWait(400);
    QTRY_VERIFY_WITH_TIMEOUT(!view->map()->isUpdating(), 10000);
    // The scheduler is a fake one whose time moves only when told to, so the splash time is passed
    // by hand before the picture.
    f.harness->platform.fakeScheduler->advance(TalvoMobile::kSplashMs);
    emit view->map()->mapClicked(centreOf(parcel));
    if (device == "ipad-2") {
        QTRY_VERIFY(view->identifyContent());
        // Rows present mean the details are in, so the picture shows a filled panel.
        QTRY_VERIFY(view->identifyContent()->rows()->count() > 0);
    } else {
        QTRY_COMPARE(f.harness->app->vn()->activeView()->className(), QString("IdentifyView"));
        auto *screen = qobject_cast<IdentifyView *>(f.harness->app->vn()->activeView());
        QTRY_VERIFY(screen->panel()->rows()->count() > 0);
    }
    f.harness->snapshot("identify-" + device);
}

// The test class is declared in this source file, so its generated moc code has to be included at
// the end for the Q_OBJECT parts to link.
QTEST_MAIN(tst_Identify)
#include "tst_identify.moc"
