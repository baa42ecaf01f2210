// The services screen on emulated tablets and phones against the local county services:
// finding the parcel, the buffer and identify requests, the rows, failures, link taps and the
// row renderer. With TALVO_SNAPSHOT_DIR set, a picture of the list on a tablet and a phone.
#include "AppHarness.h"
#include "CountyServer.h"
#include "GeometryService.h"
#include "Graphic.h"
#include "IdentifyTask.h"
#include "Model.h"
#include "QueryTask.h"
#include "ServerAddresses.h"
#include "ServicesView.h"
#include "ViewNavigator.h"
#include "ViewRegistry.h"

#include <QNetworkAccessManager>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QUrlQuery>
#include <QtTest>

namespace {

// Paths without the host, used both to count requests and to plant faults. Mind the two spellings,
// ArcGIS and arcgis: the geometry service uses the second.
const QString kParcelQuery = QStringLiteral("/ArcGIS/rest/services/Parcels/MapServer/0/query");
const QString kBuffer =
    QStringLiteral("/arcgis/rest/services/Utilities/Geometry/GeometryServer/buffer");
const QString kIdentify = QStringLiteral("/ArcGIS/rest/services/Services/MapServer/Identify");

// Labels of the rows of one type, in list order. A model without a list gives the same empty
// answer as a list without such rows.
QStringList rowTexts(const char *type)
{
    QStringList out;
    if (ObservableList *rows = Model::getInstance()->services()) {
        for (const QVariant &v : rows->items()) {
            if (v.toMap().value("type").toString() == QLatin1String(type))
                out << v.toMap().value("label").toString();
        }
    }
    return out;
}

// Only rows that carry a "url" key count as links; a link that stands only inside a label's markup
// is not found here.
QStringList linkUrls()
{
    QStringList out;
    if (ObservableList *rows = Model::getInstance()->services()) {
        for (const QVariant &v : rows->items()) {
            if (v.toMap().contains("url"))
                out << v.toMap().value("url").toString();
        }
    }
    return out;
}

// A list that a test can recognise as the one it put there.
ObservableList *markerList()
{
    // Tests compare the returned pointer, not the rows, so even a new list with equal content
    // counts as a replacement.
    Model *model = Model::getInstance();
    auto *list =
        new ObservableList(QVariantList{QVariantMap{{"type", "title"}, {"label", "old"}}}, model);
    model->setServices(list);
    return list;
}

} // namespace

class TestServicesScreen : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void rowsAtTheParcel_data();
    void rowsAtTheParcel();
    void tabletWithoutParcel();
    void phoneWithEmptyPin();
    void onlyAPushAsks();
    void replyAfterThePop();
    void failuresClearBusy_data();
    void failuresClearBusy();
    void timeoutsFailTasks();
    void developmentPlanOpensItsDocument();
    void linkTaps_data();
    void linkTaps();
    void tabletReusesTheWebPage();
    void rendererTakesEachRowAnew();

private:
    std::unique_ptr<AppHarness> harness(const QString &device);
    // Phones have the single navigator vn(). On tablets it is null and the account screens live in
    // the left navigator.
    ViewNavigator *accountNav(AppHarness &h) const
    {
        return h.app->vn() ? h.app->vn() : h.app->leftNav();
    }
    // The screen pushed as the details screen pushes it, for this parcel.
    ServicesView *open(AppHarness &h, const County::Parcel &parcel);
    // A parcel that lies well inside or well outside every service feature, so that a buffer
    // around it finds exactly the features that hold it.
    const County::Parcel &parcelWhere(const std::function<bool(const County::Parcel &)> &test);
    QList<const County::ServiceFeature *> featuresAt(const County::Parcel &parcel) const;

    std::unique_ptr<CountyServer> m_county;
    // Owns the graphic that open() hands to the model as a bare pointer; it must outlive open(),
    // as the screen works with it afterwards.
    std::unique_ptr<Graphic> m_selected;
};

// One county serves all tests, since only its faults and request log need resetting between them.
// If it cannot listen, Qt Test skips the test functions.
void TestServicesScreen::initTestCase()
{
    m_county = std::make_unique<CountyServer>(CountyServer::Options{.parcels = 2000});
    QVERIFY(m_county->listen() != 0);
}

void TestServicesScreen::init()
{
    m_county->clearFaults();
    m_county->clearRequests();
    // Any warning fails the running test, which includes the errors QML reports as warnings, such
    // as a broken binding.
    QTest::failOnWarning(QRegularExpression(".*"));
}

// Returns an app that has already started, with every service address pointing at the local county
// server.
std::unique_ptr<AppHarness> TestServicesScreen::harness(const QString &device)
{
    auto h = std::make_unique<AppHarness>(AppHarness::device(device),
                                          Settings::forBase(m_county->baseUrl()));
    h->start();
    return h;
}

QList<const County::ServiceFeature *>
TestServicesScreen::featuresAt(const County::Parcel &parcel) const
{
    QList<const County::ServiceFeature *> found;
    for (const County::ServiceFeature &f : m_county->county().serviceFeatures) {
        // Compares bounding rectangles, not the true outlines. That is exact enough only for
        // parcels from parcelWhere(), which refuses those near the edge of a feature's rectangle.
        if (f.ring.boundingRect().intersects(parcel.bounds))
            found << &f;
    }
    return found;
}

// Returns the first match in county order, so every run picks the same parcel from the same data.
// The reference points into the county and is valid as long as m_county.
const County::Parcel &
TestServicesScreen::parcelWhere(const std::function<bool(const County::Parcel &)> &test)
{
    for (const County::Parcel &p : m_county->county().parcels) {
        // Widens the parcel by 40 units on each side: bounds from 100 to 200 become 60 to 240.
        // Each feature must hold all of that or touch none of it, so a buffer within that margin
        // cannot reach an extra feature.
        const QRectF near = p.bounds.adjusted(-40, -40, 40, 40);
        bool clear = true;
        for (const County::ServiceFeature &f : m_county->county().serviceFeatures) {
            const QRectF r = f.ring.boundingRect();
            clear = clear && (r.contains(near) || !r.intersects(near));
        }
        if (clear && test(p))
            return p;
    }
    // Ends the whole test program, which is why no return value is needed after it.
    qFatal("no such parcel in the county");
}

ServicesView *TestServicesScreen::open(AppHarness &h, const County::Parcel &parcel)
{
    Model *model = Model::getInstance();
    model->setPin(parcel.pin);
    // A phone looks the parcel up by its PIN, whereas a tablet takes the shape from the selected
    // graphic. Without this graphic a tablet screen would ask nothing, as tabletWithoutParcel()
    // shows.
    if (h.app->vn() == nullptr) {
        QList<QPointF> ring(parcel.ring.cbegin(), parcel.ring.cend());
        m_selected = std::make_unique<Graphic>(Polygon({ring}, SpatialReference(2264)),
                                               QVariantMap{{"PIN_NUM", parcel.pin}});
        model->setSelectedGraphic(m_selected.get());
    }
    // Gives null if the push fails or yields another screen, so callers can check the result with
    // QVERIFY.
    return qobject_cast<ServicesView *>(accountNav(h)->pushView("ServicesView"));
}

// ---- finding the parcel and the rows

void TestServicesScreen::rowsAtTheParcel_data()
{
    QTest::addColumn<QString>("device");
    QTest::newRow("tablet") << "ipad-2";
    QTest::newRow("phone") << "iphone-8";
}

// Follows the full chain of parcel, buffer and identify, then compares the rows with the county's
// own data for the same spot.
void TestServicesScreen::rowsAtTheParcel()
{
    QFETCH(QString, device);
    auto h = harness(device);
    Model *model = Model::getInstance();
    // The parcel must lie in a layer 7 feature, or the Development Plan case in the switch below
    // would go untested.
    const County::Parcel &parcel = parcelWhere([&](const County::Parcel &p) {
        for (const auto *f : featuresAt(p)) {
            if (f->layerId == 7 && f->attributes.value("CASE_YEAR").toInt() >= 2004)
                return true;
        }
        return false;
    });
    QVERIFY(open(*h, parcel));
    // Busy must be on as soon as the push returns, before any reply can have been handled.
    // Otherwise the wait on the next line would pass at once.
    QVERIFY(model->busyVisible());
    QTRY_VERIFY(!model->busyVisible());
    // The tablet already has the shape from the selected graphic, so it skips the parcel query.
    QCOMPARE(m_county->requestCount(kParcelQuery), h->app->vn() ? 1 : 0);
    QCOMPARE(m_county->requestCount(kBuffer), 1);
    QCOMPARE(m_county->requestCount(kIdentify), 1);

    // What was sent: the PIN as a literal, geometry and AMF; a 1 by 1 identify on all layers.
    for (const CountyServer::Request &r : m_county->requests()) {
        const QUrlQuery q(r.query);
        if (r.path == kParcelQuery) {
            QCOMPARE(q.queryItemValue("where"), "PIN_NUM = '" + parcel.pin + "'");
            QCOMPARE(q.queryItemValue("returnGeometry"), "true");
            QCOMPARE(q.queryItemValue("f"), "amf");
        } else if (r.path == kIdentify) {
            // Only the first two fields, width and height, are compared: "1,1,96" would be cut to
            // "1,1".
            QCOMPARE(q.queryItemValue("imageDisplay").section(',', 0, 1), "1,1");
            QCOMPARE(q.queryItemValue("layers"), "all");
            QCOMPARE(q.queryItemValue("returnGeometry"), "false");
            QCOMPARE(q.queryItemValue("sr"), "2264");
        }
    }

    // One row group per feature at the parcel, in the order of the services map's layers.
    const QList<const County::ServiceFeature *> features = featuresAt(parcel);
    QCOMPARE(rowTexts("category"),
             QStringList({"Schools", "Public Safety", "Solid Waste", "Planning"}));
    // Joined into one text so that a phrase is found wherever it stands within a label, including
    // between markup.
    const QString rows = rowTexts("label").join('\n');
    QStringList titles;
    for (const County::ServiceFeature *f : features) {
        const QVariantMap &a = f->attributes;
        // Layers 1 to 4 are checked by their phone number only. Their titles are not predicted
        // here but still count in the size check after the loop.
        switch (f->layerId) {
        case 1:
        case 2:
        case 3:
        case 4:
            QVERIFY2(rows.contains("Phone " + a.value("PHONE").toString()), qPrintable(rows));
            break;
        case 5:
            QVERIFY(rows.contains("Collection day: " + a.value("DAY").toString()));
            titles << "Trash Collection";
            break;
        case 6:
            titles << "Zoning District " + a.value("ZONE_CODE").toString();
            break;
        case 7:
            titles << "Development Plan " + a.value("CASE").toString();
            QVERIFY(rows.contains("Status: " + a.value("STATUS").toString()));
            break;
        }
    }
    for (const QString &title : titles)
        QVERIFY2(rowTexts("title").contains(title), qPrintable(title));
    // One title per feature: this catches a feature shown twice, or an extra one that the checks
    // for single titles would miss.
    QCOMPARE(rowTexts("title").size(), features.size());
    QVERIFY(rows.contains("<a href="));
    h->snapshot(device + "-services");
}

// With no selected graphic a tablet has nothing to look up, so the push must neither turn busy on,
// send a request nor touch the rows.
void TestServicesScreen::tabletWithoutParcel()
{
    auto h = harness("nexus-7");
    Model *model = Model::getInstance();
    ObservableList *rows = markerList();
    // The model is reached through getInstance() and not made by this test, so make sure that no
    // graphic is left in it from an earlier one.
    QVERIFY(!model->selectedGraphic());
    QVERIFY(h->app->leftNav()->pushView("ServicesView"));
    QVERIFY(!model->busyVisible());
    // A request that must not happen cannot be waited for, so give a late one some time to show
    // up.
    QTest::qWait(100);
    QVERIFY(m_county->requests().isEmpty());
    QCOMPARE(model->services(), rows);
}

// An empty PIN is still sent as a query. It matches no parcel, so the chain ends before the
// buffer, and busy must be cleared on that path too.
void TestServicesScreen::phoneWithEmptyPin()
{
    auto h = harness("galaxy-s3");
    Model *model = Model::getInstance();
    model->setPin(QString());
    QVERIFY(h->app->vn()->pushView("ServicesView"));
    QVERIFY(model->busyVisible());
    QTRY_VERIFY(!model->busyVisible());
    QCOMPARE(m_county->requestCount(kParcelQuery), 1);
    for (const CountyServer::Request &r : m_county->requests()) {
        if (r.path == kParcelQuery)
            QCOMPARE(QUrlQuery(r.query).queryItemValue("where"), "PIN_NUM = ''");
    }
    QCOMPARE(m_county->requestCount(kBuffer), 0);
}

// Requests belong to the push, not to the screen becoming active, so coming back to it must not
// repeat them.
void TestServicesScreen::onlyAPushAsks()
{
    auto h = harness("iphone-8");
    const County::Parcel &parcel = parcelWhere([](const County::Parcel &) { return true; });
    auto *view = open(*h, parcel);
    QTRY_VERIFY(!Model::getInstance()->busyVisible());
    // Kept to compare the pointer later: a reload would put a new list in the model even if its
    // rows were equal.
    ObservableList *rows = Model::getInstance()->services();
    QVERIFY(rows);
    // Back from a screen above: nothing is asked and the rows stay.
    h->app->vn()->pushView("PhotoView");
    h->app->vn()->popView();
    QCOMPARE(h->app->vn()->activeView(), view);
    QVERIFY(!Model::getInstance()->busyVisible());
    QTest::qWait(100);
    // Still the one query from the first push.
    QCOMPARE(m_county->requestCount(kParcelQuery), 1);
    QCOMPARE(Model::getInstance()->services(), rows);
}

// The answer belongs to the model, not the screen: popping the screen must not cancel the request,
// and the reply must still fill the rows and clear busy.
void TestServicesScreen::replyAfterThePop()
{
    auto h = harness("iphone-8");
    Model *model = Model::getInstance();
    ObservableList *rows = markerList();
    // Fault kind None keeps this a normal answer. The test relies on it coming late enough for the
    // pop to happen first.
    m_county->setFault(kIdentify, {CountyServer::Fault::None, 200, 300});
    const County::Parcel &parcel = parcelWhere([](const County::Parcel &) { return true; });
    QVERIFY(open(*h, parcel));
    // Wait until the server has the identify request, so that the pop falls between request and
    // reply and not earlier in the chain.
    QTRY_COMPARE(m_county->requestCount(kIdentify), 1);
    h->app->vn()->popView();
    // Popping alone does not clear busy; the reply does that.
    QVERIFY(model->busyVisible());
    QTRY_VERIFY(model->services() != rows);
    QVERIFY(!model->busyVisible());
    QVERIFY(!rowTexts("category").isEmpty());
}

// ---- failures

void TestServicesScreen::failuresClearBusy_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("path");
    // The fault kind travels as an int and is cast back to the enum in the test.
    QTest::addColumn<int>("kind");
    // The parcel query rows use a phone because a tablet with a selected graphic never sends that
    // request.
    QTest::newRow("parcel query") << "iphone-8" << kParcelQuery << int(CountyServer::Fault::Status);
    QTest::newRow("parcel query cut")
        << "iphone-8" << kParcelQuery << int(CountyServer::Fault::Cut);
    QTest::newRow("buffer") << "ipad-2" << kBuffer << int(CountyServer::Fault::Status);
    QTest::newRow("buffer malformed")
        << "iphone-8" << kBuffer << int(CountyServer::Fault::Malformed);
    QTest::newRow("identify") << "iphone-8" << kIdentify << int(CountyServer::Fault::Status);
    QTest::newRow("identify malformed")
        << "ipad-2" << kIdentify << int(CountyServer::Fault::Malformed);
}

// Breaks one step of the chain at a time. Whichever step fails, busy must go off and the old rows
// must stay.
void TestServicesScreen::failuresClearBusy()
{
    QFETCH(QString, device);
    QFETCH(QString, path);
    QFETCH(int, kind);
    auto h = harness(device);
    Model *model = Model::getInstance();
    ObservableList *rows = markerList();
    m_county->setFault(path, {CountyServer::Fault::Kind(kind), 500});
    const County::Parcel &parcel = parcelWhere([](const County::Parcel &) { return true; });
    QVERIFY(open(*h, parcel));
    QVERIFY(model->busyVisible());
    QTRY_VERIFY(!model->busyVisible());
    // Look again a little later, in case a later step turns busy back on.
    QTest::qWait(100);
    QVERIFY(!model->busyVisible());
    QCOMPARE(model->services(), rows);
    // Exactly one request, so the failed step was reached and was not tried again.
    QVERIFY(m_county->requestCount(path) == 1);
    // Identify is the last step, so a failure in either step before it must keep it from being
    // sent.
    if (path != kIdentify)
        QCOMPARE(m_county->requestCount(kIdentify), 0);
}

// Uses the three tasks directly, without a screen, so that each can be given a short timeout of
// its own.
void TestServicesScreen::timeoutsFailTasks()
{
    // A server that never answers: each task used here gives up after its transfer timeout.
    m_county->setFault("/ArcGIS/rest/*", {CountyServer::Fault::NoAnswer});
    // The geometry service lives under the lower-case path, so it needs a fault of its own besides
    // the one above.
    m_county->setFault("/arcgis/rest/*", {CountyServer::Fault::NoAnswer});
    // Declared before the tasks that hold a pointer to it, so it is destroyed after them.
    QNetworkAccessManager network;
    const Settings settings = Settings::forBase(m_county->baseUrl());
    QueryTask query(ServerAddresses::parcelLayer(settings), &network);
    GeometryService geometry(ServerAddresses::geometryService(settings), &network);
    IdentifyTask identify(ServerAddresses::servicesMap(settings), &network);
    query.setTransferTimeout(200);
    geometry.setTransferTimeout(200);
    identify.setTransferTimeout(200);
    Query q;
    q.where = "1=1";
    q.format = Query::Format::Amf;
    BufferParameters b;
    b.geometries = {MapPoint(2100000, 750000, SpatialReference(2264))};
    b.distances = {10};
    IdentifyParameters i;
    i.geometry = MapPoint(2100000, 750000, SpatialReference(2264));
    // The extent is centred on the point, reaching 1000 units from it on each side.
    i.mapExtent = Extent(2099000, 749000, 2101000, 751000);
    i.imageSize = QSize(1, 1);
    const QList<PendingResult *> pendings{query.execute(q), geometry.buffer(b),
                                          identify.execute(i)};
    // A QSignalSpy cannot be copied, so the list holds shared pointers to them. They are attached
    // before the event loop runs again, and so before a timeout can fire.
    QList<std::shared_ptr<QSignalSpy>> spies;
    for (PendingResult *p : pendings)
        spies << std::make_shared<QSignalSpy>(p, &PendingResult::failed);
    // Each task gives up after 200 ms, which leaves ample room within 5 seconds on a slow machine.
    // The count must be 1, so a failure reported twice in that time is caught.
    for (const auto &spy : spies)
        QTRY_COMPARE_WITH_TIMEOUT(spy->count(), 1, 5000);
}

// ---- links

void TestServicesScreen::developmentPlanOpensItsDocument()
{
    auto h = harness("galaxy-s3");
    // The case must be from 2004 or later and not start with "ZZ", because the test needs a plan
    // whose link ends in .pdf and which the server can deliver.
    const County::Parcel &parcel = parcelWhere([&](const County::Parcel &p) {
        for (const auto *f : featuresAt(p)) {
            if (f->layerId == 7 && f->attributes.value("CASE_YEAR").toInt() >= 2004 &&
                !f->attributes.value("CASE").toString().startsWith("ZZ"))
                return true;
        }
        return false;
    });
    auto *view = open(*h, parcel);
    QTRY_VERIFY(!Model::getInstance()->busyVisible());
    QString planUrl;
    for (const QString &url : linkUrls()) {
        if (url.contains("/DevelopmentPlansReview/"))
            planUrl = url;
    }
    // If no link matched, planUrl is still empty and this fails, printing the links that were
    // there.
    QVERIFY2(planUrl.endsWith(".pdf"), qPrintable(linkUrls().join(' ')));
    view->openLink(planUrl);
    // An Android phone gives a .pdf link to the browser, so the services screen must stay on top.
    QCOMPARE(h->platform.fakeBrowser->opened, QList<QUrl>{QUrl(planUrl)});
    QCOMPARE(h->app->vn()->activeView(), view);

    QNetworkAccessManager network;
    // Fetches the same link for real, to show that the address built for the row leads to a
    // document. The reply is declared after the manager and so is deleted before it.
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(planUrl))));
    QTRY_VERIFY(reply->isFinished());
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    // PDF files begin with this marker, so an HTML error page sent with status 200 would not pass.
    QVERIFY(reply->readAll().startsWith("%PDF"));
}

// On Android a link ending in lower-case .pdf goes to the browser. Everything else opens inside
// the app: in PdfView on a phone, in WebView on a tablet.
void TestServicesScreen::linkTaps_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("opens"); // "browser", or the screen pushed
    QTest::newRow("android phone .pdf") << "galaxy-s3"
                                        << "http://h/a.pdf"
                                        << "browser";
    QTest::newRow("android tablet .pdf") << "nexus-7"
                                         << "http://h/a.pdf"
                                         << "browser";
    // The ending is compared with its case, so .PDF is treated like any other page.
    QTest::newRow("android phone .PDF") << "galaxy-s3"
                                        << "http://h/a.PDF"
                                        << "PdfView";
    QTest::newRow("android phone page") << "galaxy-s3"
                                        << "http://h/a.html"
                                        << "PdfView";
    QTest::newRow("ios phone .pdf") << "iphone-8"
                                    << "http://h/a.pdf"
                                    << "PdfView";
    QTest::newRow("ios tablet .pdf") << "ipad-2"
                                     << "http://h/a.pdf"
                                     << "WebView";
    QTest::newRow("android tablet page") << "nexus-7"
                                         << "http://h/a"
                                         << "WebView";
}

// Taps go through openLink() directly, so no county request or loaded row is needed.
void TestServicesScreen::linkTaps()
{
    QFETCH(QString, device);
    QFETCH(QString, url);
    QFETCH(QString, opens);
    // Only the rows that need an app screen are skipped when it is not registered; the browser
    // rows still run.
    if (opens != "browser" && !ViewRegistry::contains(opens))
        QSKIP("web-page screens not built");
    auto h = harness(device);
    ViewNavigator *nav = accountNav(*h);
    auto *view = qobject_cast<ServicesView *>(nav->pushView("ServicesView"));
    QVERIFY(view);
    // The depths before the tap, so that the checks below count only what the tap adds. Phones
    // have no right navigator, hence the 0.
    const int length = nav->length();
    const int rightLength = h->app->rightNav() ? h->app->rightNav()->length() : 0;
    view->openLink(url);
    if (opens == "browser") {
        QCOMPARE(h->platform.fakeBrowser->opened, QList<QUrl>{QUrl(url)});
        QCOMPARE(nav->length(), length);
        return;
    }
    QVERIFY(h->platform.fakeBrowser->opened.isEmpty());
    // On a tablet the page opens beside the list, in the right navigator; on a phone it goes on
    // top of the services screen.
    ViewNavigator *target = opens == "WebView" ? h->app->rightNav() : nav;
    View *page = target->activeView();
    QCOMPARE(page->className(), opens);
    QCOMPARE(page->handOver().value("url").toString(), url);
    QCOMPARE(page->handOver().value("title").toString(), QString());
    QCOMPARE(page->handOver().value("navigate").toBool(), true);
    if (opens == "PdfView") {
        QCOMPARE(page->handOver().value("back").toString(), "Services");
        // A second quick tap opens no second page.
        view->openLink(url);
        QCOMPARE(nav->length(), length + 1);
    } else {
        // The list on the left must stay as it was, while the right side gains exactly one page.
        QCOMPARE(nav->length(), length);
        QCOMPARE(target->length(), rightLength + 1);
    }
}

// When a web page is already showing on the right, a link must load into it instead of stacking a
// second one.
void TestServicesScreen::tabletReusesTheWebPage()
{
    if (!ViewRegistry::contains("WebView"))
        QSKIP("web-page screens not built");
    auto h = harness("ipad-2");
    ViewNavigator *right = h->app->rightNav();
    View *web = right->pushView(
        "WebView", {{"url", "http://h/tax"}, {"title", "Tax Info"}, {"navigate", true}});
    QVERIFY(web);
    h->platform.fakeScheduler->runFrame();
    const int length = right->length();
    auto *view = qobject_cast<ServicesView *>(h->app->leftNav()->pushView("ServicesView"));
    view->openLink("http://h/plan.pdf");
    QCOMPARE(right->length(), length);
    // The same page object with its old title: only the address it shows has changed.
    QCOMPARE(right->activeView(), web);
    QCOMPARE(web->title(), "Tax Info");
    // Guards the last() calls on the next line, which must not be used on an empty list.
    QVERIFY(!h->platform.fakeWebViews->created.isEmpty());
    QCOMPARE(h->platform.fakeWebViews->created.last()->loaded.last(), "http://h/plan.pdf");
}

// ---- the row renderer

void TestServicesScreen::rendererTakesEachRowAnew()
{
    auto h = harness("nexus-7");
    QQmlComponent component(&h->engine, QUrl("qrc:/qt/qml/Talvo/ServiceRendererNew.qml"));
    std::unique_ptr<QQuickItem> row(qobject_cast<QQuickItem *>(component.create()));
    QVERIFY2(row, qPrintable(component.errorString()));
    // This only places the item in the scene; the unique_ptr still owns it. As it is declared
    // after the harness, it is deleted before the window.
    row->setParentItem(h->window.contentItem());
    // No list view sizes this row, so it needs a width of its own.
    row->setWidth(300);
    // The signal is declared in QML and has no C++ member to point to, so the spy takes it by its
    // text signature.
    QSignalSpy clicked(row.get(), SIGNAL(linkClicked(QString)));
    // Clicks 20 units from the left edge at half height, worked out anew on each tap since the
    // height may change with the row.
    auto tap = [&] {
        QTest::mouseClick(&h->window, Qt::LeftButton, {},
                          row->mapToScene(QPointF(20, row->height() / 2)).toPoint());
    };
    auto font = [&] { return row->property("font").value<QFont>(); };
    // The format belongs to a child item, so take the first child that has such a property. -1
    // matches no text format, so a row without one fails the comparison.
    auto format = [&] {
        for (QQuickItem *child : row->childItems()) {
            const QVariant f = child->property("textFormat");
            if (f.isValid())
                return f.toInt();
        }
        return -1;
    };

    const QVariantMap link{{"type", "label"},
                           {"label", "<a href='http://h/a' target='_blank'>Plan</a>"},
                           {"url", "http://h/a"}};
    const QVariantMap header{{"type", "category"}, {"label", "<b>Schools</b>"}};
    const QVariantMap text{{"type", "label"}, {"label", "<p>Phone</p>"}};

    // How many pixels of the row show this colour.
    auto pixels = [&](QRgb colour, int tolerance = 0) {
        // Takes a new picture of the window on each call, so it shows the row as it is after the
        // latest change.
        const QImage shot = h->window.grabWindow();
        // Cut to the picture's bounds, as pixel() must not be asked for a point outside it.
        const QRect area = row->mapRectToScene(QRectF(0, 0, row->width(), row->height()))
                               .toRect()
                               .intersected(shot.rect());
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += std::abs(qRed(shot.pixel(x, y)) - qRed(colour)) <= tolerance &&
                     std::abs(qGreen(shot.pixel(x, y)) - qGreen(colour)) <= tolerance &&
                     std::abs(qBlue(shot.pixel(x, y)) - qBlue(colour)) <= tolerance;
        return n;
    };

    row->setProperty("service", link);
    QVERIFY(row->height() > 0);
    // Only exact matches count here, so blended pixels at the edges of letters are left out and
    // the limit stays low.
    QVERIFY(pixels(qRgb(0x33, 0x66, 0xcc)) > 10);
    QVERIFY(font().underline());
    QVERIFY(!font().bold());
    QCOMPARE(format(), int(Qt::RichText));
    tap();
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.first().first().toString(), "http://h/a");

    // The same row given a header, then a text row: no taps, no underline.
    row->setProperty("service", header);
    // The header must gain bold and lose the link's underline; the text row after it must lose the
    // bold again.
    QVERIFY(font().bold());
    QVERIFY(!font().underline());
    QCOMPARE(format(), int(Qt::PlainText));
    // Must have no effect, although the item was a link a moment ago. The count after the last tap
    // covers this one too.
    tap();
    QVERIFY(pixels(qRgb(0x22, 0x22, 0x22), 0x22) > 100); // black to 0x444444
    QVERIFY(pixels(qRgb(0x33, 0x66, 0xcc)) == 0);
    row->setProperty("service", text);
    QVERIFY(!font().bold());
    QVERIFY(!font().underline());
    QCOMPARE(format(), int(Qt::RichText));
    QVERIFY(pixels(qRgb(0x33, 0x66, 0xcc)) == 0);
    QVERIFY(pixels(qRgb(0x00, 0x00, 0x00), 0x30) > 10);
    tap();
    // Three taps in all, but only the first, on the link, may have sent the signal.
    QCOMPARE(clicked.count(), 1);
}

// This test opens windows and reads pixels, so it needs the full GUI application.
QTEST_MAIN(TestServicesScreen)
#include "tst_servicesscreen.moc"
