// The drop-down: anchored at its button, a screen without navigator created once, closed by
// a press outside and only by that.
#include "Callout.h"
#include "ScreenFixture.h"
#include "ViewRegistry.h"

#include <QtTest>

// The callout makes its screen from a class name, so the class must be registered under that name.
TALVO_REGISTER_VIEW(PlainTestView)

class tst_Callout : public QObject
{
    Q_OBJECT
private slots:
    // Turns any warning into a failure. failOnWarning() holds only for the current test function,
    // so it is set anew before each one.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }
    void opensUnderItsButtonWithAScreen();
    void outsidePressCloses();
    void staysInsideTheStage();
    void holdsAnyItem();
};

struct CalloutFixture : ScreenFixture
{
    CalloutFixture()
    {
        owner.setParentItem(window.contentItem());
        owner.setSize(window.size());
        // Set up by hand, since no navigator pushes this screen.
        owner.setup(&context, nullptr, {});
        button.setParentItem(&owner);
        button.setPosition({100, 20});
        button.setSize({80, 40});
        callout = new Callout(&owner);
        callout->setViewClass("PlainTestView", {{"k", 1}});
        callout->setContentWidth(300);
        callout->setContentHeight(200);
        callout->setAnchorItem(&button);
        // The owner is a PlainTestView too, so entries of its own would look like those of the
        // callout's screen.
        LoggingView::log.clear();
    }
    PlainTestView owner;
    QQuickItem button;
    Callout *callout;
};

void tst_Callout::opensUnderItsButtonWithAScreen()
{
    CalloutFixture f;
    // Naming the class makes nothing yet; the screen is created at the first opening.
    QVERIFY(!f.callout->view());
    f.callout->open();
    QVERIFY(f.callout->isOpen());
    View *view = f.callout->view();
    QVERIFY(view);
    QCOMPARE(view->navigator(), nullptr);
    QCOMPARE(view->handOver().value("k").toInt(), 1);
    QCOMPARE(view->deviceState(), QStringLiteral("IOS_TABLET_LANDSCAPE"));
    QCOMPARE(view->size(), QSizeF(300, 200));
    // The button starts at x 100 and ends at y 20 + 40 = 60.
    QCOMPARE(f.callout->frame()->position(), QPointF(100, 60)); // under the button's left edge
    QCOMPARE(LoggingView::log, QStringList({"PlainTestView:created", "PlainTestView:activated"}));

    f.callout->close();
    QVERIFY(!f.callout->isVisible());
    f.callout->open();
    QCOMPARE(f.callout->view(), view); // kept alive, not made again
    // The second opening adds "activated" but no "created", and not "activated(pop)", as nothing
    // was popped.
    QCOMPARE(LoggingView::log, QStringList({"PlainTestView:created", "PlainTestView:activated",
                                            "PlainTestView:deactivated", "PlainTestView:removed",
                                            "PlainTestView:activated"}));
}

void tst_Callout::outsidePressCloses()
{
    CalloutFixture f;
    QSignalSpy opened(f.callout, &Callout::openedChanged);
    f.callout->open();
    // The frame stands at (100, 60), so this point is (150, 110) in the scene.
    const QPointF inside = f.callout->frame()->mapToScene(QPointF(50, 50));
    QTest::mouseClick(&f.window, Qt::LeftButton, {}, inside.toPoint());
    QVERIFY(f.callout->isOpen());
    // Well beyond the frame, which starts at (100, 60) around a screen of 300 by 200.
    QTest::mouseClick(&f.window, Qt::LeftButton, {}, QPoint(700, 500));
    QVERIFY(!f.callout->isOpen());
    // One signal for opening and one for closing; the press inside added none.
    QCOMPARE(opened.count(), 2);
    QVERIFY(f.callout->view()); // still there for the next opening
}

void tst_Callout::staysInsideTheStage()
{
    CalloutFixture f;
    // The button now ends at y 540, which leaves 60 of the stage's 600 for a screen that asked for
    // 200.
    f.button.setPosition({700, 500});
    f.callout->open();
    const QRectF frame(f.callout->frame()->position(), f.callout->frame()->size());
    QVERIFY(QRectF(0, 0, 800, 600).contains(frame));
    // Still under the button, cut to the room there rather than moved over the button.
    QCOMPARE(frame.top(), 540.0);
    // The screen shrinks with the frame and gets what is left after the padding above and below
    // it.
    QCOMPARE(f.callout->view()->height(),
             frame.height() - 2 * f.callout->frame()->property("padding").toReal());
}

void tst_Callout::holdsAnyItem()
{
    CalloutFixture f;
    // A callout given a ready item instead of a class name takes the item into its frame, sizes it
    // to the content size and has no view.
    Callout list(&f.owner);
    QQuickItem item;
    list.setContentItem(&item);
    list.setContentWidth(120);
    list.setContentHeight(90);
    list.open();
    QVERIFY(list.frame()->isAncestorOf(&item));
    QCOMPARE(item.size(), QSizeF(120, 90));
    QCOMPARE(list.view(), nullptr);
}

QTEST_MAIN(tst_Callout)
#include "tst_callout.moc"
