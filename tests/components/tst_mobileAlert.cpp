// The message box: modal, centred over its parent, centred again on every resize, and gone
// once either button has been clicked.
#include "AppHarness.h"
#include "MobileAlert.h"
#include "View.h"

#include <QQmlComponent>
#include <QtTest>
#include <functional>

namespace {
// Stands under the box and counts the left presses that reach it, so a test can tell a blocked
// press from one let through. A QQuickItem accepts no mouse buttons until told to, hence the
// constructor.
struct PressCounter : QQuickItem
{
    int presses = 0;
    PressCounter() { setAcceptedMouseButtons(Qt::LeftButton); }
    void mousePressEvent(QMouseEvent *e) override
    {
        ++presses;
        e->accept();
    }
};

// Searches depth first and looks at a child before that child's own children, so asking for "OK"
// with type "QQuickItem" gives the outermost item with that text, the button rather than the label
// inside it. The type "QQuickText" narrows the match to text elements. The root itself is not
// tested, and null means nothing matched.
QQuickItem *findByText(QQuickItem *root, const QString &text, const char *type)
{
    for (QQuickItem *child : root->childItems()) {
        if (child->property("text").toString() == text && child->inherits(type))
            return child;
        if (QQuickItem *found = findByText(child, text, type))
            return found;
    }
    return nullptr;
}

// Gives the middle of an item in another item's coordinates, so that two items with different
// parents can be compared.
QPointF centreIn(QQuickItem *item, QQuickItem *in)
{
    return item->mapToItem(in, QPointF(item->width() / 2, item->height() / 2));
}
} // namespace

// Each test builds a harness of its own for a named device. The last two, titleWindowStates and
// buttonSkins, create the QML skins from inline text and need no alert.
class tst_MobileAlert : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test drops the warning patterns when a test function ends, so they are set before each
    // one. The pattern matches any text: a single QML binding warning fails the test.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }
    void modalAndCentred();
    void centredAgainOnRotation();
    void goneAfterEitherButton_data();
    void goneAfterEitherButton();
    void emptyMessageAndLongTitle();
    void markupShownAsText();
    void buttonsInsideTheBox_data();
    void buttonsInsideTheBox();
    void titleWindowStates_data();
    void titleWindowStates();
    void buttonSkins_data();
    void buttonSkins();
};

// Clicks the same point with the box open and then closed, and compares what reaches an item lying
// below.
void tst_MobileAlert::modalAndCentred()
{
    AppHarness h(AppHarness::device("ipad-2"));
    h.start();
    // Declared after the harness, so it is destroyed first and takes itself out of the app's
    // children while the app still exists.
    PressCounter under;
    under.setParentItem(h.app.get());
    under.setSize(h.app->size());
    under.setZ(5);
    View *map = h.app->rightNav()->activeView();
    auto *alert = new MobileAlert(map);
    alert->setMessage("You are located outside of Tarv County.");
    alert->show(map, true, "Outside County");
    QVERIFY(alert->isOpen());
    QQuickItem *box = alert->box();
    QCOMPARE(box->width(), h.app->width() * 0.7);
    // Over the map pane, as centred as the stage allows: wider than the pane, it stops at the
    // stage's right edge.
    QCOMPARE(centreIn(box, h.app->overlay()).y(), centreIn(map, h.app->overlay()).y());
    QCOMPARE(box->x() + box->width(), h.app->width());
    // The box is 0.7 of the stage wide and ends at its right edge, so it begins at 30 percent of
    // the width; a point 5 from the left is outside the box but still blocked.
    QTest::mouseClick(&h.window, Qt::LeftButton, {}, QPoint(5, h.window.height() - 5));
    QCOMPARE(under.presses, 0); // nothing under the box takes touches
    h.snapshot("alert-ipad-2");
    alert->close();
    // The same click now counts, which shows that the zero above came from the alert and not from
    // a point the counter fails to cover.
    QTest::mouseClick(&h.window, Qt::LeftButton, {}, QPoint(5, h.window.height() - 5));
    QCOMPARE(under.presses, 1);
}

// Both the width and the centre are compared after the turn, so a box that kept its portrait
// measures would fail. The centre is compared on both axes here, unlike on the tablet, where the
// stage's edge stops the box.
void tst_MobileAlert::centredAgainOnRotation()
{
    AppHarness h(AppHarness::device("nexus-5"));
    h.start();
    View *form = h.app->vn()->activeView();
    auto *alert = new MobileAlert(form);
    alert->setMessage("No Properties Match Search Criteria");
    alert->show(form, true, "No Results");
    h.rotate();
    QCOMPARE(alert->box()->width(), h.app->width() * 0.7);
    QCOMPARE(centreIn(alert->box(), h.app->overlay()), centreIn(form, h.app->overlay()));
    h.snapshot("alert-nexus-5-rotated");
}

void tst_MobileAlert::goneAfterEitherButton_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("OK") << "OK";
    QTest::newRow("Close") << "Close";
}

void tst_MobileAlert::goneAfterEitherButton()
{
    QFETCH(QString, button);
    AppHarness h(AppHarness::device("ipad-2"));
    h.start();
    View *map = h.app->rightNav()->activeView();
    // A QPointer turns null when its object is destroyed, so the checks below tell a deleted alert
    // from one that is merely hidden.
    QPointer<MobileAlert> alert = new MobileAlert(map);
    alert->setMessage("Street View not available for this location");
    alert->show(map, true, "No Street View");
    QPointer<QQuickItem> box = alert->box();
    QQuickItem *b = findByText(box, button, "QQuickItem");
    QVERIFY(b);
    // mouseClick takes window coordinates, hence the mapping of the button's middle to the scene.
    QTest::mouseClick(&h.window, Qt::LeftButton, {},
                      b->mapToScene(QPointF(b->width() / 2, b->height() / 2)).toPoint());
    // Objects passed to deleteLater go when their DeferredDelete events are delivered. Delivering
    // them here lets the null checks see the result without a running event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(alert.isNull());
    QVERIFY(box.isNull());
    const QList<QQuickItem *> left = h.app->overlay()->childItems();
    // The overlay may keep children of its own, but none that is visible at z 1000 or above.
    QVERIFY(std::none_of(left.begin(), left.end(),
                         [](QQuickItem *i) { return i->isVisible() && i->z() >= 1000; }));
    h.rotate(); // nothing of it is left to move or show
}

void tst_MobileAlert::emptyMessageAndLongTitle()
{
    AppHarness h(AppHarness::device("iphone-se"));
    h.start();
    View *form = h.app->vn()->activeView();
    auto *alert = new MobileAlert(form);
    // No message is set, and eighty wide letters make a title that cannot fit in the box.
    alert->show(form, true, QString(80, QLatin1Char('W')));
    QQuickItem *box = alert->box();
    QQuickItem *ok = findByText(box, "OK", "QQuickItem");
    QQuickItem *close = findByText(box, "Close", "QQuickItem");
    QVERIFY(ok && close && ok->isVisible() && close->isVisible());
    QQuickItem *title = findByText(box, QString(80, QLatin1Char('W')), "QQuickText");
    QVERIFY(title);
    QCOMPARE(title->x(), 6.0); // wider than the box: starts at the left padding
    // Title, an empty content line and the control bar, plus 66 of paddings and gaps.
    auto *message = box->findChild<QQuickItem *>("message");
    QVERIFY(message && message->height() > 0);
    QCOMPARE(message->property("text").toString(), QString());
    QCOMPARE(box->height(), title->height() + message->height() + ok->height() + 66);
}

// The text property gives back the source string whether or not it is read as markup, so finding
// it proves little. The line count decides: taken as markup, "T<br>U" would break into two lines.
void tst_MobileAlert::markupShownAsText()
{
    AppHarness h(AppHarness::device("nexus-7"));
    h.start();
    View *form = h.app->rightNav()->activeView();
    auto *alert = new MobileAlert(form);
    alert->setMessage("A<br>B &amp;");
    alert->show(form, true, "T<br>U");
    for (const char *text : {"A<br>B &amp;", "T<br>U"}) {
        QQuickItem *shown = findByText(alert->box(), text, "QQuickText");
        QVERIFY2(shown, text);
        QCOMPARE(shown->property("lineCount").toInt(), 1);
    }
}

// The column shrunk says whether the buttons must be narrower than their own 127. On a stage 320
// wide, for instance, the box is 224 and has 212 inside its paddings of 6, too little for two
// buttons of 127, which need 254 before any gap.
void tst_MobileAlert::buttonsInsideTheBox_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<bool>("shrunk");
    QTest::newRow("iphone-se") << "iphone-se" << true;
    QTest::newRow("galaxy-s3") << "galaxy-s3" << true;
    QTest::newRow("ipad-2") << "ipad-2" << false;
}

// Narrow phones: the two buttons share the box's inner width instead of running past its
// edges; where they fit they keep their own size.
void tst_MobileAlert::buttonsInsideTheBox()
{
    QFETCH(QString, device);
    QFETCH(bool, shrunk);
    AppHarness h(AppHarness::device(device));
    h.start();
    // Tablets have no single navigator, so vn() is null there and the right pane's view is used.
    View *view = h.app->vn() ? h.app->vn()->activeView() : h.app->rightNav()->activeView();
    auto *alert = new MobileAlert(view);
    alert->setMessage("No Properties Match Search Criteria");
    alert->show(view, true, "No Results");
    QQuickItem *box = alert->box();
    QQuickItem *ok = findByText(box, "OK", "QQuickItem");
    QQuickItem *close = findByText(box, "Close", "QQuickItem");
    QVERIFY(ok && close);
    // The buttons sit deeper in the box's item tree, so their own x is not relative to the box.
    auto inBox = [box](QQuickItem *i) {
        return i->mapRectToItem(box, QRectF(QPointF(), i->size()));
    };
    // The bar places its buttons when it is next polished.
    QTRY_VERIFY(inBox(close).right() <= box->width() - 6.0 + 1e-6);

    // The small tolerance absorbs floating-point rounding from the scaled widths.
    QCOMPARE_GE(inBox(ok).left(), 6.0 - 1e-6);
    QVERIFY(inBox(ok).right() < inBox(close).left());
    QCOMPARE(ok->width(), close->width());
    QCOMPARE(ok->width() < 127, shrunk);
    QVERIFY(qAbs(inBox(ok).left() - (box->width() - inBox(close).right())) < 1e-6); // centred
    h.snapshot("alert-buttons-" + device);
}

// Two independent choices make the four states: which bottom element shows, and whether the frame
// is dimmed to half.
void tst_MobileAlert::titleWindowStates_data()
{
    QTest::addColumn<QString>("windowState");
    QTest::addColumn<bool>("controlBar");
    QTest::addColumn<qreal>("opacity");
    QTest::newRow("normal") << "normal" << false << 1.0;
    QTest::newRow("normalWithControlBar") << "normalWithControlBar" << true << 1.0;
    QTest::newRow("disabled") << "disabled" << false << 0.5;
    QTest::newRow("disabledWithControlBar") << "disabledWithControlBar" << true << 0.5;
}

void tst_MobileAlert::titleWindowStates()
{
    QFETCH(QString, windowState);
    QFETCH(bool, controlBar);
    QFETCH(qreal, opacity);
    AppHarness h(AppHarness::device("ipad-2"));
    // The order of declaration matters: the created object goes first, then the component, and the
    // harness with its engine last.
    QQmlComponent component(&h.engine);
    // setData compiles the text as if it stood at the given URL, so relative names resolve from
    // the module's directory.
    component.setData("import QtQuick\nimport Talvo\nTitleWindowSkin { width: 300; title: \"T\"; "
                      "controlBarContent: [ButtonSkin { text: \"A\" }] }",
                      QUrl("qrc:/qt/qml/Talvo/Probe.qml"));
    std::unique_ptr<QObject> object(component.create());
    auto *skin = qobject_cast<QQuickItem *>(object.get());
    QVERIFY2(skin, qPrintable(component.errorString()));
    skin->setProperty("windowState", windowState);
    QQuickItem *close = findByText(skin, "Close", "QQuickItem");
    QQuickItem *a = findByText(skin, "A", "QQuickItem");
    QVERIFY(close && a);
    QCOMPARE(close->isVisible(), !controlBar);
    QCOMPARE(a->parentItem()->isVisible(), controlBar);
    QCOMPARE(skin->opacity(), opacity);
    // The frame measures itself again after the switch: the bottom element's height counts.
    QQuickItem *bottom = controlBar ? a->parentItem() : close;
    // There is no message here, so the height is title, one bottom element and the same 66 as in
    // emptyMessageAndLongTitle. Counting the hidden element too would make the frame too tall.
    QQuickItem *title = findByText(skin, "T", "QQuickText");
    QCOMPARE(skin->height(), title->height() + bottom->height() + 66);
}

// The column shadow is the y of the first text found less that of the second: 1 means the first
// lies one unit lower, -1 one unit higher.
void tst_MobileAlert::buttonSkins_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<qreal>("shadow");
    QTest::addColumn<qreal>("pictureOpacity");
    QTest::newRow("ButtonSkin") << "ButtonSkin" << 1.0 << 1.0;
    QTest::newRow("TitleWindowButtonSkin") << "TitleWindowButtonSkin" << -1.0 << 0.85;
}

void tst_MobileAlert::buttonSkins()
{
    QFETCH(QString, type);
    QFETCH(qreal, shadow);
    QFETCH(qreal, pictureOpacity);
    // A 320 device: the skins still take their 160 pictures, the app's scale does the rest.
    AppHarness h(AppHarness::device("ipad-pro-12.9"));
    QQmlComponent component(&h.engine);
    component.setData(("import QtQuick\nimport Talvo\n" + type + " { text: \"Go\" }").toUtf8(),
                      QUrl("qrc:/qt/qml/Talvo/Probe.qml"));
    std::unique_ptr<QObject> object(component.create());
    auto *button = qobject_cast<QQuickItem *>(object.get());
    QVERIFY2(button, qPrintable(component.errorString()));
    // This natural width of 127 is the limit that buttonsInsideTheBox compares with.
    QCOMPARE(button->size(), QSizeF(127, 43));
    QList<QQuickItem *> labels;
    // A std::function, because the lambda calls itself by name, which one declared with auto could
    // not do.
    std::function<void(QQuickItem *)> collect = [&](QQuickItem *i) {
        for (QQuickItem *c : i->childItems()) {
            if (c->inherits("QQuickText") && c->property("text").toString() == "Go")
                labels << c;
            collect(c);
        }
    };
    collect(button);
    QCOMPARE(labels.size(), 2); // the label and its shadow copy
    QCOMPARE(labels[0]->y() - labels[1]->y(), shadow);
    int pictures = 0;
    // Only direct children are looked at, so a border image nested deeper would not count towards
    // the two.
    for (QQuickItem *c : button->childItems()) {
        if (c->inherits("QQuickBorderImage")) {
            ++pictures;
            QCOMPARE(c->opacity(), pictureOpacity);
            QCOMPARE(c->size(), button->size());
            QVERIFY2(c->property("source").toString().startsWith("qrc:/assets/160/"),
                     qPrintable(c->property("source").toString()));
        }
    }
    QCOMPARE(pictures, 2); // back and face
}

QTEST_MAIN(tst_MobileAlert)
#include "tst_mobileAlert.moc"
