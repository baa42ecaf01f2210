// The web-page screens with the real native web view (Qt WebView on WebEngine) against the
// county services: the tax page, its link to the bills, back and forward, rotation, leaving,
// the phone screen, and the street-imagery viewer over TLS on the county's own certificate.
#include "AppHarness.h"
#include "CountyServer.h"
#include "Map.h"
#include "MapView.h"
#include "Model.h"
#include "PdfView.h"
#include "PropertyInfoView.h"
#include "QtWebViews.h"
#include "Rendering.h"
#include "ViewNavigator.h"
#include "WebPageOpener.h"
#include "WebView.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QtTest>

namespace {

constexpr int kPageMs = 30000; // Chromium's first start on a loaded machine

// The web view items on the stage.
QList<QQuickItem *> webItems(QQuickWindow &window)
{
    QList<QQuickItem *> items;
    for (QQuickItem *child : window.contentItem()->childItems()) {
        if (QByteArray(child->metaObject()->className()).contains("QQuickWebView"))
            items << child;
    }
    return items;
}

struct Fixture
{
    explicit Fixture(const QString &device)
        : county(std::make_unique<CountyServer>(CountyServer::Options{.parcels = 400}))
    {
        county->listen();
        county->listenTls();
        Settings settings = Settings::forBase(county->baseUrl());
        settings.streetImagery = county->tlsBaseUrl();
        harness = std::make_unique<AppHarness>(AppHarness::device(device), settings);
        harness->platform.webViews = QtWebViews::create(&harness->window, &harness->platform);
        harness->start();
    }
    ~Fixture()
    {
        harness.reset();
        county.reset();
    }
    QString reid() const { return county->county().accounts.first().reid; }
    QString taxPage() const
    {
        return county->baseUrl().toString() + "/realestate/Account.asp?id=" + reid();
    }
    PropertyInfoView *details()
    {
        Model::getInstance()->setReid(reid());
        ViewNavigator *nav = harness->app->vn() ? harness->app->vn() : harness->app->leftNav();
        return nav->pushView<PropertyInfoView>();
    }
    QQuickItem *webItem()
    {
        const QList<QQuickItem *> items = webItems(harness->window);
        return items.size() == 1 ? items.first() : nullptr;
    }
    // Waits until the one web view shows a page of that title, done loading.
    bool showsPage(const QString &title)
    {
        return QTest::qWaitFor(
            [&] {
                QQuickItem *item = webItem();
                return item && !item->property("loading").toBool() &&
                       item->property("title").toString() == title;
            },
            kPageMs);
    }

    std::unique_ptr<CountyServer> county;
    std::unique_ptr<AppHarness> harness;
};

WebView *rightWebView()
{
    return qobject_cast<WebView *>(Model::getInstance()->rightNav()->activeView());
}

} // namespace

class TestRealWebView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void taxPageOnTablet();
    void taxPageOnPhone();
    void streetViewerOverTls();
};

void TestRealWebView::initTestCase()
{
#ifdef TALVO_SANITIZE
    // Seen: WebEngine aborts in its own code (new-delete-type-mismatch in ~WebContentsAdapter).
    QSKIP("Chromium does not run under AddressSanitizer; the g++ build runs these tests");
#endif
}

void TestRealWebView::taxPageOnTablet()
{
    Fixture f("nexus-7");
    const QString title = "Real Estate Account " + f.reid();
    f.details()->taxButton_clickHandler();
    WebView *web = rightWebView();
    QVERIFY(web && web->stageWebView());
    QVERIFY(f.showsPage(title));
    QCOMPARE(web->stageWebView()->location(), f.taxPage());
    QCOMPARE(f.webItem()->position(), QPointF(548, 72));
    QCOMPARE(f.webItem()->size(), QSizeF(732, 728));
    QVERIFY(f.webItem()->isVisible());
    QVERIFY(!web->backButtonEnabled());
    QVERIFY(!web->forwardButtonEnabled());
    f.harness->snapshot("web_tax_nexus-7_landscape");

    // The page's own link to the bills, followed as a user does (a page that navigates by
    // script alone is left out of the history).
    f.webItem()->forceActiveFocus();
    QTest::keyClick(&f.harness->window, Qt::Key_Tab);
    QTest::keyClick(&f.harness->window, Qt::Key_Return);
    QVERIFY(f.showsPage("Tax Bills " + f.reid()));
    QTRY_VERIFY_WITH_TIMEOUT(web->backButtonEnabled(), kPageMs);
    QVERIFY(!web->forwardButtonEnabled());

    web->backButton_clickHandler();
    QVERIFY(f.showsPage(title));
    QTRY_VERIFY_WITH_TIMEOUT(web->forwardButtonEnabled(), kPageMs);
    QVERIFY(!web->backButtonEnabled());

    web->forwardButton_clickHandler();
    QVERIFY(f.showsPage("Tax Bills " + f.reid()));
    QTRY_VERIFY_WITH_TIMEOUT(!web->forwardButtonEnabled(), kPageMs);
    QVERIFY(web->backButtonEnabled());

    // Rotation: one view, at the portrait place, back at the tax page.
    f.harness->rotate();
    f.harness->platform.fakeScheduler->runFrame();
    QCOMPARE(webItems(f.harness->window).size(), 1);
    QVERIFY(f.showsPage(title));
    QCOMPARE(f.webItem()->position(), QPointF(0, 710));
    QCOMPARE(f.webItem()->size(), QSizeF(800, 570));
    f.harness->snapshot("web_tax_nexus-7_portrait");

    // Leaving takes the view off the stage; later resizes bring none back.
    web->returnButton_clickHandler();
    QVERIFY(webItems(f.harness->window).isEmpty());
    f.harness->rotate();
    f.harness->platform.fakeScheduler->runFrame();
    QVERIFY(webItems(f.harness->window).isEmpty());
}

void TestRealWebView::taxPageOnPhone()
{
    Fixture f("iphone-8");
    f.details()->taxButton_clickHandler();
    auto *pdf = qobject_cast<PdfView *>(f.harness->app->vn()->activeView());
    QVERIFY(pdf);
    QVERIFY(f.showsPage("Real Estate Account " + f.reid()));
    QCOMPARE(f.webItem()->position(), QPointF(0, 98));
    QCOMPARE(f.webItem()->size(), QSizeF(750, 1236));
    f.harness->snapshot("web_tax_iphone-8");
    PropertyInfoView *info = qobject_cast<PropertyInfoView *>(
        f.harness->app->vn()->views().at(f.harness->app->vn()->length() - 2));
    pdf->returnButton_clickHandler();
    QVERIFY(webItems(f.harness->window).isEmpty());

    // An address with an encoded character is still the hand-over address once loaded.
    const QString encoded = f.county->baseUrl().toString() + "/realestate/Account.asp?id=0%20X";
    WebPageOpener::open(info, {encoded, "Tax Info", "Info", true});
    pdf = qobject_cast<PdfView *>(f.harness->app->vn()->activeView());
    QVERIFY(pdf);
    QVERIFY(f.showsPage("Account not found"));
    QTest::qWait(100); // the location change reported
    QVERIFY(!pdf->backButtonEnabled());
}

void TestRealWebView::streetViewerOverTls()
{
    Fixture f("nexus-7");
    auto *map = qobject_cast<MapView *>(Model::getInstance()->mapView());
    QVERIFY(map);
    for (int row = 0; row < map->mapToolsArray()->rowCount(); ++row) {
        if (map->mapToolsArray()->at(row).label == "Streetview")
            map->optionsList_changeHandler(map->mapToolsArray(), row);
    }
    const QPointF street = f.county->county().streets.first().line.first();
    emit map->map()->mapClicked(MapPoint(street.x(), street.y()));
    QTRY_VERIFY_WITH_TIMEOUT(rightWebView(), kPageMs);
    // Only a page served on the county's own certificate gets this title.
    QVERIFY(f.showsPage("Street View"));
    QVERIFY(
        rightWebView()->stageWebView()->location().startsWith(f.county->tlsBaseUrl().toString()));
    f.harness->snapshot("streetview_nexus-7");
}

int main(int argc, char *argv[])
{
    Rendering::setUp(); // as the app starts
    QtWebViews::initialize(QByteArrayLiteral(TALVO_TLS_KEY_HASH));
    QGuiApplication app(argc, argv);
    // The lookup goes over TLS too: the app's requests trust the same one certificate.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificates(QSslCertificate::fromPath(QStringLiteral(TALVO_TLS_CERT)));
    QSslConfiguration::setDefaultConfiguration(tls);
    TestRealWebView test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_realWebView.moc"
