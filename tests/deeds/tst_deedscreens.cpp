// The deeds, photos and address screens on emulated tablets and phones: the deed rows and their
// buttons, where a document opens, the photo list's direction, its pictures loading over the
// network one by one, the address lists, and the way back. End to end from a details screen
// against the local county services; with TALVO_SNAPSHOT_DIR set, a picture of each screen.
#include "BrisvelAddress.h"
#include "BrisvelAddressView.h"
#include "CountyScreens.h"
#include "Deed.h"
#include "DeedListModel.h"
#include "DeedView.h"
#include "Model.h"
#include "PhotoListModel.h"
#include "PhotoView.h"
#include "PropertyInfoView.h"
#include "ResultsView.h"
#include "TarvAddress.h"
#include "TarvAddressView.h"
#include "ViewNavigator.h"
#include "ViewRegistry.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlComponent>
#include <QQuickItem>
#include <QtTest>

namespace {

// Goes between the server's base address and a photo's own folder and file. It starts with a
// slash, so the same text followed by folder and file is also the path given to setFault.
const QString kPhotoDir = QStringLiteral("/realestate/photos/mvideo/");

// Book, page and date are the same in each test deed; what varies are the two document numbers,
// and an empty one means the row offers no button for that document.
std::shared_ptr<Deed> deed(const QString &docNum, const QString &bomDocNum)
{
    auto d = std::make_shared<Deed>();
    d->setDeedBook(QString("012345"));
    d->setDeedPage(QString("0678"));
    d->setDeedDate(QString("03/07/2004"));
    d->setDeedDocNum(docNum);
    d->setBomDocNum(bomDocNum);
    return d;
}

// Each QVariant holds a shared_ptr, so the deeds live on in the list after the caller's own list
// is gone. The tests call this before the deeds screen is pushed.
void setDeeds(const QList<std::shared_ptr<Deed>> &deeds)
{
    Model *model = Model::getInstance();
    QVariantList items;
    for (const auto &d : deeds)
        items << QVariant::fromValue(d);
    // The list is parented to the shared model rather than to a local of the test, so it stays
    // valid after this function returns.
    model->setDeeds(new ObservableList(items, model));
}

// Carries a width and no height, unlike the placeholder below, which is one by one. An empty label
// and message are given so that the item has the same text keys as the placeholder.
QVariantMap photoItem(const QString &icon)
{
    return {{"icon", icon}, {"width", 400}, {"label", QString()}, {"message", QString()}};
}

// Stands first in each non-empty photo list set here, so pictures begin at index 1. Its empty icon
// is never loaded: its status is expected to be None, and its row hidden.
const QVariantMap kPlaceholder{
    {"icon", QString()}, {"width", 1}, {"height", 1}, {"label", QString()}, {"message", QString()}};

// An empty list is allowed too, and then not even the placeholder is there. Order matters to the
// callers, which check rows and statuses by position.
void setPhotos(const QVariantList &items)
{
    Model *model = Model::getInstance();
    model->setPhotos(new ObservableList(items, model));
}

// Searches by class name because Qt keeps QQuickListView in its private headers. Gives the first
// list found at any depth under the screen's content, or null when there is none, so the tests
// that open a list check it before use.
QQuickItem *listOf(View *view)
{
    const auto items = view->content()->findChildren<QQuickItem *>();
    for (QQuickItem *item : items) {
        if (item->inherits("QQuickListView"))
            return item;
    }
    return nullptr;
}

// The items of a list's rows, in row order (those it has made).
QList<QQuickItem *> rowItems(QQuickItem *list)
{
    // A ListView places its rows under contentItem, not directly under itself, so the rows have to
    // be looked for there.
    auto *content = list->property("contentItem").value<QQuickItem *>();
    QList<QQuickItem *> rows;
    for (QQuickItem *child : content->childItems()) {
        // contentItem can hold items that are not rows. A row is known by having one of these
        // properties at all, whatever its value: the placeholder's empty icon is still a valid
        // QVariant, so its row is counted.
        if (child->property("index").isValid() || child->property("icon").isValid())
            rows << child;
    }
    // The order of childItems need not be row order. Rows share x in a vertical list and y in a
    // horizontal one, so the sum sorts along either direction: rows at (0, 0) and (0, 90) compare
    // as 0 and 90.
    std::sort(rows.begin(), rows.end(),
              [](QQuickItem *a, QQuickItem *b) { return a->x() + a->y() < b->x() + b->y(); });
    return rows;
}

QList<QQuickItem *> buttonsOf(QQuickItem *row)
{
    QList<QQuickItem *> buttons;
    for (QQuickItem *item : row->findChildren<QQuickItem *>()) {
        // The class name of a type written in QML carries a generated suffix, so only its
        // beginning can be compared.
        if (QString(item->metaObject()->className()).startsWith("ButtonSkin"))
            buttons << item;
    }
    return buttons;
}

// Finds hidden buttons as well, so a result does not mean that the button is shown. The text must
// match whole, line break included, as in "View\nMap"; null when no button has it.
QQuickItem *button(QQuickItem *row, const QString &text)
{
    for (QQuickItem *b : buttonsOf(row)) {
        if (b->property("text").toString() == text)
            return b;
    }
    return nullptr;
}

// Clicks through the window, so the event goes to whatever lies at that point. The position is in
// the item's own coordinates; a negative x, as in the default, means the item's centre.
void tap(AppHarness &h, QQuickItem *item, QPointF at = {-1, -1})
{
    if (at.x() < 0)
        at = QPointF(item->width() / 2, item->height() / 2);
    QTest::mouseClick(&h.window, Qt::LeftButton, {}, item->mapToScene(at).toPoint());
}

} // namespace

// Qt Test runs the private slots as tests, in the order declared, and a slot ending in _data
// supplies the rows for the test of that name. QObject has to stay the first base for moc;
// CountyScreens brings the county server and the helpers that open screens on it.
class TestDeedScreens : public QObject, CountyScreens
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void deedRowButtons_data();
    void deedRowButtons();
    void deedTaps();
    void deedDocumentOpens_data();
    void deedDocumentOpens();
    void deedOnTabletReusesPage();
    void backPushesDetails_data();
    void backPushesDetails();
    void photoListDirection_data();
    void photoListDirection();
    void photoPicturesLoadOneByOne();
    void wideInTallFrame();
    void addressLists();
    void endToEnd_data();
    void endToEnd();
    void twoQuickTapsOpenOneScreen_data();
    void twoQuickTapsOpenOneScreen();

private:
    QString photoUrl(const County::Photo &p) const;
};

void TestDeedScreens::initTestCase()
{
    // Runs once before the first test, so the tests share one server.
    startCounty();
}

void TestDeedScreens::init()
{
    // Runs before every test function and again before each of its data rows, so a row does not
    // start from what the previous one left to be reset.
    resetCounty();
}

// Joins the pieces as plain text: a folder "0012" and a name "a.jpg" give the base address
// followed by /realestate/photos/mvideo/0012/a.jpg.
QString TestDeedScreens::photoUrl(const County::Photo &p) const
{
    return m_county->baseUrl().toString() + kPhotoDir + p.imageDir + "/" + p.imageName;
}

// ---- deeds

void TestDeedScreens::deedRowButtons_data()
{
    QTest::addColumn<QString>("docNum");
    QTest::addColumn<QString>("bomDocNum");
    // The labels expected to be visible, from left to right; the test gathers them in that same
    // order and compares the whole list.
    QTest::addColumn<QStringList>("buttons");
    QTest::newRow("both") << "2004017"
                          << "BM2004-0042" << QStringList{"View\nDeed", "View\nMap"};
    QTest::newRow("map only") << ""
                              << "BM2004-0042" << QStringList{"View\nMap"};
    QTest::newRow("deed only") << "2004017"
                               << "" << QStringList{"View\nDeed"};
    QTest::newRow("neither") << ""
                             << "" << QStringList{};
}

// Each row is first given a deed with both numbers, then the row's deed: as a list reuses it.
void TestDeedScreens::deedRowButtons()
{
    QFETCH(QString, docNum);
    QFETCH(QString, bomDocNum);
    QFETCH(QStringList, buttons);
    AppHarness h(AppHarness::device("nexus-7"));
    // The row is made straight from its QML file, with no list around it, so its padding, button
    // places and implicit size can be measured on their own.
    QQmlComponent component(&h.engine, QUrl("qrc:/qt/qml/Talvo/DeedRenderer.qml"));
    std::unique_ptr<QQuickItem> row(
        qobject_cast<QQuickItem *>(component.createWithInitialProperties(
            {{"deedText", "Book: 012345 Page: 0678 Date: 03/07/2004"},
             {"deedDocNum", "1"},
             {"bomDocNum", "BM1"},
             {"width", 320}})));
    QVERIFY2(row, qPrintable(component.errorString()));
    // Sets the visual parent only, which puts the row in the window. The unique_ptr still owns it
    // and, being declared after the harness and the component, destroys it before them.
    row->setParentItem(h.window.contentItem());
    // Changing the numbers after creation makes the test fail for a row that decides about its
    // buttons just once, when it is made.
    row->setProperty("deedDocNum", docNum);
    row->setProperty("bomDocNum", bomDocNum);

    QQuickItem *text = nullptr;
    for (QQuickItem *item : row->findChildren<QQuickItem *>()) {
        // The buttons have texts of their own deeper down; the deed's text is the one that is a
        // direct child of the row.
        if (item->inherits("QQuickText") && item->parentItem() == row.get())
            text = item;
    }
    QVERIFY(text);
    const qreal top = row->property("topPadding").toReal();
    const qreal bottom = row->property("bottomPadding").toReal();
    const qreal left = row->property("leftPadding").toReal();
    QCOMPARE(row->property("verticalGap").toReal(), 10);

    QStringList shown;
    // The place where the next visible button must stand. It moves on by 80 for a shown button and
    // not for a hidden one, so with a map number alone "View\nMap" is expected at the left
    // padding, not 80 further right.
    qreal x = left;
    for (const QString &label : {QString("View\nDeed"), QString("View\nMap")}) {
        QQuickItem *b = button(row.get(), label);
        // Both buttons must exist in every case; a missing number hides its button rather than
        // removing it.
        QVERIFY(b);
        if (!b->isVisible())
            continue;
        shown << label;
        // Side by side, the deed first, 10 apart, a gap below the text.
        const QPointF at = b->mapToItem(row.get(), QPointF(0, 0));
        QCOMPARE(at, QPointF(x, text->y() + text->height() + 10));
        QCOMPARE(b->size(), QSizeF(70, 60));
        x += 70 + 10;
    }
    QCOMPARE(shown, buttons);
    const qreal textOnly = top + text->height() + bottom;
    // Hidden buttons must leave no space behind: the row is 70 higher, a gap of 10 and a button of
    // 60, when at least one is shown, and exactly as high as its padded text when none is.
    QCOMPARE(row->implicitHeight(), buttons.isEmpty() ? textOnly : textOnly + 10 + 60);
    // The buttons count with the width of one, 70, even when both are shown; a text wider than
    // that decides the width.
    QCOMPARE(row->implicitWidth(), std::max(text->implicitWidth(), buttons.isEmpty() ? 0. : 70.) +
                                       left + row->property("rightPadding").toReal());
}

// Tapping a row's text opens nothing; its buttons open their own numbers. An Android phone
// sends documents to the system browser.
void TestDeedScreens::deedTaps()
{
    Settings settings = Settings::defaults();
    settings.countyWeb = QUrl("http://county.example");
    AppHarness h(AppHarness::device("galaxy-s3"), settings);
    h.start();
    // The second deed has no numbers, so its row has no visible button and a tap at its centre can
    // only land on the row itself.
    setDeeds({deed("2004017", "BM2004-0042"), deed("", "")});
    auto *view = h.app->vn()->pushView<DeedView>();
    QQuickItem *list = listOf(view);
    QVERIFY(list);
    QTRY_COMPARE(rowItems(list).size(), 2);
    QQuickItem *first = rowItems(list).at(0);
    // Taken by reference, so the checks further down see what later taps add.
    auto &opened = h.platform.fakeBrowser->opened;

    // Near the right edge and 12 below the top, which is in the text's part of the row: the
    // buttons start at the left and stand below the text.
    tap(h, first, QPointF(first->width() - 5, 12));
    tap(h, rowItems(list).at(1));
    QVERIFY(opened.isEmpty());
    // Taps must not select a row either; -1 is a list's value for no current item.
    QCOMPARE(list->property("currentIndex").toInt(), -1);

    // The map is tapped before the deed, against their order on screen, so the recorded order
    // shows that each button opened its own number.
    tap(h, button(first, "View\nMap"));
    tap(h, button(first, "View\nDeed"));
    const QString page = "http://county.example/tarnivel/pdfview.aspx?RecordDate=&docid=";
    QCOMPARE(opened, (QList<QUrl>{QUrl(page + "BM2004-0042"), QUrl(page + "2004017")}));
    QCOMPARE(h.app->vn()->activeView(), view);
    h.snapshot("galaxy-s3-deeds-sample");
}

// On Android the document goes to the browser whatever the size of the device. On iOS the size
// decides: a tablet shows it in the right pane, a phone pushes a screen over the deeds.
void TestDeedScreens::deedDocumentOpens_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("opens"); // "browser", or the web-page screen pushed
    QTest::newRow("android tablet") << "galaxy-tab-s8"
                                    << "browser";
    QTest::newRow("android phone") << "nexus-5"
                                   << "browser";
    QTest::newRow("ios tablet") << "ipad-2"
                                << "WebView";
    QTest::newRow("ios phone") << "iphone-8"
                               << "PdfView";
}

void TestDeedScreens::deedDocumentOpens()
{
    QFETCH(QString, device);
    QFETCH(QString, opens);
    // The web-page screens are optional in a build. The browser rows need none of them and run
    // anyway.
    if (opens != "browser" && !ViewRegistry::contains(opens))
        QSKIP("web-page screens not built");
    Settings settings = Settings::defaults();
    // The port is there to show that the document's address keeps it.
    settings.countyWeb = QUrl("http://county.example:8417");
    const QString url =
        "http://county.example:8417/tarnivel/pdfview.aspx?RecordDate=&docid=BM2004-0042";
    auto h = std::make_unique<AppHarness>(AppHarness::device(device), settings);
    h->start();
    setDeeds({deed("2004017", "BM2004-0042")});
    ViewNavigator *nav = accountNav(*h);
    ViewNavigator *right = h->app->rightNav();
    // There may be no right pane, in which case 0 stands for its length, so the browser rows can
    // make one comparison on tablets and phones alike.
    const int rightLength = right ? right->length() : 0;
    auto *view = nav->pushView<DeedView>();
    const int length = nav->length();

    view->mapButton_clickHandler(0);
    if (opens == "browser") {
        QCOMPARE(h->platform.fakeBrowser->opened, QList<QUrl>{QUrl(url)});
        QCOMPARE(nav->length(), length);
        QCOMPARE(right ? right->length() : 0, rightLength);
        return;
    }
    // A second quick tap finds the screen covered or the page shown, and opens nothing more.
    view->mapButton_clickHandler(0);
    // Nothing may have gone to the browser as well, after either of the two taps.
    QVERIFY(h->platform.fakeBrowser->opened.isEmpty());
    if (opens == "WebView") {
        // The deeds stay where they are and the right pane grows by one screen, not two, although
        // the handler ran twice.
        QCOMPARE(nav->length(), length);
        QCOMPARE(right->length(), rightLength + 1);
        QCOMPARE(right->activeView()->className(), "WebView");
        // Comparing the whole map also catches an extra key: the pane gets no "back" entry, while
        // the phone's screen below gets "Deeds" for its return button.
        QCOMPARE(right->activeView()->handOver(),
                 (QVariantMap{{"url", url}, {"title", "Deed"}, {"navigate", false}}));
        return;
    }
    // One screen more after two calls; a second push would give length + 2.
    QCOMPARE(nav->length(), length + 1);
    View *pdf = nav->activeView();
    QCOMPARE(pdf->className(), "PdfView");
    QCOMPARE(
        pdf->handOver(),
        (QVariantMap{{"url", url}, {"title", "Deed"}, {"back", "Deeds"}, {"navigate", false}}));
    // Its return button pops back to the deeds.
    nav->popView();
    QCOMPARE(nav->activeView(), view);
}

// A tablet whose right pane already shows a page: the document loads into it, which keeps
// its title.
void TestDeedScreens::deedOnTabletReusesPage()
{
    if (!ViewRegistry::contains("WebView"))
        QSKIP("web-page screens not built");
    Settings settings = Settings::defaults();
    settings.countyWeb = QUrl("http://county.example");
    AppHarness h(AppHarness::device("ipad-2"), settings);
    h.start();
    ViewNavigator *right = h.app->rightNav();
    right->pushView("WebView", {{"url", "http://county.example/realestate/Account.asp?id=1"},
                                {"title", "Tax Info"},
                                {"navigate", true}});
    const int length = right->length();
    View *page = right->activeView();
    // The web page above must have created a native view, since last() further down needs a list
    // that is not empty.
    QVERIFY(!h.platform.fakeWebViews->created.isEmpty());
    setDeeds({deed("2004017", "")});
    // The handler is called directly with row 0, the one deed set above. The deeds are on the left
    // navigator, and the result is looked for on the right one.
    h.app->leftNav()->pushView<DeedView>()->deedButton_clickHandler(0);
    QCOMPARE(right->length(), length);
    QCOMPARE(right->activeView(), page);
    QCOMPARE(page->title(), "Tax Info");
    FakeNativeWebView *native = h.platform.fakeWebViews->created.last();
    QVERIFY(native);
    // The same native view may have loaded the tax page before, so the last address is the one
    // that counts.
    QCOMPARE(native->loaded.last(),
             "http://county.example/tarnivel/pdfview.aspx?RecordDate=&docid=2004017");
}

void TestDeedScreens::backPushesDetails_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("screen");
    QTest::newRow("tablet deeds") << "nexus-7"
                                  << "DeedView";
    QTest::newRow("tablet photos") << "nexus-7"
                                   << "PhotoView";
    QTest::newRow("phone deeds") << "iphone-8"
                                 << "DeedView";
    QTest::newRow("phone photos") << "iphone-8"
                                  << "PhotoView";
}

// Back pushes a new details screen without a record, with a slide to the right; the screen
// stays below it.
void TestDeedScreens::backPushesDetails()
{
    QFETCH(QString, device);
    QFETCH(QString, screen);
    auto h = harness(device);
    setDeeds({deed("1", "")});
    // Both lists are set whichever screen the row names, so neither screen opens on what another
    // test left in the shared model.
    setPhotos({});
    ViewNavigator *nav = accountNav(*h);
    View *view = nav->pushView(screen);
    const int length = nav->length();
    // The screen is known here only as a View pushed by name, so goBack is called by name too;
    // invokeMethod returns false if the screen has no such method.
    QVERIFY(QMetaObject::invokeMethod(view, "goBack"));
    QCOMPARE(nav->length(), length + 1);
    auto *info = active<PropertyInfoView>(nav);
    QVERIFY(info);
    // Opened with nothing handed over, the details screen cannot have been given a record by the
    // screen it was reached from.
    QVERIFY(info->handOver().isEmpty());
    QCOMPARE(nav->lastTransition(), ViewNavigator::SlideRight);
    // Shows that Back pushed instead of popping. With two screens before it, length is 2 and the
    // deeds or photos were at index 1; afterwards they are still there, with the new details at
    // index 2.
    QCOMPARE(nav->views().at(length - 1), view);
}

// ---- photos

void TestDeedScreens::photoListDirection_data()
{
    QTest::addColumn<QString>("device");
    QTest::newRow("tablet, landscape then portrait") << "nexus-7";
    QTest::newRow("phone, portrait then landscape") << "iphone-8";
}

void TestDeedScreens::photoListDirection()
{
    QFETCH(QString, device);
    auto h = harness(device);
    const auto &photos = m_county->county().photos;
    setPhotos({kPlaceholder, photoItem(photoUrl(photos.at(0))), photoItem(photoUrl(photos.at(1)))});
    auto *view = accountNav(*h)->pushView<PhotoView>();
    QQuickItem *list = listOf(view);
    QVERIFY(list);
    // Both devices start with a vertical list, the tablet in landscape and the phone in portrait,
    // so the direction cannot follow from the device's orientation alone. The turn at the end of
    // the first pass makes it horizontal.
    for (bool horizontal : {false, true}) {
        QCOMPARE(view->horizontal(), horizontal);
        // ListView's orientation values are those of Qt::Orientation, so the two can be compared
        // as numbers.
        QCOMPARE(list->property("orientation").toInt(),
                 int(horizontal ? Qt::Horizontal : Qt::Vertical));
        QTRY_COMPARE(rowItems(list).size(), 3);
        const auto rows = rowItems(list);
        // The placeholder row stays out of sight.
        QCOMPARE(rows.at(0)->size(), QSizeF(1, 1));
        // Being only 1 by 1 is not enough: the placeholder must be hidden as well, while still
        // counting as a row.
        QVERIFY(!rows.at(0)->isVisible());
        for (QQuickItem *row : rows.mid(1)) {
            QVERIFY(row->isVisible());
            if (horizontal) {
                QCOMPARE(row->height(), list->height());
                // In a horizontal list a row is as high as the list, so this says the frame is
                // wider than high. The vertical case below says the same from the other side.
                QVERIFY(row->width() > list->height());
            } else {
                QCOMPARE(row->width(), list->width());
                QVERIFY(row->height() < list->width());
            }
        }
        // The second photo follows the first across or down the screen.
        QVERIFY(horizontal ? rows.at(2)->x() >= rows.at(1)->x() + rows.at(1)->width()
                           : rows.at(2)->y() >= rows.at(1)->y() + rows.at(1)->height());
        // Runs after the second pass too, which turns the device back to how it started.
        h->rotate();
    }
}

void TestDeedScreens::photoPicturesLoadOneByOne()
{
    auto h = harness("iphone-8");
    // Photos no other test asks for, so that the counts below are this test's.
    const auto &photos = m_county->county().photos;
    const QString good1 = photoUrl(photos.at(2));
    const QString good2 = photoUrl(photos.at(3));
    const QString missing = m_county->baseUrl().toString() + kPhotoDir + "0000/none.jpg";
    const QString hanging = m_county->baseUrl().toString() + kPhotoDir + "0000/slow.jpg";
    // The fault is set for the path without the host, and before the screen opens, so that the
    // first request already meets it.
    m_county->setFault(kPhotoDir + "0000/slow.jpg", {CountyServer::Fault::NoAnswer});
    // The failing picture stands before the first good one and the hanging one before the second.
    // If each picture waited for the one above it, index 4 would never become ready.
    setPhotos(
        {kPlaceholder, photoItem(missing), photoItem(good1), photoItem(hanging), photoItem(good2)});
    ViewNavigator *nav = h->app->vn();
    auto *view = nav->pushView<PhotoView>();
    PhotoListModel *model = view->photosModel();
    QCOMPARE(model->rowCount(), 5);
    QCOMPARE(model->status(0), PhotoListModel::Status::None);
    QCOMPARE(model->status(1), PhotoListModel::Status::Loading);
    // A 404 and a server that never answers hold up none of the others.
    QTRY_COMPARE(model->status(2), PhotoListModel::Status::Ready);
    QTRY_COMPARE(model->status(4), PhotoListModel::Status::Ready);
    QTRY_COMPARE(model->status(1), PhotoListModel::Status::Failed);
    // Checked after the other three have settled: the unanswered picture is still loading and has
    // not been taken for a failed one.
    QCOMPARE(model->status(3), PhotoListModel::Status::Loading);
    QVERIFY(model->picture(1).isNull());
    const QSize size = model->picture(2).size();
    // A photo may be upright or lying, so both orders of the same two sides are accepted; the
    // width is printed on failure.
    QVERIFY2(size == QSize(640, 480) || size == QSize(480, 640),
             qPrintable(QString::number(size.width())));

    // The rows show what their pictures did: an empty frame for the one that failed.
    const auto rows = rowItems(listOf(view));
    // A list makes rows only for what is on screen or near it, so not all five need exist. Indexes
    // 1 and 2 are used below.
    QVERIFY(rows.size() >= 3);
    auto pictureOf = [](QQuickItem *row) {
        for (QQuickItem *item : row->findChildren<QQuickItem *>()) {
            // A row without such an item gives a null image, just like a failed picture. The
            // comparison for row 2, whose picture is known not to be null, shows that the item is
            // really found.
            if (item->inherits("PhotoViewPicture"))
                return item->property("image").value<QImage>();
        }
        return QImage();
    };
    QVERIFY(pictureOf(rows.at(1)).isNull());
    QCOMPARE(pictureOf(rows.at(2)), model->picture(2));
    h->snapshot("iphone-8-photos-one-missing");

    // Taken anew when the screen is active again: the pictures it has are not asked again,
    // the one that failed is.
    const QString path1 = QUrl(good1).path();
    // The server counts requests by path, so the host is stripped from the address first.
    const QString missingPath = QUrl(missing).path();
    QCOMPARE(m_county->requestCount(path1), 1);
    QCOMPARE(m_county->requestCount(missingPath), 1);
    // Covers the photos, so that the new list arrives while their screen is not active and is
    // taken up when popView brings it back.
    nav->pushView("PropertyInfoView");
    setPhotos({kPlaceholder, photoItem(good1), photoItem(missing)});
    nav->popView();
    QCOMPARE(model->rowCount(), 3);
    // Compared without waiting: a picture already held must be ready as soon as the list is taken
    // anew, even though it moved from index 2 to index 1.
    QCOMPARE(model->status(1), PhotoListModel::Status::Ready);
    QTRY_COMPARE(m_county->requestCount(missingPath), 2);
    QTRY_COMPARE(model->status(2), PhotoListModel::Status::Failed);
    // Checked last, once the failed picture has been asked for and answered a second time, so a
    // repeated request for the good one has had time to show.
    QCOMPARE(m_county->requestCount(path1), 1);
}

// A wide picture in a tall frame shows whole, with empty bands above and below.
void TestDeedScreens::wideInTallFrame()
{
    AppHarness h(AppHarness::device("nexus-7"));
    QQmlComponent component(&h.engine, QUrl("qrc:/qt/qml/Talvo/PhotoIconRenderer.qml"));
    QImage wide(640, 480, QImage::Format_ARGB32_Premultiplied);
    wide.fill(Qt::red);
    // The picture is handed in with the status "ready", so the row has something to draw without
    // anything being loaded from the icon's address.
    std::unique_ptr<QQuickItem> row(
        qobject_cast<QQuickItem *>(component.createWithInitialProperties(
            {{"icon", "http://county.example/p.jpg"}, {"status", "ready"}, {"picture", wide}})));
    QVERIFY2(row, qPrintable(component.errorString()));
    row->setParentItem(h.window.contentItem());
    // Keeps the row above whatever else the window shows, since the colours are read from a
    // picture of the whole window.
    row->setZ(1000);
    row->setSize(QSizeF(200, 400));
    QImage shot;
    // The row may not be drawn at the first grab, so grabbing repeats until its centre is red. The
    // assignment inside the condition keeps that last grab in shot, which the checks below read.
    QTRY_VERIFY((shot = h.window.grabWindow()).pixelColor(row->mapToScene({100, 200}).toPoint()) ==
                QColor(Qt::red));
    auto at = [&](qreal x, qreal y) { return shot.pixelColor(row->mapToScene({x, y}).toPoint()); };
    // 640 x 480 into 200 wide: 150 high, from 125 to 275.
    QCOMPARE(at(5, 130), QColor(Qt::red));
    QCOMPARE(at(195, 270), QColor(Qt::red));
    // Ten above the picture's top edge at 125, and the next check ten below its bottom edge at
    // 275. The bands may have any colour but the picture's red.
    QVERIFY(at(100, 115) != QColor(Qt::red));
    QVERIFY(at(100, 285) != QColor(Qt::red));
}

// ---- address lists

void TestDeedScreens::addressLists()
{
    auto h = harness("iphone-8");
    ViewNavigator *vn = h->app->vn();
    // The screen underneath, kept to check where each address list returns to.
    auto *info = vn->pushView<PropertyInfoView>();

    // Several records, two of them alike: one row each, in reply order.
    auto point = [](const QString &address, const QString &suite) {
        auto p = std::make_shared<BrisvelAddress>();
        p->setAddress(address);
        p->setSuite(suite);
        p->setAddressType(QString("MULTI-UNIT"));
        return p;
    };
    // The middle one has a suite of a single space, which must count as no suite: its row reads "1
    // ELM ST" without ", Suite".
    const QList<std::shared_ptr<BrisvelAddress>> points{
        point("9 ELM ST", "2"), point("1 ELM ST", " "), point("9 ELM ST", "2")};
    auto *city = qobject_cast<BrisvelAddressView *>(
        vn->pushView("BrisvelAddressView", {{"list", QVariant::fromValue(points)}}));
    QVERIFY(city);
    QCOMPARE(city->title(), "Addresses");
    const QStringList cityRows{"9 ELM ST, Suite 2\n(MULTI-UNIT)", "1 ELM ST\n(MULTI-UNIT)",
                               "9 ELM ST, Suite 2\n(MULTI-UNIT)"};
    QCOMPARE(city->rows(), cityRows);
    QTRY_COMPARE(listOf(city)->property("count").toInt(), 3);
    h->snapshot("iphone-8-addresses-sample");
    city->goBack();
    // The same object as before, not just a screen of the same type: the address lists pop, where
    // the deeds and photos push a new details screen.
    QCOMPARE(vn->activeView(), info);

    auto county = [](const QString &address) {
        auto a = std::make_shared<TarvAddress>();
        a->setAddress(address);
        return a;
    };
    // The last address has no text set. It still gets a row, an empty one, so the list shows 4
    // rows and not 3.
    const QList<std::shared_ptr<TarvAddress>> addresses{county("PO BOX 12"), county("3 OAK LN"),
                                                        county("3 OAK LN"),
                                                        std::make_shared<TarvAddress>()};
    auto *tarv = qobject_cast<TarvAddressView *>(
        vn->pushView("TarvAddressView", {{"list", QVariant::fromValue(addresses)}}));
    QVERIFY(tarv);
    QCOMPARE(tarv->rows(), (QStringList{"PO BOX 12", "3 OAK LN", "3 OAK LN", ""}));
    QTRY_COMPARE(listOf(tarv)->property("count").toInt(), 4);
    tarv->goBack();
    QCOMPARE(vn->activeView(), info);
}

// ---- end to end

void TestDeedScreens::endToEnd_data()
{
    QTest::addColumn<QString>("device");
    QTest::newRow("tablet") << "nexus-7";
    QTest::newRow("phone") << "galaxy-s3";
}

void TestDeedScreens::endToEnd()
{
    QFETCH(QString, device);
    auto h = harness(device);
    Model *model = Model::getInstance();
    const County::Data &county = m_county->county();
    const QString tag = device + "-";
    ViewNavigator *nav = accountNav(*h);
    // Collects from the server's own data what the screens should show, in the order it is held
    // there, so row i can be compared with entry i.
    auto deedsOf = [&](const QString &reid) {
        QList<County::Deed> list;
        for (const County::Deed &d : county.deeds) {
            if (d.reid == reid)
                list << d;
        }
        return list;
    };
    auto photosOf = [&](const QString &reid) {
        QList<County::Photo> list;
        for (const County::Photo &p : county.photos) {
            if (p.reid == reid)
                list << p;
        }
        return list;
    };

    // Deeds: one row per deed with its text; a document opens in the browser (Android) at an
    // address the county answers with the PDF.
    const County::Account &withDeeds = accountWith([&](const County::Account &a) {
        const auto d = deedsOf(a.reid);
        // Two deeds make more than one row to compare; both numbers on the first make sure that
        // row 0 has the deed button tapped below.
        return d.size() >= 2 && !d.first().deedDocNum.isEmpty() && !d.first().bomDocNum.isEmpty();
    });
    auto *info = openDetails(*h, withDeeds);
    info->deedButton_clickHandler();
    // The handler starts a lookup over the network, so the screen appears only after the reply;
    // the wait is needed here and after the other buttons.
    QTRY_VERIFY(active<DeedView>(nav));
    auto *deeds = active<DeedView>(nav);
    const auto expected = deedsOf(withDeeds.reid);
    QCOMPARE(deeds->deedsModel()->rowCount(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        const QString text =
            QString("Book: %1 Page: %2 Date: %3")
                .arg(expected[i].deedBook, expected[i].deedPage, expected[i].deedDate);
        QCOMPARE(
            deeds->deedsModel()->data(deeds->deedsModel()->index(i), DeedListModel::DeedTextRole),
            text);
    }
    QTRY_VERIFY(!rowItems(listOf(deeds)).isEmpty());
    h->snapshot(tag + "deeds");
    // A real click on the drawn button, so the row, its button and the handler are tried together;
    // rows must exist first, hence the wait above.
    tap(*h, button(rowItems(listOf(deeds)).at(0), "View\nDeed"));
    QCOMPARE(h->platform.fakeBrowser->opened.size(), 1);
    // The fake browser records the address without fetching it. The test fetches it itself to
    // learn whether the county would answer it.
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(
        network.get(QNetworkRequest(h->platform.fakeBrowser->opened.first())));
    // Nothing is lost by connecting after get(): the reply finishes through the event loop, which
    // does not run again until wait().
    QSignalSpy done(reply.get(), &QNetworkReply::finished);
    QVERIFY(done.wait(10000));
    QCOMPARE(reply->header(QNetworkRequest::ContentTypeHeader).toString(), "application/pdf");
    // Exactly the test's own request: opening the deeds and tapping the button must not have
    // fetched the document too.
    QCOMPARE(m_county->requestCount("/tarnivel/pdfview.aspx"), 1);
    QVERIFY(m_county->requests().last().query.endsWith("docid=" + expected[0].deedDocNum));
    deeds->goBack();
    QVERIFY(active<PropertyInfoView>(nav));
    // The details screen was pushed without a record, so the account has to have stayed in the
    // model.
    QCOMPARE(model->reid(), withDeeds.reid);

    // Photos: each picture loads; the list turns with the device.
    const County::Account &withPhotos =
        accountWith([&](const County::Account &a) { return photosOf(a.reid).size() >= 2; });
    // A new details screen is opened and info replaced, since the one from the deeds part now lies
    // beneath others.
    info = openDetails(*h, withPhotos);
    info->photoButton_clickHandler();
    QTRY_VERIFY(active<PhotoView>(nav));
    auto *photoView = active<PhotoView>(nav);
    // One more than the photos, for the placeholder at index 0. The loop below starts at 1 because
    // the placeholder never becomes ready.
    const int count = photosOf(withPhotos.reid).size() + 1;
    QCOMPARE(photoView->photosModel()->rowCount(), count);
    for (int i = 1; i < count; ++i)
        QTRY_COMPARE(photoView->photosModel()->status(i), PhotoListModel::Status::Ready);
    // The starting direction is noted, not prescribed; what is checked is that one turn reverses
    // it.
    const bool horizontal = photoView->horizontal();
    // vn() exists on the phone and is null on the tablet, so it tells the two apart: the phone
    // starts in portrait, the tablet in landscape. After the turn the names are swapped.
    h->snapshot(tag + "photos-" + (h->app->vn() ? "portrait" : "landscape"));
    h->rotate();
    QCOMPARE(photoView->horizontal(), !horizontal);
    h->snapshot(tag + "photos-" + (h->app->vn() ? "landscape" : "portrait"));
    h->rotate();
    photoView->goBack();
    QVERIFY(active<PropertyInfoView>(nav));

    // An account without photos: the screen opens with an empty list.
    const County::Account &noPhotos =
        accountWith([&](const County::Account &a) { return photosOf(a.reid).isEmpty(); });
    info = openDetails(*h, noPhotos);
    info->photoButton_clickHandler();
    QTRY_VERIFY(active<PhotoView>(nav));
    // Without photos there is no placeholder either, so the count is 0 and not 1.
    QCOMPARE(active<PhotoView>(nav)->photosModel()->rowCount(), 0);
    active<PhotoView>(nav)->goBack();

    // Addresses: the city's points, one row each; back pops to the details.
    auto cityOf = [&](const QString &pin) {
        // City addresses belong to an account by pin, whereas deeds and photos are matched by
        // reid.
        return std::count_if(county.cityAddresses.cbegin(), county.cityAddresses.cend(),
                             [&](const County::CityAddress &c) { return c.pin == pin; });
    };
    const County::Account &city =
        accountWith([&](const County::Account &a) { return cityOf(a.pin) >= 2; });
    info = openDetails(*h, city);
    info->addressButton_clickHandler();
    QTRY_VERIFY(active<BrisvelAddressView>(nav));
    auto *points = active<BrisvelAddressView>(nav);
    QCOMPARE(points->rows().size(), cityOf(city.pin));
    h->snapshot(tag + "addresses-city");
    points->goBack();
    // The very screen that opened the list, which shows that it was popped and not replaced by a
    // new one.
    QCOMPARE(nav->activeView(), info);

    // An account whose pin has no city address: the same button then leads to the county's address
    // list.
    const County::Account &rural =
        accountWith([&](const County::Account &a) { return cityOf(a.pin) == 0; });
    info = openDetails(*h, rural);
    info->addressButton_clickHandler();
    QTRY_VERIFY(active<TarvAddressView>(nav));
    QVERIFY(!active<TarvAddressView>(nav)->rows().isEmpty());
    h->snapshot(tag + "addresses-county");
    active<TarvAddressView>(nav)->goBack();
    QCOMPARE(nav->activeView(), info);
}

void TestDeedScreens::twoQuickTapsOpenOneScreen_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("action");
    QTest::newRow("deeds, phone") << "galaxy-s3"
                                  << "deeds";
    QTest::newRow("deeds, tablet") << "nexus-7"
                                   << "deeds";
    QTest::newRow("photos, phone") << "galaxy-s3"
                                   << "photos";
    QTest::newRow("addresses, tablet") << "nexus-7"
                                       << "addresses";
}

// Both taps' lookups are answered; only the second opens its screen.
void TestDeedScreens::twoQuickTapsOpenOneScreen()
{
    QFETCH(QString, device);
    QFETCH(QString, action);
    auto h = harness(device);
    const County::Data &county = m_county->county();
    // One account serves each action: it has deeds and a city address. Photos are not asked for,
    // because that screen opens for an account without any.
    const County::Account &account = accountWith([&](const County::Account &a) {
        return std::any_of(county.deeds.cbegin(), county.deeds.cend(),
                           [&](const County::Deed &d) { return d.reid == a.reid; }) &&
               std::any_of(county.cityAddresses.cbegin(), county.cityAddresses.cend(),
                           [&](const County::CityAddress &c) { return c.pin == a.pin; });
    });
    auto *info = openDetails(*h, account);
    // The address list goes on the navigator that holds the details screen, the deeds and photos
    // on the account's navigator, so the length is watched where the new screen will appear.
    ViewNavigator *nav = action == "addresses" ? info->navigator() : accountNav(*h);
    const int before = nav->length();
    // The event loop does not run between the two calls, so the second tap comes before the first
    // one's reply can be handled.
    for (int i = 0; i < 2; ++i) {
        if (action == "deeds")
            info->deedButton_clickHandler();
        else if (action == "photos")
            info->photoButton_clickHandler();
        else
            info->addressButton_clickHandler();
    }
    QTRY_COMPARE(nav->length(), before + 1);
    QTRY_VERIFY(!Model::getInstance()->busyVisible());
    QTest::qWait(300); // a reply still on its way would push a second screen
    // Compared again after the wait: the check above passes as soon as one screen is there and
    // would not notice a second one following it.
    QCOMPARE(nav->length(), before + 1);
}

// The class with Q_OBJECT is declared in this source file, so its moc output has to be included
// here as well, after the class.
QTEST_MAIN(TestDeedScreens)
#include "tst_deedscreens.moc"
