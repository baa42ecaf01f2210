// The navigator's stack: push by name with hand-over data, covered screens kept, pop, the
// first screen's class, the action bar.
#include "ScreenFixture.h"
#include "SplitViewNavigator.h"
#include "ViewNavigator.h"
#include "ViewRegistry.h"

#include <QtTest>

// Pushing by name looks the class up in the registry, so each screen pushed by name below needs
// its line here.
TALVO_REGISTER_VIEW(StackTestView)
TALVO_REGISTER_VIEW(OtherTestView)
TALVO_REGISTER_VIEW(PlainTestView)

class tst_ViewNavigator : public QObject
{
    Q_OBJECT
private slots:
    // Any warning fails the test, so a test that expects one has to announce it first, as
    // unknownNamePushesNothing() does.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }

    void pushAndPopRunTheLifecycle();
    void coveredScreenStaysAliveAndHidden();
    void unknownNamePushesNothing();
    void neverPopsTheLastScreen();
    void firstViewClassWhereverItStands();
    void actionBarShowsTheActiveScreen();
    void screensFollowTheDeviceState();
    void splitPanes_data();
    void splitPanes();
};

// Fixes the order of calls. On a push the old screen is deactivated, the new one created, the old
// one taken off the stage and the new one activated. On a pop the top screen is deactivated and
// removed before the one below is activated with byPop set.
void tst_ViewNavigator::pushAndPopRunTheLifecycle()
{
    ScreenFixture f;
    ViewNavigator nav(f.window.contentItem());
    nav.setContext(&f.context);
    nav.setSize({400, 600});
    nav.setFirstView("StackTestView");
    View *second = nav.pushView("OtherTestView", {{"from", "search"}}, ViewNavigator::SlideRight);
    QVERIFY(second);
    QCOMPARE(second->handOver().value("from").toString(), QStringLiteral("search"));
    QCOMPARE(second->navigator(), &nav);
    QCOMPARE(nav.lastTransition(), ViewNavigator::SlideRight);
    QCOMPARE(nav.activeView(), second);
    QVERIFY(second->content()); // the look was loaded, with the view handed to it
    QCOMPARE(second->content()->property("view").value<QObject *>(), second);
    nav.popView();
    QCOMPARE(LoggingView::log, QStringList({"StackTestView:created", "StackTestView:activated",
                                            "StackTestView:deactivated", "OtherTestView:created",
                                            "StackTestView:removed", "OtherTestView:activated",
                                            "OtherTestView:deactivated", "OtherTestView:removed",
                                            "StackTestView:activated(pop)"}));
    // The popped screen is deleted later, not within popView(), so its pointer may still be
    // wrapped here. Delivering the posted deletion then destroys it.
    QPointer<View> gone(second);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(gone.isNull());
    QCOMPARE(nav.length(), 1);
}

void tst_ViewNavigator::coveredScreenStaysAliveAndHidden()
{
    ScreenFixture f;
    ViewNavigator nav(f.window.contentItem());
    nav.setContext(&f.context);
    // The template form returns the screen's own type, so counter can be reached without a cast.
    auto *first = nav.pushView<StackTestView>();
    first->counter = 7;
    auto *second = nav.pushView<OtherTestView>();
    QVERIFY(!first->isVisible());
    QVERIFY(second->isVisible());
    // Ordered from the bottom of the stack to the top.
    QCOMPARE(nav.views(), (QList<View *>{first, second}));
    nav.popView();
    QCOMPARE(nav.activeView(), first);
    QVERIFY(first->isVisible());
    // The value survives because the covered screen is hidden and shown again, not made anew.
    QCOMPARE(first->counter, 7);
}

void tst_ViewNavigator::unknownNamePushesNothing()
{
    ScreenFixture f;
    ViewNavigator nav(f.window.contentItem());
    nav.setContext(&f.context);
    nav.pushView("StackTestView");
    // Must come before the push and match the text exactly, since init() makes any other warning a
    // failure.
    QTest::ignoreMessage(QtWarningMsg, "ViewRegistry: no screen named NoSuchView");
    QCOMPARE(nav.pushView("NoSuchView"), nullptr);
    QCOMPARE(nav.length(), 1);
    // A failed push must also leave the current screen active, so the name has to be resolved
    // before anything is deactivated.
    QVERIFY(nav.activeView()->isActive());
}

void tst_ViewNavigator::neverPopsTheLastScreen()
{
    ScreenFixture f;
    ViewNavigator nav(f.window.contentItem());
    nav.setContext(&f.context);
    View *only = nav.pushView("StackTestView");
    // With one screen left this does nothing, not even deactivate it.
    nav.popView();
    QCOMPARE(nav.activeView(), only);
    QVERIFY(only->isActive());
}

void tst_ViewNavigator::firstViewClassWhereverItStands()
{
    ScreenFixture f;
    ViewNavigator nav(f.window.contentItem());
    nav.setContext(&f.context);
    nav.setFirstView("StackTestView");
    QCOMPARE(nav.firstView(), QStringLiteral("StackTestView"));
    QVERIFY(nav.activeViewIsFirstViewClass());
    nav.pushView("OtherTestView");
    QVERIFY(!nav.activeViewIsFirstViewClass());
    // Going back by pushing the first screen's class anew: it counts as the first screen.
    nav.pushView("StackTestView", {}, ViewNavigator::SlideRight);
    // Nothing was popped: the first StackTestView still lies at the bottom, and the one on top is
    // a second object. The check goes by class, not by place in the stack.
    QCOMPARE(nav.length(), 3);
    QVERIFY(nav.activeViewIsFirstViewClass());
}

void tst_ViewNavigator::actionBarShowsTheActiveScreen()
{
    ScreenFixture f;
    ViewNavigator nav(f.window.contentItem());
    nav.setContext(&f.context);
    nav.setSize({400, 600});
    View *first = nav.pushView("StackTestView");
    // Set after the push, so the bar has to follow the active screen's title and not just read it
    // once.
    first->setTitle("Results");
    QVERIFY(nav.actionBar());
    QCOMPARE(nav.actionBar()->property("title").toString(), QStringLiteral("Results"));
    QVERIFY(nav.actionBarHeight() > 0);
    // The screen begins below the bar and gets the rest of the navigator's 600.
    QCOMPARE(first->y(), nav.actionBarHeight());
    QCOMPARE(first->height(), 600 - nav.actionBarHeight());
    QQuickItem *firstNav = first->navigationContent();
    QVERIFY(firstNav);
    QVERIFY(firstNav->isVisible());
    // The screen supplies this item, but it is shown inside the navigator's bar.
    QVERIFY(nav.actionBar()->isAncestorOf(firstNav));

    View *second = nav.pushView("PlainTestView"); // no action-bar content of its own
    second->setTitle("Info");
    QCOMPARE(nav.actionBar()->property("title").toString(), QStringLiteral("Info"));
    // Hidden rather than thrown away, because the pop below has to bring it back.
    QVERIFY(!firstNav->isVisible());
    // A covered screen changing its title does not reach the bar.
    first->setTitle("Results again");
    QCOMPARE(nav.actionBar()->property("title").toString(), QStringLiteral("Info"));

    // Hiding the bar belongs to this screen, not to the navigator. The screen then gets the full
    // height, and after the pop the bar is back.
    second->setActionBarVisible(false);
    QCOMPARE(nav.actionBarHeight(), 0.0);
    QCOMPARE(second->y(), 0.0);
    QCOMPARE(second->height(), 600.0);

    nav.popView();
    // The title changed while the screen was covered was kept, and reaches the bar once the screen
    // is active again.
    QCOMPARE(nav.actionBar()->property("title").toString(), QStringLiteral("Results again"));
    QVERIFY(firstNav->isVisible());
    QVERIFY(nav.actionBarHeight() > 0);
}

void tst_ViewNavigator::screensFollowTheDeviceState()
{
    ScreenFixture f;
    ViewNavigator nav(f.window.contentItem());
    nav.setContext(&f.context);
    View *view = nav.pushView("StackTestView");
    // The fixture starts in IOS_TABLET_LANDSCAPE, and these answers follow the parts of that name.
    QVERIFY(view->isTablet() && view->isLandscape() && !view->isAndroid());
    QSignalSpy spy(view, &View::deviceStateChanged);
    f.context.setDeviceState("ANDROID_PHONE_PORTRAIT");
    // System, device kind and orientation change together, yet the screen signals once. Setting
    // the same state again below signals nothing.
    QCOMPARE(spy.count(), 1);
    QVERIFY(view->isPhone() && !view->isLandscape() && view->isAndroid());
    f.context.setDeviceState("ANDROID_PHONE_PORTRAIT");
    QCOMPARE(spy.count(), 1);
}

void tst_ViewNavigator::splitPanes_data()
{
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<QRectF>("first");
    QTest::addColumn<QRectF>("second");
    // The panes stand 5 apart: the second begins at 300 + 5 = 305 and gets 800 - 305 = 495. One
    // above the other it begins at 250 + 5 = 255 and gets 600 - 255 = 345.
    QTest::newRow("side by side") << false << QRectF(0, 0, 300, 600) << QRectF(305, 0, 495, 600);
    QTest::newRow("one above the other")
        << true << QRectF(0, 0, 800, 250) << QRectF(0, 255, 800, 345);
}

void tst_ViewNavigator::splitPanes()
{
    QFETCH(bool, vertical);
    QFETCH(QRectF, first);
    QFETCH(QRectF, second);
    ScreenFixture f;
    SplitViewNavigator svn(f.window.contentItem());
    svn.setContext(&f.context);
    // Both sizes are set in both rows, but each direction uses one: the width side by side, the
    // height one above the other.
    svn.setFirstPaneWidth(300);
    svn.setFirstPaneHeight(250);
    svn.setSize({800, 600});
    // Set after the size, so in the vertical row the panes must be laid out again on this change.
    svn.setVertical(vertical);
    auto rect = [](QQuickItem *i) { return QRectF(i->position(), i->size()); };
    QCOMPARE(rect(svn.first()), first);
    QCOMPARE(rect(svn.second()), second);
}

QTEST_MAIN(tst_ViewNavigator)
#include "tst_viewNavigator.moc"
