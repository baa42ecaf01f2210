// The street-imagery tool of the map screen against the county services, with the fake native
// web view: a tap on a street opens the viewer page, a tap in a field says there is no
// panorama, and the tool stays disarmed while its lookup runs.
#include "AppHarness.h"
#include "CountyServer.h"
#include "Map.h"
#include "MapView.h"
#include "MobileAlert.h"
#include "Model.h"
#include "PdfView.h"
#include "StatePlane.h"
#include "ViewNavigator.h"
#include "WebView.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtTest>

namespace {

// Path of the panorama lookup. The tests use it to find that request in the county's log, to count
// it and to attach faults to it.
const QString kLookup = QStringLiteral("/cbk");
const QString kProject =
    QStringLiteral("/arcgis/rest/services/Utilities/Geometry/GeometryServer/project");
// Counted before and after leaving the viewer, to show that the map does not ask for the parcel
// again when it comes back.
const QString kParcelQuery = QStringLiteral("/ArcGIS/rest/services/Parcels/MapServer/0/query");
// Upper limit of a wait, not its length: the waits poll and end as soon as their condition holds.
constexpr int kWaitMs = 10000;

// Far from every street of the generated county: its south-west corner.
const MapPoint kField(2002000, 645000);

// One running app against one county server, with helpers that hide the difference between phone
// and tablet. A device with a navigator at app->vn() counts as a phone here; without one, the
// screens lie in a left and a right pane.
struct Fixture
{
    explicit Fixture(const QString &device)
        : county(std::make_unique<CountyServer>(CountyServer::Options{.parcels = 400}))
    {
        // The server listens before its address is read for the settings, so the app starts
        // against a county that can answer.
        county->listen();
        harness = std::make_unique<AppHarness>(AppHarness::device(device),
                                               Settings::forBase(county->baseUrl()));
        harness->start();
        // On a phone the map is a screen to be pushed; on a tablet it is already there and the
        // model hands it out. The pointer is null if the model's map is not a MapView.
        if (harness->app->vn())
            map = harness->app->vn()->pushView<MapView>();
        else
            map = qobject_cast<MapView *>(Model::getInstance()->mapView());
    }
    ~Fixture()
    {
        // The app goes first, while the server it talks to still exists. The map belongs to the
        // app's screens, so it must not be used after this.
        harness.reset();
        county.reset();
    }

    OptionsModel *tools() const
    {
        // The same tool labels are in different lists: the options of the phone's map, the map
        // tools of the tablet's.
        return harness->app->vn() ? map->optionsArray() : map->mapToolsArray();
    }
    void choose(const QString &label)
    {
        // Goes through the same handler a tap on the list would, once, for the first row with that
        // label. Choosing the tool that is already chosen switches it off, so a second call is not
        // a repeat of the first.
        for (int row = 0; row < tools()->rowCount(); ++row) {
            if (tools()->at(row).label == label) {
                map->optionsList_changeHandler(tools(), row);
                return;
            }
        }
        // QFAIL marks the test failed but returns from this helper only; the calling test runs on.
        QFAIL(qPrintable("no option " + label));
    }
    // Takes map coordinates and skips the pointer handling, so the result does not hang on zoom or
    // screen size.
    void tap(const MapPoint &p) { emit map->map()->mapClicked(p); }
    // On the centre line of the first street.
    MapPoint street() const
    {
        const QPointF p = county->county().streets.first().line.first();
        return MapPoint(p.x(), p.y());
    }
    FakeNativeWebView *latestView() const
    {
        // Null until the app has asked for its first native view.
        const auto &created = harness->platform.fakeWebViews->created;
        return created.isEmpty() ? nullptr : created.last().data();
    }
    // Searches all descendants of the map and gives null when there is none, so it serves both as
    // a wait condition and as proof that nothing was reported.
    MobileAlert *alert() const { return map->findChild<MobileAlert *>(); }
    // The viewer address for the lookup the app sent, from the county's own reply to it.
    QString expectedViewer()
    {
        const QList<CountyServer::Request> log = county->requests();
        // Searched from the end, so with several lookups the newest one counts.
        auto it =
            std::find_if(log.rbegin(), log.rend(), [](const auto &r) { return r.path == kLookup; });
        if (it == log.rend())
            return {};
        // Repeats the app's lookup, so the panorama comes from the county and not from a copy in
        // the test. The repeat lands in the county's log too: after this call the count for
        // kLookup is one higher than what the app sent.
        QUrl url = county->baseUrl();
        url.setPath(kLookup);
        url.setQuery(it->query);
        QNetworkAccessManager nam;
        std::unique_ptr<QNetworkReply> reply(nam.get(QNetworkRequest(url)));
        if (!QTest::qWaitFor([&] { return reply->isFinished(); }, kWaitMs))
            return {};
        // The coordinates are read as strings; a JSON number here would give an empty one.
        const QJsonObject l =
            QJsonDocument::fromJson(reply->readAll()).object().value("Location").toObject();
        const QString ll = l.value("lat").toString() + "," + l.value("lng").toString();
        // The first arg() fills the port, the second fills %2 and %3 in one pass, so the same
        // coordinates go into both ll and cbll. The result is only compared as text: this fixture
        // starts no TLS listener.
        return QStringLiteral("https://127.0.0.1:%1/?ll=%2&spn=0.035338,0.066047&t=h&z=15&"
                              "layer=c&cbll=%2&panoid=%3&cbp=12,0,,0,0")
            .arg(county->port())
            .arg(ll, l.value("panoId").toString());
    }

    std::unique_ptr<CountyServer> county;
    std::unique_ptr<AppHarness> harness;
    MapView *map = nullptr;
};

// Null while the map or another screen is on top, which makes it usable as a wait condition. It
// needs a right pane, so only the tablet tests call it.
WebView *rightWebView()
{
    return qobject_cast<WebView *>(Model::getInstance()->rightNav()->activeView());
}

} // namespace

// Each test builds its own Fixture, so request counts start at zero and a fault set in one test
// does not reach the next. The tests follow the tool through its states: armed by choosing it,
// disarmed by a tap, then armed again or not depending on how the lookup ends.
class TestStreetImagery : public QObject
{
    Q_OBJECT
private slots:
    // Any warning fails the test. It stands in init() because the setting lasts for one test
    // function only.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }

    void tabletOpensTheViewer();
    void phoneOpensTheViewer();
    void secondTapWhileLookingStartsNothing();
    void noPanoramaThenAWorkingTap();
    void replyThatIsNoPanorama_data();
    void replyThatIsNoPanorama();
    void toolSwitchedOffWhileWaiting();
    void failureLeavesTheToolDisarmed_data();
    void failureLeavesTheToolDisarmed();
};

void TestStreetImagery::tabletOpensTheViewer()
{
    Fixture f("nexus-7");
    f.choose("Streetview");
    QVERIFY(f.map->streetviewArmed());
    const MapPoint street = f.street();
    f.tap(street);
    // No events have run since the tap, so the tool is disarmed by the tap itself and not by a
    // reply.
    QVERIFY(!f.map->streetviewArmed());
    QTRY_VERIFY_WITH_TIMEOUT(rightWebView(), kWaitMs);

    // The lookup asks at the projected point.
    const QList<CountyServer::Request> log = f.county->requests();
    auto lookup =
        std::find_if(log.begin(), log.end(), [](const auto &r) { return r.path == kLookup; });
    QVERIFY(lookup != log.end());
    QVERIFY2(lookup->query.startsWith("output=json&ll="), qPrintable(lookup->query));
    const QStringList latLng = lookup->query.section("ll=", 1).split(',');
    QCOMPARE(latLng.size(), 2);
    // The point has longitude in x and latitude in y while the query puts latitude first, hence
    // the crossed indexes below. 1e-6 degrees of latitude is about 0.11 m.
    const QPointF lonLat = StatePlane::toLonLat(QPointF(street.x(), street.y()));
    QVERIFY(qAbs(latLng[0].toDouble() - lonLat.y()) < 1e-6);
    QVERIFY(qAbs(latLng[1].toDouble() - lonLat.x()) < 1e-6);

    WebView *web = rightWebView();
    QCOMPARE(web->title(), "Street View");
    QCOMPARE(web->viewState(), WebView::NAVIGATE_OFF);
    QCOMPARE(f.latestView()->loaded, QStringList{f.expectedViewer()});
    QVERIFY(f.map->streetviewArmed());
    f.harness->snapshot("streetview_fake_nexus-7");

    // Back by the return button: the same map, tool still armed, no parcel query again.
    const int parcelQueries = f.county->requestCount(kParcelQuery);
    // The pause after this gives an unwanted parcel query time to reach the county before the
    // counts are compared.
    web->returnButton_clickHandler();
    QCOMPARE(Model::getInstance()->rightNav()->activeView(), f.map);
    QVERIFY(f.map->streetviewArmed());
    QCOMPARE(f.map->armedTool(), "Streetview");
    QTest::qWait(50);
    QCOMPARE(f.county->requestCount(kParcelQuery), parcelQueries);
}

void TestStreetImagery::phoneOpensTheViewer()
{
    Fixture f("iphone-8");
    f.choose("Streetview");
    f.tap(f.street());
    ViewNavigator *vn = f.harness->app->vn();
    // A phone shows the page in a PdfView on its one navigator, on top of the map.
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<PdfView *>(vn->activeView()), kWaitMs);
    auto *pdf = qobject_cast<PdfView *>(vn->activeView());
    QCOMPARE(pdf->title(), "Street View");
    QCOMPARE(pdf->back(), "Map");
    QCOMPARE(pdf->viewState(), PdfView::NAVIGATE_OFF);
    QCOMPARE(f.latestView()->loaded, QStringList{f.expectedViewer()});
    pdf->returnButton_clickHandler();
    QCOMPARE(vn->activeView(), f.map);
    QVERIFY(f.map->streetviewArmed());
}

void TestStreetImagery::secondTapWhileLookingStartsNothing()
{
    Fixture f("nexus-7");
    f.county->setFault(kLookup, {CountyServer::Fault::None, 500, 300});
    f.choose("Streetview");
    f.tap(f.street());
    f.tap(f.street());
    // The first tap has disarmed the tool, so this one and the one before are dropped, not queued.
    // Had the field tap been looked up, it would have ended in the "No Street View" alert.
    f.tap(kField);
    QTRY_VERIFY_WITH_TIMEOUT(rightWebView(), kWaitMs);
    QCOMPARE(f.county->requestCount(kProject), 1);
    QCOMPARE(f.county->requestCount(kLookup), 1);
    // The map and one viewer.
    QCOMPARE(Model::getInstance()->rightNav()->length(), 2);
    QVERIFY(!f.alert());
}

void TestStreetImagery::noPanoramaThenAWorkingTap()
{
    Fixture f("nexus-7");
    f.choose("Streetview");
    f.tap(kField);
    QTRY_VERIFY_WITH_TIMEOUT(f.alert(), kWaitMs);
    QCOMPARE(f.map->findChildren<MobileAlert *>().size(), 1);
    QCOMPARE(f.alert()->title(), "No Street View");
    QCOMPARE(f.alert()->message(), "Street View not available for this location");
    QVERIFY(f.alert()->isOpen());
    QCOMPARE(Model::getInstance()->rightNav()->length(), 1);
    // An answer without a panorama ends the lookup in order, so the tool is ready for the next tap
    // without being chosen again.
    QVERIFY(f.map->streetviewArmed());
    f.harness->snapshot("streetview_none_nexus-7");
    f.alert()->close();

    f.tap(f.street());
    QTRY_VERIFY_WITH_TIMEOUT(rightWebView(), kWaitMs);
    // One lookup for the field and one for the street.
    QCOMPARE(f.county->requestCount(kLookup), 2);
}

void TestStreetImagery::replyThatIsNoPanorama_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not JSON") << QByteArray("<html>busy</html>");
    // The Location sits inside an array, so the document has no top-level object to read it from.
    QTest::newRow("JSON array") << QByteArray(R"([{"Location":{"lat":"35","lng":"-78"}}])");
}

void TestStreetImagery::replyThatIsNoPanorama()
{
    QFETCH(QByteArray, reply);
    Fixture f("nexus-7");
    // The tap's own lookup never answers; this reply stands for it.
    f.county->setFault(kLookup, {CountyServer::Fault::NoAnswer});
    f.choose("Streetview");
    f.tap(f.street());
    // Waits until the lookup has reached the county, so the projection is done and the app is
    // really waiting when the reply is handed in.
    QTRY_COMPARE_WITH_TIMEOUT(f.county->requestCount(kLookup), 1, kWaitMs);
    QVERIFY(!f.map->streetviewArmed());
    // Called directly, so its effect can be checked at once. A reply that arrives but cannot be
    // used arms the tool again, unlike the failed requests in failureLeavesTheToolDisarmed().
    f.map->googleComplete(reply);
    QVERIFY(!rightWebView());
    QVERIFY(!f.alert());
    QVERIFY(f.map->streetviewArmed());
}

void TestStreetImagery::toolSwitchedOffWhileWaiting()
{
    Fixture f("nexus-7");
    f.county->setFault(kLookup, {CountyServer::Fault::None, 500, 300});
    f.choose("Streetview");
    f.tap(f.street());
    f.choose("Identify");
    // The pending reply is still shown, but arms nothing.
    QTRY_VERIFY_WITH_TIMEOUT(rightWebView(), kWaitMs);
    QCOMPARE(f.map->armedTool(), "Identify");
    QVERIFY(!f.map->streetviewArmed());
    rightWebView()->returnButton_clickHandler();
    f.choose("Streetview");
    QVERIFY(f.map->streetviewArmed());
}

void TestStreetImagery::failureLeavesTheToolDisarmed_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("kind");
    // The rows break either step of the chain, the projection of the tapped point or the lookup
    // that follows it. The kind travels as an int and is cast back in the test.
    QTest::newRow("projection error") << kProject << int(CountyServer::Fault::Status);
    QTest::newRow("projection cut") << kProject << int(CountyServer::Fault::Cut);
    QTest::newRow("lookup error") << kLookup << int(CountyServer::Fault::Status);
}

void TestStreetImagery::failureLeavesTheToolDisarmed()
{
    QFETCH(QString, path);
    QFETCH(int, kind);
    Fixture f("nexus-7");
    f.county->setFault(path, {CountyServer::Fault::Kind(kind), 500});
    f.choose("Streetview");
    f.tap(f.street());
    QTRY_COMPARE_WITH_TIMEOUT(f.county->requestCount(path), 1, kWaitMs);
    QTest::qWait(200); // the failed reply arrives and is dropped
    QVERIFY(!rightWebView());
    QVERIFY(!f.alert());
    QVERIFY(!f.map->streetviewArmed());
    f.tap(f.street());
    QTest::qWait(100);
    // The projection is the first request a tap sends, so a count still at 1 shows that the second
    // tap started nothing, whichever step failed.
    QCOMPARE(f.county->requestCount(kProject), 1);

    // Off and on again arms it.
    f.county->clearFaults();
    // The tool is still the chosen one although disarmed, so this choice switches it off and only
    // the next one arms it.
    f.choose("Streetview");
    QVERIFY(!f.map->streetviewArmed());
    f.choose("Streetview");
    QVERIFY(f.map->streetviewArmed());
    f.tap(f.street());
    QTRY_VERIFY_WITH_TIMEOUT(rightWebView(), kWaitMs);
}

QTEST_MAIN(TestStreetImagery)
#include "tst_streetImagery.moc"
