// The Android BACK key: consumed always, pops the left pane or the phone stack one screen
// unless its active screen is of the first screen's class, never the right pane, nothing on
// key up, nothing installed on iOS, and a screen's own claim acts alone.
#include "AppHarness.h"
#include "Model.h"
#include "View.h"
#include "ViewRegistry.h"

#include <QtTest>

namespace {
class ClaimingView : public View
{
    Q_OBJECT
public:
    int claims = 0;

protected:
    QUrl contentUrl() const override
    {
        return QUrl::fromLocalFile(QStringLiteral(TEST_QML_DIR "/TestScreen.qml"));
    }
    bool backKeyPressed() override
    {
        ++claims;
        return true;
    }
};
} // namespace

// Screens without a BACK rule of their own.
class PlainScreen : public View
{
    Q_OBJECT
protected:
    QUrl contentUrl() const override
    {
        return QUrl::fromLocalFile(QStringLiteral(TEST_QML_DIR "/TestScreen.qml"));
    }
};
class OtherPlainScreen : public PlainScreen
{
    Q_OBJECT
};

TALVO_REGISTER_VIEW(ClaimingView)
TALVO_REGISTER_VIEW(PlainScreen)
TALVO_REGISTER_VIEW(OtherPlainScreen)

namespace {
// What the device sends; true when the app consumed it.
bool sendBack(QWindow *window, QEvent::Type type = QEvent::KeyPress)
{
    QKeyEvent event(type, Qt::Key_Back, Qt::NoModifier);
    return QCoreApplication::sendEvent(window, &event);
}

QStringList stack(ViewNavigator *nav)
{
    QStringList names;
    for (View *v : nav->views())
        names << v->className();
    return names;
}
} // namespace

class tst_BackKey : public QObject
{
    Q_OBJECT
private slots:
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }
    void phonePopsOneScreen();
    void firstScreenClassStopsWhereverItStands();
    void keyUpDoesNothing();
    void tabletNeverPopsTheRightPane();
    void claimedPressActsOnce();
    void iosHasNoBackHandling();
    void escapeOnTheEmulatedDevice();
};

void tst_BackKey::phonePopsOneScreen()
{
    AppHarness h(AppHarness::device("nexus-5"));
    h.start();
    QVERIFY(h.app->backKeyInstalled());
    ViewNavigator *vn = h.app->vn();
    vn->pushView("PlainScreen");
    vn->pushView("OtherPlainScreen");
    QVERIFY(sendBack(&h.window));
    QCOMPARE(stack(vn), QStringList({"SearchView", "PlainScreen"}));
    QVERIFY(sendBack(&h.window));
    QCOMPARE(stack(vn), QStringList({"SearchView"}));
    // At the first screen BACK is still consumed: the app never closes.
    QVERIFY(sendBack(&h.window));
    QCOMPARE(stack(vn), QStringList({"SearchView"}));
    QVERIFY(h.window.isVisible());
}

void tst_BackKey::firstScreenClassStopsWhereverItStands()
{
    AppHarness h(AppHarness::device("galaxy-s3"));
    h.start();
    ViewNavigator *vn = h.app->vn();
    vn->pushView("PlainScreen");
    vn->pushView("SearchView", {}, ViewNavigator::SlideRight); // going back by a new push
    sendBack(&h.window);
    QCOMPARE(stack(vn), QStringList({"SearchView", "PlainScreen", "SearchView"}));
}

void tst_BackKey::keyUpDoesNothing()
{
    AppHarness h(AppHarness::device("nexus-5"));
    h.start();
    h.app->vn()->pushView("PlainScreen");
    QVERIFY(sendBack(&h.window, QEvent::KeyRelease));
    QCOMPARE(h.app->vn()->length(), 2);
}

void tst_BackKey::tabletNeverPopsTheRightPane()
{
    AppHarness h(AppHarness::device("galaxy-tab-s8"));
    h.start();
    h.app->rightNav()->pushView("PlainScreen"); // a screen over the map
    QVERIFY(sendBack(&h.window));
    QCOMPARE(stack(h.app->rightNav()), QStringList({"MapView", "PlainScreen"}));
    QCOMPARE(stack(h.app->leftNav()), QStringList({"ResultsView"}));
    h.app->leftNav()->pushView("OtherPlainScreen");
    sendBack(&h.window);
    QCOMPARE(stack(h.app->leftNav()), QStringList({"ResultsView"}));
    QCOMPARE(h.app->rightNav()->length(), 2);
}

void tst_BackKey::claimedPressActsOnce()
{
    AppHarness h(AppHarness::device("nexus-5"));
    h.start();
    ViewNavigator *vn = h.app->vn();
    vn->pushView("PlainScreen");
    auto *claiming = vn->pushView<ClaimingView>();
    QVERIFY(claiming);
    sendBack(&h.window);
    sendBack(&h.window, QEvent::KeyRelease);
    QCOMPARE(claiming->claims, 1);
    QCOMPARE(vn->length(), 3);
}

void tst_BackKey::iosHasNoBackHandling()
{
    AppHarness h(AppHarness::device("iphone-8"));
    h.start();
    QVERIFY(!h.app->backKeyInstalled());
    h.app->vn()->pushView("PlainScreen");
    sendBack(&h.window);
    QCOMPARE(h.app->vn()->length(), 2);
}

void tst_BackKey::escapeOnTheEmulatedDevice()
{
    AppHarness h(AppHarness::device("galaxy-s3"));
    h.start();
    h.app->vn()->pushView("PlainScreen");
    QTest::keyClick(&h.window, Qt::Key_Escape);
    QCOMPARE(stack(h.app->vn()), QStringList({"SearchView"}));
}

QTEST_MAIN(tst_BackKey)
#include "tst_backKey.moc"
