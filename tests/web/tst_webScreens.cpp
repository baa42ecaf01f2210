// The web-page screens on emulated tablets and phones with the fake native web view: where the
// view lies, the history buttons, reuse by the openers, rotation, leaving, and a device
// without native web views.
#include "AppHarness.h"
#include "Model.h"
#include "PdfView.h"
#include "PropertyInfoView.h"
#include "ViewNavigator.h"
#include "WebPageOpener.h"
#include "WebView.h"

#include <QtTest>

namespace {

// Not the build's addresses: the pages below are on this one.
const Settings kSettings = Settings::forBase(QUrl(QStringLiteral("http://127.0.0.1:8417")));
// Must match the base address in kSettings and the account set in details(), since the tests
// compare the whole address. No server runs here; the fake view only records what it is told to
// load.
const QString kTaxPage = QStringLiteral("http://127.0.0.1:8417/realestate/Account.asp?id=4242");
// Stands for any page other than the one handed over; the back button depends on that difference.
const QString kBillPage = QStringLiteral("http://127.0.0.1:8417/realestate/Bill.asp?id=4242");

FakeNativeWebView *latestView(AppHarness &h)
{
    // Only the newest view is given. After a rotation that is the replacement, so a test that
    // needs the old one has to keep its own pointer.
    return h.platform.fakeWebViews->created.isEmpty()
               ? nullptr
               : h.platform.fakeWebViews->created.last().data();
}

// The details screen of account 4242, whose tax action opens the tax page.
PropertyInfoView *details(AppHarness &h)
{
    // The account goes into the shared model before the screen is pushed, so the screen opens on
    // it. The screen lands on a phone's only navigator or in a tablet's left pane, and the
    // navigator keeps it.
    Model::getInstance()->setReid(QStringLiteral("4242"));
    ViewNavigator *nav = h.app->vn() ? h.app->vn() : h.app->leftNav();
    return nav->pushView<PropertyInfoView>();
}

WebView *rightWebView()
{
    // Null without a right pane, and also when the screen on top there is not a web page.
    ViewNavigator *right = Model::getInstance()->rightNav();
    return right ? qobject_cast<WebView *>(right->activeView()) : nullptr;
}

} // namespace

// The two rectangle tests call the static placing functions with plain numbers and need no app.
// The others start an app on an emulated device and drive it through its click handlers. No test
// waits: the fake view answers at once, and work put off to the next frame is run by hand through
// the fake scheduler, which is why runFrame() follows a rotation.
class TestWebScreens : public QObject
{
    Q_OBJECT
private slots:
    // Set before each test and each data row, since it lapses when a test function ends.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }

    void tabletRect_data();
    void tabletRect();
    void phoneRect_data();
    void phoneRect();

    void taxPageOnTablet();
    void historyButtons();
    void navigateOffTouchesNoButton();
    void reuseKeepsTheFirstOpenersScreen();
    void rotationReplacesTheView();
    void leavingLeavesNothing();
    void phonePdfView();
    void deviceWithoutWebViews();
    void doubleTapOpensOneScreen_data();
    void doubleTapOpensOneScreen();
    void systemBrowserOnAndroid_data();
    void systemBrowserOnAndroid();
};

void TestWebScreens::tabletRect_data()
{
    // The state name carries both platform and orientation. f turns app units into pixels; stage
    // and expected are in pixels.
    QTest::addColumn<QString>("state");
    QTest::addColumn<double>("f");
    QTest::addColumn<QSize>("stage");
    QTest::addColumn<QRect>("expected");
    // Bar 48, left pane 360 x 420 in app units.
    QTest::newRow("landscape f1") << "IOS_TABLET_LANDSCAPE" << 1.0 << QSize(1024, 768)
                                  << QRect(365, 48, 659, 720);
    // The view starts 5 units right of the pane: (360 + 5) x 1.5 = 547.5, rounded to 548, and
    // below the bar at 48 x 1.5 = 72. It fills the rest of the stage: 1280 - 548 = 732 wide, 800 -
    // 72 = 728 high.
    QTest::newRow("landscape f1.5")
        << "ANDROID_TABLET_LANDSCAPE" << 1.5 << QSize(1280, 800) << QRect(548, 72, 732, 728);
    QTest::newRow("landscape f2") << "IOS_TABLET_LANDSCAPE" << 2.0 << QSize(2732, 2048)
                                  << QRect(730, 96, 2002, 1952);
    QTest::newRow("portrait f1") << "IOS_TABLET_PORTRAIT" << 1.0 << QSize(768, 1024)
                                 << QRect(0, 473, 768, 551);
    // In portrait the pane lies above, so its height counts and not its width: (420 + 48 + 5) x
    // 1.5 = 709.5, rounded to 710, which leaves 1280 - 710 = 570. The view takes the full width.
    QTest::newRow("portrait f1.5")
        << "ANDROID_TABLET_PORTRAIT" << 1.5 << QSize(800, 1280) << QRect(0, 710, 800, 570);
    QTest::newRow("portrait f2") << "IOS_TABLET_PORTRAIT" << 2.0 << QSize(2048, 2732)
                                 << QRect(0, 946, 2048, 1786);
}

void TestWebScreens::tabletRect()
{
    QFETCH(QString, state);
    QFETCH(double, f);
    QFETCH(QSize, stage);
    QFETCH(QRect, expected);
    // Bar height, pane width and pane height are in app units, in that order. Landscape uses only
    // the width of the pane and portrait only its height, so swapping them would fail the rows of
    // both orientations.
    QCOMPARE(WebView::rectFor(state, f, 48, 360, 420, stage), expected);
}

void TestWebScreens::phoneRect_data()
{
    QTest::addColumn<double>("g");
    QTest::addColumn<QSize>("stage");
    QTest::addColumn<QRect>("expected");
    // A phone has no pane beside the page, so only the bar is taken off: 48 x 1.5 = 72, and 800 -
    // 72 = 728.
    QTest::newRow("240 dpi") << 1.5 << QSize(480, 800) << QRect(0, 72, 480, 728);
    // 326 dpi: 48 x 2.0375 = 97.8, not the 96 of the density class.
    QTest::newRow("326 dpi portrait") << 2.0375 << QSize(750, 1334) << QRect(0, 98, 750, 1236);
    // Turning changes the stage but not the bar: 98 again, and 750 - 98 = 652.
    QTest::newRow("326 dpi landscape") << 2.0375 << QSize(1334, 750) << QRect(0, 98, 1334, 652);
}

void TestWebScreens::phoneRect()
{
    QFETCH(double, g);
    QFETCH(QSize, stage);
    QFETCH(QRect, expected);
    QCOMPARE(PdfView::rectFor(g, 48, stage), expected);
}

void TestWebScreens::taxPageOnTablet()
{
    AppHarness h(AppHarness::device("nexus-7"), kSettings);
    h.start();
    PropertyInfoView *info = details(h);
    info->taxButton_clickHandler();
    WebView *web = rightWebView();
    QVERIFY(web);
    QCOMPARE(web->title(), "Tax Info");
    QCOMPARE(web->viewState(), WebView::NAVIGATE_ON);
    FakeNativeWebView *native = latestView(h);
    QVERIFY(native);
    // The screen holds the very view the fake platform made, so what the tests read from it is
    // what the screen uses.
    QCOMPARE(web->stageWebView(), native);
    QCOMPARE(native->loaded, QStringList{kTaxPage});
    // f is the density class (240 / 160), not the screen's 216 dpi.
    QCOMPARE(native->viewPort(), QRect(548, 72, 732, 728));

    // A second tap loads into the same screen.
    info->taxButton_clickHandler();
    QCOMPARE(rightWebView(), web);
    // The map and one web screen; a second screen would make it 3.
    QCOMPARE(Model::getInstance()->rightNav()->length(), 2);
    // Both loads went to the same native view, and the page was asked for again although it was
    // already showing.
    QCOMPARE(native->loaded, (QStringList{kTaxPage, kTaxPage}));
    h.snapshot("web_tax_fake_nexus-7");
}

void TestWebScreens::historyButtons()
{
    AppHarness h(AppHarness::device("nexus-7"), kSettings);
    h.start();
    details(h)->taxButton_clickHandler();
    WebView *web = rightWebView();
    FakeNativeWebView *native = latestView(h);
    QVERIFY(web && native);
    // The first page under its own address: nowhere to go yet.
    QVERIFY(!web->backButtonEnabled());
    QVERIFY(!web->forwardButtonEnabled());

    // A followed link adds to the view's history, unlike the redirect further down.
    native->followLink(kBillPage);
    QVERIFY(web->backButtonEnabled());
    QVERIFY(!web->forwardButtonEnabled());

    web->backButton_clickHandler();
    QCOMPARE(native->location(), kTaxPage);
    QVERIFY(!web->backButtonEnabled());
    QVERIFY(web->forwardButtonEnabled());

    // The handler may be called while the button is disabled and must then leave the page alone.
    web->backButton_clickHandler(); // cannot go back: nothing happens
    QCOMPARE(native->location(), kTaxPage);

    web->forwardButton_clickHandler();
    QCOMPARE(native->location(), kBillPage);
    QVERIFY(web->backButtonEnabled());
    QVERIFY(!web->forwardButtonEnabled());

    // A redirect away from the hand-over address: back is on although the view cannot go back.
    web->returnButton_clickHandler();
    QVERIFY(!rightWebView());
    WebPageOpener::open(Model::getInstance()->leftNav()->activeView(),
                        {kTaxPage, QStringLiteral("Tax Info"), QStringLiteral("Info"), true});
    FakeNativeWebView *redirected = latestView(h);
    // Returning gave up the first view, so the next opening makes a second one and does not reuse
    // it.
    QCOMPARE(h.platform.fakeWebViews->created.size(), 2);
    QVERIFY(redirected);
    redirected->redirectTo(kBillPage);
    // The button is on when the view can go back or when its address differs from the one handed
    // over. Here only the second holds, so the press below changes nothing.
    QVERIFY(rightWebView()->backButtonEnabled());
    rightWebView()->backButton_clickHandler();
    QCOMPARE(redirected->location(), kBillPage);
}

void TestWebScreens::navigateOffTouchesNoButton()
{
    AppHarness h(AppHarness::device("nexus-7"), kSettings);
    h.start();
    WebPageOpener::open(Model::getInstance()->leftNav()->activeView(),
                        {kTaxPage, QStringLiteral("Street View"), QStringLiteral("Map"), false});
    WebView *web = rightWebView();
    QVERIFY(web);
    // The last value of the page, false here, asks for a screen without history buttons.
    QCOMPARE(web->viewState(), WebView::NAVIGATE_OFF);
    // The spy is in place before the page moves. A link and a step back would change both buttons
    // on a navigating screen; here not even the signal may come.
    QSignalSpy buttons(web, &WebViewHost::historyButtonsChanged);
    latestView(h)->followLink(kBillPage);
    latestView(h)->goBack();
    QCOMPARE(buttons.count(), 0);
    QVERIFY(!web->backButtonEnabled());
    QVERIFY(!web->forwardButtonEnabled());
}

void TestWebScreens::reuseKeepsTheFirstOpenersScreen()
{
    // Street imagery first, then the tax page: loaded into the street-imagery screen.
    AppHarness h(AppHarness::device("nexus-7"), kSettings);
    h.start();
    const QString viewer = QStringLiteral("https://127.0.0.1:8418/?ll=35.1,-78.2&panoid=X");
    // The page is opened from the map this time, yet it lands in the same right pane as pages
    // opened from the left one.
    WebPageOpener::open(qobject_cast<View *>(Model::getInstance()->mapView()),
                        {viewer, QStringLiteral("Street View"), QStringLiteral("Map"), false});
    WebView *web = rightWebView();
    QVERIFY(web);
    details(h)->taxButton_clickHandler();
    QCOMPARE(rightWebView(), web);
    QCOMPARE(Model::getInstance()->rightNav()->length(), 2);
    // Title and mode stay those of the first opener; only the address is replaced. So the tax
    // page, which asks for history buttons, gets none here.
    QCOMPARE(web->title(), "Street View");
    QCOMPARE(web->viewState(), WebView::NAVIGATE_OFF);
    QCOMPARE(h.platform.fakeWebViews->created.size(), 1);
    QCOMPARE(latestView(h)->loaded, (QStringList{viewer, kTaxPage}));

    // The tax screen first, then another page: its back button comes on.
    web->returnButton_clickHandler();
    details(h)->taxButton_clickHandler();
    WebView *tax = rightWebView();
    QVERIFY(tax && tax != web);
    QVERIFY(!tax->backButtonEnabled());
    WebPageOpener::open(Model::getInstance()->leftNav()->activeView(),
                        {kBillPage, QStringLiteral("Deed"), QStringLiteral("Deeds"), false});
    QCOMPARE(rightWebView(), tax);
    QCOMPARE(tax->title(), "Tax Info");
    // The bill page differs from the tax page this screen was opened with, so back comes on. That
    // the second opener passed false does not matter, since the screen keeps its own mode.
    QVERIFY(tax->backButtonEnabled());
}

void TestWebScreens::rotationReplacesTheView()
{
    AppHarness h(AppHarness::device("nexus-7"), kSettings);
    h.start();
    details(h)->taxButton_clickHandler();
    WebView *web = rightWebView();
    // A QPointer, so that the deletion of the view can be seen after the rotation; a plain pointer
    // would dangle.
    QPointer<FakeNativeWebView> first = latestView(h);
    // Another opener's page since: the rotation goes back to the hand-over address.
    WebPageOpener::open(Model::getInstance()->leftNav()->activeView(),
                        {kBillPage, QStringLiteral("Deed"), QStringLiteral("Deeds"), false});
    QVERIFY(web->backButtonEnabled());

    h.rotate();
    // The new view is in place only after this frame has run, so the checks come after it.
    h.platform.fakeScheduler->runFrame();
    QVERIFY(first.isNull());
    QCOMPARE(h.platform.fakeWebViews->alive(), 1);
    // One entry, and a null rectangle: the old view was taken off its place before it was disposed
    // of.
    QCOMPARE(h.platform.fakeWebViews->disposedAt, QList<QRect>{QRect()});
    FakeNativeWebView *second = latestView(h);
    QCOMPARE(web->stageWebView(), second);
    // The new view loads the tax page alone; the bill page shown before the rotation is not
    // carried over.
    QCOMPARE(second->loaded, QStringList{kTaxPage});
    // Portrait: below the left pane (420 x 1.5) and the bar, 7.5 gap.
    QCOMPARE(second->viewPort(), QRect(0, 710, 800, 570));
    // The address is the handed-over one again and the new view has no history, so neither reason
    // for a back button is left.
    QVERIFY(!web->backButtonEnabled());
    h.snapshot("web_tax_fake_rotated_nexus-7");

    // Back again: one view, at the landscape place.
    h.rotate();
    h.platform.fakeScheduler->runFrame();
    QCOMPARE(h.platform.fakeWebViews->alive(), 1);
    // The same rectangle as before the first rotation, so no rounding or offset piles up over the
    // turns.
    QCOMPARE(latestView(h)->viewPort(), QRect(548, 72, 732, 728));
}

void TestWebScreens::leavingLeavesNothing()
{
    AppHarness h(AppHarness::device("nexus-7"), kSettings);
    h.start();
    details(h)->taxButton_clickHandler();
    WebView *web = rightWebView();
    QVERIFY(web);
    web->returnButton_clickHandler();
    QCOMPARE(Model::getInstance()->rightNav()->activeView(), Model::getInstance()->mapView());
    // The native view is gone as soon as the screen is left, without waiting for a frame.
    QCOMPARE(h.platform.fakeWebViews->alive(), 0);
    QCOMPARE(h.platform.fakeWebViews->disposedAt, QList<QRect>{QRect()});

    h.rotate();
    h.platform.fakeScheduler->runFrame();
    h.rotate();
    h.platform.fakeScheduler->runFrame();
    // Checked besides alive(), since a view that was made by a rotation and disposed of again
    // would show up only here. Two turns cover both orientations.
    QCOMPARE(h.platform.fakeWebViews->created.size(), 1);
    QCOMPARE(h.platform.fakeWebViews->alive(), 0);
}

void TestWebScreens::phonePdfView()
{
    AppHarness h(AppHarness::device("iphone-8"), kSettings);
    h.start();
    PropertyInfoView *info = details(h);
    info->taxButton_clickHandler();
    auto *pdf = qobject_cast<PdfView *>(h.app->vn()->activeView());
    QVERIFY(pdf);
    QCOMPARE(pdf->title(), "Tax Info");
    QCOMPARE(pdf->back(), "Info");
    QCOMPARE(pdf->viewState(), PdfView::NAVIGATE_ON);
    FakeNativeWebView *native = latestView(h);
    QVERIFY(native);
    QCOMPARE(native->loaded, QStringList{kTaxPage});
    // 326 dpi: the bar's 48 units times 2.0375.
    QCOMPARE(native->viewPort(), QRect(0, 98, 750, 1236));
    h.snapshot("web_tax_fake_iphone-8");

    h.rotate();
    // The phone's view is also replaced or moved only by the frame, and one view must remain.
    h.platform.fakeScheduler->runFrame();
    QCOMPARE(h.platform.fakeWebViews->alive(), 1);
    QCOMPARE(latestView(h)->viewPort(), QRect(0, 98, 1334, 652));

    pdf->returnButton_clickHandler();
    // Back on the same details screen, not a new one.
    QCOMPARE(h.app->vn()->activeView(), info);
    QCOMPARE(h.platform.fakeWebViews->alive(), 0);
}

void TestWebScreens::deviceWithoutWebViews()
{
    AppHarness h(AppHarness::device("nexus-7"), kSettings);
    // Set before start(), so the app runs without native views from the beginning.
    h.platform.fakeWebViews->supported = false;
    h.start();
    PropertyInfoView *info = details(h);
    info->taxButton_clickHandler();
    WebView *web = rightWebView();
    QVERIFY(web);
    QCOMPARE(web->title(), "Tax Info");
    // The tax action asks for history buttons, but with no native view behind them the screen
    // falls back to the mode without.
    QCOMPARE(web->viewState(), WebView::NAVIGATE_OFF);
    QVERIFY(!web->stageWebView());
    info->taxButton_clickHandler(); // reuse: nothing to load into, nothing pushed
    QCOMPARE(Model::getInstance()->rightNav()->length(), 2);
    h.rotate();
    h.platform.fakeScheduler->runFrame();
    // Leaving must work after a rotation too, with no native view to dispose of.
    web->returnButton_clickHandler();
    QCOMPARE(Model::getInstance()->rightNav()->activeView(), Model::getInstance()->mapView());
    QVERIFY(h.platform.fakeWebViews->created.isEmpty());
}

void TestWebScreens::doubleTapOpensOneScreen_data()
{
    QTest::addColumn<QString>("device");
    QTest::newRow("phone") << "iphone-8";
    QTest::newRow("tablet") << "nexus-7";
}

void TestWebScreens::doubleTapOpensOneScreen()
{
    QFETCH(QString, device);
    AppHarness h(AppHarness::device(device), kSettings);
    h.start();
    PropertyInfoView *info = details(h);
    // The navigator that receives the web screen: the only one on a phone, the right pane's on a
    // tablet.
    ViewNavigator *nav = h.app->vn() ? h.app->vn() : Model::getInstance()->rightNav();
    // Taken after details() has pushed its screen, which on a phone lies on this same navigator.
    const int before = nav->length();
    info->taxButton_clickHandler();
    // On a phone the details screen is already covered by now, but its handler can still be
    // called; the second call must not push another screen.
    info->taxButton_clickHandler();
    QCOMPARE(nav->length(), before + 1);
    QCOMPARE(h.platform.fakeWebViews->created.size(), 1);
}

void TestWebScreens::systemBrowserOnAndroid_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<bool>("inBrowser");
    QTest::newRow("Android phone") << "galaxy-s3" << true;
    QTest::newRow("Android tablet") << "nexus-7" << true;
    QTest::newRow("iPhone") << "iphone-8" << false;
}

void TestWebScreens::systemBrowserOnAndroid()
{
    QFETCH(QString, device);
    QFETCH(bool, inBrowser);
    AppHarness h(AppHarness::device(device), kSettings);
    h.start();
    const QString pdf = QStringLiteral("http://127.0.0.1:8417/plans/SP-005-10.pdf");
    WebPageOpener::Page page{pdf, QString(), QStringLiteral("Services"), true};
    // The flag asks for the system browser on Android only; other devices show the page in a
    // screen of the app.
    page.systemBrowserOnAndroid = true;
    WebPageOpener::open(details(h), page);
    // The two checks exclude each other: the browser gets the address exactly once and no native
    // view is made, or the browser gets nothing and one view is made.
    QCOMPARE(h.platform.fakeBrowser->opened, inBrowser ? QList<QUrl>{QUrl(pdf)} : QList<QUrl>{});
    QCOMPARE(h.platform.fakeWebViews->created.size(), inBrowser ? 0 : 1);
}

QTEST_MAIN(TestWebScreens)
#include "tst_webScreens.moc"
