// The search form, the result list and the details screen on an emulated tablet and phone,
// against the local county services: searches and their replies, completion, activation,
// the details rows, the width rule and the actions. With TALVO_SNAPSHOT_DIR set, a picture of
// each screen on each device.
#include "Callout.h"
#include "CountyGps.h"
#include "CountyScreens.h"
#include "Graphic.h"
#include "Map.h"
#include "MapView.h"
#include "MobileAlert.h"
#include "Model.h"
#include "PropertyInfoView.h"
#include "ResultsListModel.h"
#include "ResultsView.h"
#include "SearchView.h"
#include "ViewNavigator.h"

#include <QTcpServer>
#include <QtTest>

namespace {

const QString kParcelQuery = QStringLiteral("/ArcGIS/rest/services/Parcels/MapServer/0/query");
const QString kRemoting = QStringLiteral("/blazeds/messagebroker/amf");
const QString kStreets = QStringLiteral("/php/android/GetStreets.php");

std::shared_ptr<ReaAccount> account(const QString &reid, const QString &owner = "SMITH, ANN")
{
    auto a = std::make_shared<ReaAccount>();
    a->setReid(reid);
    a->setOwner(owner);
    a->setAddress(QString("1 MAIN ST"));
    a->setPin(QString("0001"));
    a->setPinExt(QString("000"));
    return a;
}

QList<std::shared_ptr<ReaAccount>> accounts(int n)
{
    QList<std::shared_ptr<ReaAccount>> list;
    for (int i = 0; i < n; ++i)
        list << account(QString::number(1000 + i));
    return list;
}

QStringList rowLabels()
{
    QStringList labels;
    if (ObservableList *rows = Model::getInstance()->selectedAttributes()) {
        for (const QVariant &r : rows->items())
            labels << r.toMap().value("field").toString();
    }
    return labels;
}

} // namespace

class TestSearchScreens : public QObject, CountyScreens
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void endToEnd_data();
    void endToEnd();
    void replyOnTablet();
    void replyOnPhone();
    void failuresOnlyClearBusy_data();
    void failuresOnlyClearBusy();
    void completionWithTheService();
    void markupInAnOwnerIsText();
    void locateButton_data();
    void locateButton();
    void orientationLockOnPhone();
    void resultActivation_data();
    void resultActivation();
    void detailsReplySelectsParcelOnTablet();
    void resultBackOnPhone();
    void quickTapsOpenOneScreen_data();
    void quickTapsOpenOneScreen();
    void widthRule();
    void optionsMenuAndResize();
    void detailsActions_data();
    void detailsActions();
    void detailsBack();

private:
    void loadMap(AppHarness &h);
};

void TestSearchScreens::initTestCase()
{
    startCounty();
}

void TestSearchScreens::init()
{
    resetCounty();
}

// The network comes up: the layer configuration arrives and the map builds its layers.
void TestSearchScreens::loadMap(AppHarness &h)
{
    h.platform.fakeProbes->latest()->report(true);
    QTRY_VERIFY_WITH_TIMEOUT(Model::getInstance()->propGl(), 10000);
}

// ---- end to end: typing, completion, search, pick, details

// An emulated tablet and phone.
static void tabletAndPhone(const char *phone)
{
    QTest::addColumn<QString>("device");
    QTest::newRow("tablet") << "nexus-7";
    QTest::newRow("phone") << phone;
}

void TestSearchScreens::endToEnd_data()
{
    tabletAndPhone("iphone-8");
}

void TestSearchScreens::endToEnd()
{
    QFETCH(QString, device);
    auto h = harness(device);
    Model *model = Model::getInstance();
    loadMap(*h);
    const QString tag = device + "-";
    auto *map = qobject_cast<MapView *>(model->mapView());
    QVERIFY(map);

    // An address: four letters of a street offer suggestions; a pick and a search.
    const County::Account &home = accountWith([](const County::Account &a) {
        return a.stNum > 0 && a.stName.size() >= 4 && !a.fullStreetName.contains('\'');
    });
    if (h->app->vn() == nullptr)
        map->searchCallout()->open();
    auto *form = qobject_cast<SearchView *>(model->searchView());
    QVERIFY(form);
    const QString typed = home.fullStreetName.left(4).toLower();
    for (int i = 1; i <= typed.size(); ++i)
        form->stInput_changeHandler(typed.left(i));
    QVERIFY(model->busyVisible());
    QTRY_COMPARE(form->formState(), "autocomplete");
    QCOMPARE(m_county->requestCount(kStreets), 1);
    QVERIFY(!model->busyVisible());
    const int row = form->suggestions().indexOf(home.fullStreetName);
    QVERIFY2(row >= 0, qPrintable(form->suggestions().join(", ")));
    h->snapshot(tag + "search-suggestions");
    form->list_changeHandler(row);
    QCOMPARE(form->stText(), home.fullStreetName);
    QCOMPARE(form->formState(), "normal");
    form->setStNumText(QString::number(home.stNum));
    form->addressSearch();
    QTRY_VERIFY(!model->busyVisible());
    QVERIFY(model->resultAttributes()->count() >= 1);
    if (h->app->vn())
        QVERIFY(!map->searchCallout()->isOpen());
    // One account opens its details at once, several show the list to pick from.
    auto *results = active<ResultsView>(accountNav(*h));
    if (model->resultAttributes()->count() > 1) {
        QVERIFY(results);
        h->snapshot(tag + "results-address");
        const auto accounts = results->accountsModel();
        int pick = 0;
        while (accounts->account(pick)->reid() != home.reid)
            ++pick;
        results->list_changeHandler(pick);
    }
    QTRY_VERIFY(active<PropertyInfoView>(accountNav(*h)));
    QCOMPARE(model->reid(), home.reid);
    QVERIFY(rowLabels().contains("Site Address"));
    QCOMPARE(rowLabels().first(), "PIN");
    h->snapshot(tag + "details-address");

    // An owner with several accounts: the list shows them all, a pick shows the details.
    QMap<QString, int> byOwner;
    for (const County::Account &a : m_county->county().accounts)
        ++byOwner[a.owner.section(',', 0, 0)];
    QString surname;
    for (auto it = byOwner.cbegin(); it != byOwner.cend(); ++it) {
        if (it.value() >= 3 && !it.key().contains('\'')) {
            surname = it.key();
            break;
        }
    }
    QVERIFY(!surname.isEmpty());
    if (h->app->vn()) {
        h->app->vn()->pushView("SearchView");
        form = qobject_cast<SearchView *>(model->searchView());
    } else {
        map->searchCallout()->open();
    }
    form->setOwnerText(surname.toLower());
    form->ownerSearch();
    QTRY_VERIFY(!model->busyVisible());
    QVERIFY(model->resultAttributes()->count() >= 3);
    results = active<ResultsView>(accountNav(*h));
    if (!results) {
        // The tablet's left pane showed details: the list is pushed there.
        QVERIFY(h->app->vn() == nullptr);
        QFAIL("no result list");
    }
    QCOMPARE(results->accountsModel()->rowCount(), model->resultAttributes()->count());
    h->snapshot(tag + "results-owner");
    results->list_changeHandler(1);
    QVERIFY(model->busyVisible());
    QTRY_VERIFY(active<PropertyInfoView>(accountNav(*h)));
    QVERIFY(!model->busyVisible());
    QCOMPARE(model->reid(), results->accountsModel()->account(1)->reid().value());
    QVERIFY(!rowLabels().isEmpty());

    // A tapped parcel's PIN: the map hands it to the form, its one account opens at once.
    const County::Account &tapped = accountWith([&](const County::Account &a) {
        return m_county->county().parcel(a.pin)->accounts.size() == 1 && a.reid != home.reid;
    });
    form = qobject_cast<SearchView *>(model->searchView());
    form->pinSearch(tapped.pin, true);
    QVERIFY(model->lastSearchClick());
    QTRY_COMPARE(model->reid(), tapped.reid);
    QCOMPARE(model->pin(), tapped.pin.section(' ', 0, 0));
    auto *info = active<PropertyInfoView>(accountNav(*h));
    QVERIFY(info);
    QVERIFY(rowLabels().contains("Owner"));
    if (h->app->vn()) {
        // The result list in between reads "Map": it goes back to where the search began.
        auto views = h->app->vn()->views();
        auto *list = qobject_cast<ResultsView *>(views.at(views.size() - 2));
        QVERIFY(list);
        QCOMPARE(list->backLabel(), "Map");
    } else {
        // The map selects the parcel of the new PIN.
        auto selectedPin = [model] {
            auto *g = model->selectedGraphic();
            return g ? g->attribute("PIN_NUM").toString() : QString();
        };
        QTRY_COMPARE(selectedPin(), tapped.pin);
    }
    QTRY_VERIFY(!model->busyVisible());
    h->snapshot(tag + "details-pin");
}

// ---- reply of the account search

void TestSearchScreens::replyOnTablet()
{
    auto h = harness("nexus-7");
    Model *model = Model::getInstance();
    auto *form = qobject_cast<SearchView *>(model->searchView());
    ViewNavigator *left = h->app->leftNav();
    QCOMPARE(left->length(), 1);

    // The left pane shows the result list already: several accounts push nothing.
    form->SearchRealEstateAccountsResult_resultHandler(accounts(3));
    QCOMPARE(left->length(), 1);
    QCOMPARE(active<ResultsView>(left)->accountsModel()->rowCount(), 3);

    // One account: that list fetches its details (the service answers for a real REID).
    const County::Account &a = m_county->county().accounts.first();
    form->SearchRealEstateAccountsResult_resultHandler({account(a.reid)});
    QTRY_VERIFY(active<PropertyInfoView>(left));
    QCOMPARE(model->reid(), a.reid);

    // Details shown: a reply with accounts pushes the result list again.
    form->SearchRealEstateAccountsResult_resultHandler(accounts(2));
    QVERIFY(active<ResultsView>(left));
    QCOMPARE(active<ResultsView>(left)->accountsModel()->rowCount(), 2);

    // No account: the list empties behind the message.
    QTest::failOnWarning(QRegularExpression("^$"));
    form->SearchRealEstateAccountsResult_resultHandler({});
    QCOMPARE(model->resultAttributes()->count(), 0);
    QCOMPARE(active<ResultsView>(left)->accountsModel()->rowCount(), 0);
    auto *alert = form->findChild<MobileAlert *>();
    QVERIFY(alert && alert->isOpen());
    QCOMPARE(alert->title(), "No Results");
    QCOMPARE(alert->message(), "No Properties Match Search Criteria");
    h->snapshot("nexus-7-no-results");
    alert->close();
}

void TestSearchScreens::replyOnPhone()
{
    auto h = harness("iphone-8");
    Model *model = Model::getInstance();
    ViewNavigator *vn = h->app->vn();
    auto *form = active<SearchView>(vn);
    QCOMPARE(model->searchView(), form);

    form->SearchRealEstateAccountsResult_resultHandler(accounts(2));
    QCOMPARE(vn->length(), 2);
    QVERIFY(active<ResultsView>(vn));

    // The user left the form for the map; a tapped parcel's search still opens the list.
    vn->pushView("MapView", {{"from", "search"}});
    form->pinSearch("0001", true);
    QVERIFY(model->lastSearchClick());
    form->SearchRealEstateAccountsResult_resultHandler(accounts(2));
    QCOMPARE(vn->length(), 4);
    QCOMPARE(active<ResultsView>(vn)->backLabel(), "Map");
    QTRY_VERIFY(!model->busyVisible());
}

void TestSearchScreens::failuresOnlyClearBusy_data()
{
    QTest::addColumn<int>("fault");
    QTest::newRow("error status") << int(CountyServer::Fault::Status);
    QTest::newRow("no answer") << int(CountyServer::Fault::NoAnswer);
}

void TestSearchScreens::failuresOnlyClearBusy()
{
    QFETCH(int, fault);
    const CountyServer::Fault failure{CountyServer::Fault::Kind(fault), 500};
    Settings settings = Settings::forBase(m_county->baseUrl());
    settings.callTimeoutMs = 500; // an unanswered request fails after this
    auto h = std::make_unique<AppHarness>(AppHarness::device("iphone-8"), settings);
    h->start();
    Model *model = Model::getInstance();
    ViewNavigator *vn = h->app->vn();
    auto *form = active<SearchView>(vn);
    form->SearchRealEstateAccountsResult_resultHandler(accounts(2));
    vn->popView();
    ObservableList *before = model->resultAttributes();

    m_county->setFault(kRemoting, failure);
    form->setReidText("x");
    form->reidSearch();
    QVERIFY(model->busyVisible());
    QTRY_VERIFY(!model->busyVisible());
    QCOMPARE(model->resultAttributes(), before);
    QCOMPARE(vn->length(), 1);

    // The street list fails: the state and the rows stay as they were.
    m_county->setFault(kStreets, failure);
    form->stInput_changeHandler("OAKS");
    QVERIFY(model->busyVisible());
    QTRY_VERIFY(!model->busyVisible());
    QCOMPARE(form->formState(), "normal");
    QVERIFY(form->suggestions().isEmpty());
}

void TestSearchScreens::completionWithTheService()
{
    auto h = harness("iphone-8");
    Model *model = Model::getInstance();
    auto *form = active<SearchView>(h->app->vn());
    const County::Street &street = m_county->county().streets.first();
    const QString typed = street.fullName.left(5).toLower();

    // The fourth character sends the first request, upper-cased; the field keeps the case.
    form->stInput_changeHandler(typed.left(3));
    QCOMPARE(m_county->requestCount(kStreets), 0);
    form->stInput_changeHandler(typed.left(4));
    form->stInput_changeHandler(typed);
    QCOMPARE(form->stText(), typed);
    QTRY_COMPARE(m_county->requestCount(kStreets), 2);
    const auto requests = m_county->requests();
    QStringList sent;
    for (const auto &r : requests) {
        if (r.path == kStreets)
            sent << r.query;
    }
    QCOMPARE(sent, QStringList({"text=" + typed.left(4).toUpper(), "text=" + typed.toUpper()}));
    QTRY_COMPARE(form->formState(), "autocomplete");
    QVERIFY(form->suggestions().contains(street.fullName));
    // The rows show the street names as plain text, never as markup.
    auto *list = form->content()->findChild<QQuickItem *>("list");
    QVERIFY(list);
    int shown = 0;
    std::function<void(QQuickItem *)> check = [&](QQuickItem *item) {
        if (item->inherits("QQuickText") &&
            form->suggestions().contains(item->property("text").toString())) {
            QCOMPARE(item->property("textFormat").toInt(), int(Qt::PlainText));
            ++shown;
        }
        for (QQuickItem *child : item->childItems())
            check(child);
    };
    check(list);
    QVERIFY(shown > 0);

    // Focus in the street field closes the list; deleting back to three closes it too.
    form->stInput_focusInHandler();
    QCOMPARE(form->formState(), "normal");
    form->stInput_changeHandler(typed.left(4));
    QTRY_COMPARE(form->formState(), "autocomplete");
    form->stInput_changeHandler(typed.left(3));
    QCOMPARE(form->formState(), "normal");

    // A pick while a request is on its way: that reply shows no list and clears the flag.
    m_county->setFault(kStreets, {CountyServer::Fault::None, 500, 300});
    form->stInput_changeHandler(typed);
    QVERIFY(model->busyVisible());
    form->list_changeHandler(0);
    QCOMPARE(form->stText(), form->suggestions().first());
    QVERIFY(form->listSelect());
    QTRY_VERIFY(!model->busyVisible());
    QVERIFY(!form->listSelect());
    QCOMPARE(form->formState(), "normal");
    h->snapshot("iphone-8-search-picked");
}

// ---- locate button

// An owner whose name holds markup, from the services: the result row shows the name as
// typed and the picture it names is never fetched.
void TestSearchScreens::markupInAnOwnerIsText()
{
    QTcpServer pictures; // where the owner's <img> points
    QVERIFY(pictures.listen(QHostAddress::LocalHost));
    const QString owner = QString("MARKUP, <u>OWEN</u> &lt;<img src=\"http://127.0.0.1:%1/x.png\">")
                              .arg(pictures.serverPort());
    CountyServer county(CountyServer::Options{.parcels = 50, .firstOwner = owner});
    QVERIFY(county.listen() != 0);
    AppHarness h(AppHarness::device("iphone-8"), Settings::forBase(county.baseUrl()));
    h.start();
    auto *form = active<SearchView>(h.app->vn());
    form->setOwnerText("markup, <u>owen");
    form->ownerSearch();
    // A single account: the list opens its details at once.
    QTRY_VERIFY(active<PropertyInfoView>(h.app->vn()));
    auto showsOwner = [&](QQuickItem *root) {
        bool found = false;
        std::function<void(QQuickItem *)> find = [&](QQuickItem *item) {
            found = found ||
                    (item->inherits("QQuickText") && item->property("text").toString() == owner);
            for (QQuickItem *child : item->childItems())
                find(child);
        };
        find(root);
        return found;
    };
    QTRY_VERIFY(showsOwner(active<PropertyInfoView>(h.app->vn())));
    // A covered list draws no rows; the result list shows the owner once it is back on top.
    h.app->vn()->popView();
    QVERIFY(active<ResultsView>(h.app->vn()));
    QTRY_VERIFY(showsOwner(active<ResultsView>(h.app->vn())));
    h.snapshot("iphone-8-results-markup-owner");
    QTest::qWait(300);
    QVERIFY(!pictures.hasPendingConnections());
}

void TestSearchScreens::locateButton_data()
{
    QTest::addColumn<bool>("supported");
    QTest::addColumn<double>("lon");
    QTest::addColumn<double>("lat");
    QTest::addColumn<bool>("withPoint");
    QTest::newRow("inside the county") << true << -78.64 << 35.78 << true;
    QTest::newRow("outside the box") << true << -80.84 << 35.23 << false;
    QTest::newRow("no geolocation") << false << 0.0 << 0.0 << false;
}

void TestSearchScreens::locateButton()
{
    QFETCH(bool, supported);
    QFETCH(double, lon);
    QFETCH(double, lat);
    QFETCH(bool, withPoint);
    auto h = harness("galaxy-s3");
    loadMap(*h);
    h->platform.fakeGeolocation->supported = supported;
    ViewNavigator *vn = h->app->vn();
    auto *form = active<SearchView>(vn);
    form->mapButton_clickHandler();
    if (supported) {
        FakeGeolocationSource *source = h->platform.fakeGeolocation->latest();
        QVERIFY(source && source->running);
        QCOMPARE(source->interval, 1000);
        QCOMPARE(vn->length(), 1);
        source->deliver(lon, lat);
        QVERIFY(!source->running);
        source->deliver(lon, lat); // only the first position counts
    }
    QCOMPARE(vn->length(), 2);
    auto *map = active<MapView>(vn);
    QVERIFY(map);
    QCOMPARE(map->handOver().value("from").toString(), "search");
    // The map takes the point when it is activated and centres on it.
    QVERIFY(!map->handOver().contains("point"));
    if (withPoint) {
        const QPointF sp = CountyGps::ddToSp(QPointF(lon, lat));
        const Extent shown = map->map()->extent();
        QVERIFY(shown.isValid());
        QVERIFY(qAbs(shown.center().x() - sp.x()) < 1);
        QVERIFY(qAbs(shown.center().y() - sp.y()) < 1);
    }

    // In the tablet drop-down the button opens nothing.
    h.reset(); // one app at a time: each harness has its own Model
    auto t = harness("nexus-7");
    auto *dropDownForm = qobject_cast<SearchView *>(Model::getInstance()->searchView());
    const int sources = t->platform.fakeGeolocation->sources.size();
    dropDownForm->mapButton_clickHandler();
    QCOMPARE(t->platform.fakeGeolocation->sources.size(), sources);
    QCOMPARE(t->app->rightNav()->length(), 1);
}

void TestSearchScreens::orientationLockOnPhone()
{
    auto h = harness("galaxy-s3");
    FakeOrientationControl *o = h->platform.fakeOrientation;
    QVERIFY(!o->autoOrients());
    const int calls = o->defaultOrientationCalls;
    QVERIFY(calls >= 1);
    h->app->vn()->pushView("ResultsView");
    QVERIFY(o->autoOrients());
    h->app->vn()->popView();
    QVERIFY(!o->autoOrients());
    QCOMPARE(o->defaultOrientationCalls, calls + 1);

    h.reset(); // one app at a time: each harness has its own Model
    auto t = harness("nexus-7");
    QVERIFY(t->platform.fakeOrientation->autoOrients());
    QCOMPARE(t->platform.fakeOrientation->defaultOrientationCalls, 0);
}

// ---- result list

void TestSearchScreens::resultActivation_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("count");
    QTest::addColumn<QVariantMap>("handOver");
    QTest::addColumn<bool>("fromMap");
    QTest::addColumn<QString>("opens"); // the screen on top afterwards
    QTest::newRow("one, pushed") << "iphone-8" << 1 << QVariantMap{} << false << "PropertyInfoView";
    QTest::newRow("two, pushed") << "iphone-8" << 2 << QVariantMap{} << false << "ResultsView";
    QTest::newRow("one, back from details")
        << "iphone-8" << 1 << QVariantMap{{"pop", true}} << false << "SearchView";
    QTest::newRow("one, back from details, map search")
        << "iphone-8" << 1 << QVariantMap{{"pop", true}} << true << "MapView";
    QTest::newRow("two, back from details")
        << "iphone-8" << 2 << QVariantMap{{"pop", true}} << false << "ResultsView";
    QTest::newRow("tablet one, pushed")
        << "nexus-7" << 1 << QVariantMap{} << false << "PropertyInfoView";
    QTest::newRow("tablet one, pop set")
        << "nexus-7" << 1 << QVariantMap{{"pop", true}} << false << "ResultsView";
}

void TestSearchScreens::resultActivation()
{
    QFETCH(QString, device);
    QFETCH(int, count);
    QFETCH(QVariantMap, handOver);
    QFETCH(bool, fromMap);
    QFETCH(QString, opens);
    auto h = harness(device);
    Model *model = Model::getInstance();
    model->setLastSearchClick(fromMap);
    QList<std::shared_ptr<ReaAccount>> found = accounts(count);
    found[0] = account(m_county->county().accounts.first().reid);
    QVariantList items;
    for (const auto &a : found)
        items << QVariant::fromValue(a);
    model->setResultAttributes(new ObservableList(items, model));

    ViewNavigator *nav = accountNav(*h);
    auto *list = nav->pushView<ResultsView>(handOver);
    QVERIFY(list);
    QCOMPARE(list->backLabel(), fromMap ? "Map" : "Search");
    // The single result's own fetch runs without the busy indicator.
    QVERIFY(!model->busyVisible());
    if (opens == "PropertyInfoView")
        QTRY_VERIFY(active<PropertyInfoView>(nav));
    else
        QTest::qWait(100);
    QCOMPARE(nav->activeView()->className(), opens);

    // Returned to by a pop: nothing happens, the list shows its rows.
    if (opens == "PropertyInfoView") {
        nav->popView();
        QCOMPARE(nav->activeView(), list);
        QTest::qWait(100);
        QCOMPARE(nav->activeView(), list);
        QCOMPARE(list->accountsModel()->rowCount(), 1);
    }
}

void TestSearchScreens::detailsReplySelectsParcelOnTablet()
{
    auto h = harness("nexus-7");
    Model *model = Model::getInstance();
    loadMap(*h);
    auto *list = active<ResultsView>(h->app->leftNav());
    auto details = std::make_shared<ReaDetails>();
    const County::Account &a = m_county->county().accounts.first();
    details->setPin(a.pin + " 0001 X");
    details->setReid(a.reid);

    // An empty reply only clears the busy indicator.
    model->setBusyVisible(true);
    list->GetRealEstateDetailsResult_resultHandler({});
    QVERIFY(!model->busyVisible());
    QCOMPARE(h->app->leftNav()->length(), 1);

    list->GetRealEstateDetailsResult_resultHandler({details});
    QCOMPARE(model->pin(), a.pin);
    QVERIFY(active<PropertyInfoView>(h->app->leftNav()));
    QCOMPARE(rowLabels().first(), "PIN");
    QCOMPARE(model->selectedAttributes()->get(0).toMap().value("value").toString(),
             a.pin + " 0001 X");
    QTRY_COMPARE(m_county->requestCount(kParcelQuery), 1);
    QTRY_VERIFY(model->selectedGraphic());

    // The parcel is already the selected one: the map is not asked again.
    list->GetRealEstateDetailsResult_resultHandler({details});
    QTest::qWait(200);
    QCOMPARE(m_county->requestCount(kParcelQuery), 1);
}

void TestSearchScreens::quickTapsOpenOneScreen_data()
{
    tabletAndPhone("iphone-8");
}

// Two searches or two picks before the first reply: only the latest reply opens a screen.
void TestSearchScreens::quickTapsOpenOneScreen()
{
    QFETCH(QString, device);
    auto h = harness(device);
    Model *model = Model::getInstance();
    ViewNavigator *nav = accountNav(*h);
    auto count = [nav](const char *name) {
        const auto views = nav->views();
        return std::count_if(views.begin(), views.end(),
                             [name](View *v) { return v->className() == name; });
    };
    const County::Account &first = m_county->county().accounts.first();
    const QString surname = first.owner.section(',', 0, 0);
    auto *form = qobject_cast<SearchView *>(model->searchView());
    QVERIFY(form);
    m_county->setFault(kRemoting, {CountyServer::Fault::None, 500, 200});
    form->setOwnerText(surname.left(1));
    form->ownerSearch();
    form->ownerSearch();
    QTRY_COMPARE(count("ResultsView"), 1);
    QTRY_VERIFY(!model->busyVisible());
    QTest::qWait(400);
    QCOMPARE(count("ResultsView"), 1);
    auto *list = active<ResultsView>(nav);
    QVERIFY(list && list->accountsModel()->rowCount() >= 2);

    const int before = count("PropertyInfoView");
    list->list_changeHandler(0);
    list->list_changeHandler(1);
    QTRY_COMPARE(count("PropertyInfoView"), before + 1);
    QTRY_VERIFY(!model->busyVisible());
    QTest::qWait(400);
    QCOMPARE(count("PropertyInfoView"), before + 1);
    // The screen shows the latest pick.
    const auto feature =
        nav->activeView()->handOver().value("feature").value<std::shared_ptr<ReaDetails>>();
    QVERIFY(feature);
    QCOMPARE(feature->reid(), list->accountsModel()->account(1)->reid());
}

void TestSearchScreens::resultBackOnPhone()
{
    auto h = harness("galaxy-s3");
    Model *model = Model::getInstance();
    ViewNavigator *vn = h->app->vn();
    model->setResultAttributes(new ObservableList(
        {QVariant::fromValue(account("1")), QVariant::fromValue(account("2"))}, model));
    auto *list = vn->pushView<ResultsView>();
    h->snapshot("galaxy-s3-results");

    // The back key is claimed: one press opens a new search form and pops nothing.
    QVERIFY(list->handleBackKey());
    QCOMPARE(vn->length(), 3);
    QVERIFY(active<SearchView>(vn));
    QCOMPARE(vn->lastTransition(), ViewNavigator::SlideRight);

    model->setLastSearchClick(true);
    list = vn->pushView<ResultsView>();
    list->view1_gestureSwipeHandler(-40);
    QVERIFY(active<ResultsView>(vn));
    list->view1_gestureSwipeHandler(40);
    QVERIFY(active<MapView>(vn));

    // On a tablet neither the swipe nor the back key does anything here.
    h.reset(); // one app at a time: each harness has its own Model
    auto t = harness("nexus-7");
    auto *left = active<ResultsView>(t->app->leftNav());
    left->view1_gestureSwipeHandler(40);
    left->goBack();
    QVERIFY(!left->handleBackKey());
    QCOMPARE(t->app->leftNav()->length(), 1);
}

// ---- details screen

void TestSearchScreens::widthRule()
{
    QCOMPARE(PropertyInfoView::widthRule(true, 10.6, 20.6, 1.2, 1.2, 1.2, 1.2, 1.2), 36);
    QCOMPARE(PropertyInfoView::widthRule(false, 10.6, 20.6, 1.2, 1.2, 1.2, 1.2, 1.2), 26);

    // Equal to the width keeps the buttons, one unit more gives the options menu.
    for (int extra : {0, 1}) {
        auto h = harness("nexus-7");
        auto *info = openDetails(*h, m_county->county().accounts.first());
        const int total = info->actionBarWidth();
        QVERIFY(total > 0);
        QVERIFY(!info->optionsShown());
        ViewNavigator *left = h->app->leftNav();
        left->setWidth(total + 1 - extra);
        info->setWidth(total + 1 - extra);
        QCOMPARE(info->width(), total + 1 - extra);
        left->pushView("ServicesView");
        left->popView();
        QCOMPARE(info->actionBarWidth(), total);
        QCOMPARE(info->optionsShown(), false);
        info->setWidth(total - extra);
        QCOMPARE(info->optionsShown(), extra == 1);
        QCOMPARE(info->viewState(),
                 extra ? "ANDROID_TABLET_LANDSCAPE_OPTIONS" : "ANDROID_TABLET_LANDSCAPE");
    }
}

void TestSearchScreens::optionsMenuAndResize()
{
    // A narrow phone: six items, "Map" first; the options variant of its state.
    auto h = harness("iphone-se");
    auto *info = openDetails(*h, m_county->county().accounts.first());
    QVERIFY(info->actionBarWidth() > info->width());
    QVERIFY(info->optionsShown());
    QCOMPARE(info->viewState(), "IOS_PHONE_PORTRAIT_OPTIONS");
    QCOMPARE(info->optionsArray().size(), 6);
    QCOMPARE(info->optionsArray().first().toMap().value("label").toString(), "Map");
    info->optionsCallout()->open();
    h->snapshot("iphone-se-details-options");
    info->optionsList_changeHandler(0);
    QVERIFY(!info->optionsCallout()->isOpen());
    QVERIFY(active<MapView>(h->app->vn()));
    QCOMPARE(h->app->vn()->activeView()->handOver().value("from").toString(), "info");

    // Turning the phone: the new state with its buttons when the total fits.
    h->app->vn()->popView();
    h->rotate();
    QCOMPARE(info->deviceState(), "IOS_PHONE_LANDSCAPE");
    QCOMPARE(info->optionsShown(), info->actionBarWidth() > info->width());

    // A tablet: five items, "Photos" first, also after leaving and returning.
    h.reset(); // one app at a time: each harness has its own Model
    auto t = harness("nexus-7");
    auto *tabletInfo = openDetails(*t, m_county->county().accounts.first());
    const QStringList rows = rowLabels();
    const QString reid = Model::getInstance()->reid();
    QTRY_VERIFY(!Model::getInstance()->busyVisible());
    const int sent = m_county->requestCount(kRemoting);
    for (int i = 0; i < 3; ++i) {
        t->app->leftNav()->pushView("ServicesView");
        t->app->leftNav()->popView();
    }
    // Returned to by a pop: the same rows and REID, nothing asked.
    QCOMPARE(rowLabels(), rows);
    QCOMPARE(Model::getInstance()->reid(), reid);
    QCOMPARE(m_county->requestCount(kRemoting), sent);
    QCOMPARE(tabletInfo->optionsArray().size(), 5);
    QCOMPARE(tabletInfo->optionsArray().first().toMap().value("label").toString(), "Photos");
    t->snapshot("nexus-7-details");
}

void TestSearchScreens::detailsActions_data()
{
    tabletAndPhone("galaxy-s3");
}

void TestSearchScreens::detailsActions()
{
    QFETCH(QString, device);
    auto h = harness(device);
    Model *model = Model::getInstance();
    const County::Data &county = m_county->county();
    auto photosOf = [&](const QString &reid) {
        return std::count_if(county.photos.cbegin(), county.photos.cend(),
                             [&](const County::Photo &p) { return p.reid == reid; });
    };
    auto deedsOf = [&](const QString &reid) {
        return std::count_if(county.deeds.cbegin(), county.deeds.cend(),
                             [&](const County::Deed &d) { return d.reid == reid; });
    };
    auto cityOf = [&](const QString &pin) {
        return std::count_if(county.cityAddresses.cbegin(), county.cityAddresses.cend(),
                             [&](const County::CityAddress &c) { return c.pin == pin; });
    };
    ViewNavigator *nav = accountNav(*h);

    // Photos: a placeholder item, then one per photo, at the county's photo address.
    const County::Account &withPhotos =
        accountWith([&](const County::Account &a) { return photosOf(a.reid) >= 1; });
    auto *info = openDetails(*h, withPhotos);
    info->photoButton_clickHandler();
    QVERIFY(model->busyVisible());
    QTRY_COMPARE(nav->activeView()->className(), "PhotoView");
    QVERIFY(!model->busyVisible());
    QCOMPARE(model->photos()->count(), photosOf(withPhotos.reid) + 1);
    const QVariantMap placeholder = model->photos()->get(0).toMap();
    QCOMPARE(placeholder.value("width").toInt(), 1);
    QCOMPARE(placeholder.value("height").toInt(), 1);
    QVERIFY(placeholder.value("icon").toString().isEmpty());
    const QString icon = model->photos()->get(1).toMap().value("icon").toString();
    QVERIFY(icon.startsWith(m_county->baseUrl().toString() + "/realestate/photos/mvideo/"));
    QCOMPARE(model->photos()->get(1).toMap().value("width").toDouble(), info->width());
    nav->popView();
    // Each reply brings a new list; the one it replaces does not live on.
    QPointer<ObservableList> earlier = model->photos();
    info->photoButton_clickHandler();
    QTRY_COMPARE(nav->activeView()->className(), "PhotoView");
    QTRY_VERIFY(!earlier);
    nav->popView();

    // Deeds: the reply goes into Model.deeds and the deeds screen opens.
    const County::Account &withDeeds =
        accountWith([&](const County::Account &a) { return deedsOf(a.reid) >= 1; });
    info = openDetails(*h, withDeeds);
    info->deedButton_clickHandler();
    QTRY_COMPARE(nav->activeView()->className(), "DeedView");
    QCOMPARE(model->deeds()->count(), deedsOf(withDeeds.reid));
    nav->popView();
    earlier = model->deeds();
    info->deedButton_clickHandler();
    QTRY_COMPARE(nav->activeView()->className(), "DeedView");
    QTRY_VERIFY(!earlier);
    QCOMPARE(model->deeds()->count(), deedsOf(withDeeds.reid));
    nav->popView();

    // Addresses: the city's points, or else the county's addresses of the account.
    const County::Account &city =
        accountWith([&](const County::Account &a) { return cityOf(a.pin) >= 1; });
    info = openDetails(*h, city);
    info->addressButton_clickHandler();
    QTRY_COMPARE(nav->activeView()->className(), "BrisvelAddressView");
    QCOMPARE(nav->activeView()
                 ->handOver()
                 .value("list")
                 .value<QList<std::shared_ptr<BrisvelAddress>>>()
                 .size(),
             cityOf(city.pin));
    nav->popView();
    const County::Account &rural =
        accountWith([&](const County::Account &a) { return cityOf(a.pin) == 0; });
    info = openDetails(*h, rural);
    info->addressButton_clickHandler();
    QTRY_COMPARE(nav->activeView()->className(), "TarvAddressView");
    QTRY_VERIFY(!model->busyVisible());
    nav->popView();

    // Services, and with an empty REID or PIN the deeds and addresses do nothing.
    info->servicesButton_clickHandler();
    QCOMPARE(nav->activeView()->className(), "ServicesView");
    nav->popView();
    QTRY_VERIFY(!model->busyVisible()); // its lookup goes on after the pop
    const int length = nav->length();
    model->setReid(QString());
    model->setPin(QString());
    info->deedButton_clickHandler();
    info->addressButton_clickHandler();
    QVERIFY(!model->busyVisible());
    QCOMPARE(nav->length(), length);

    // A failed request only clears the busy indicator.
    m_county->setFault(kRemoting, {CountyServer::Fault::Cut});
    info->photoButton_clickHandler();
    QTRY_VERIFY(!model->busyVisible());
    QCOMPARE(nav->length(), length);

    // A request still unanswered when the screen is popped: the busy indicator goes with it.
    m_county->setFault(kRemoting, {CountyServer::Fault::NoAnswer});
    info->photoButton_clickHandler();
    QVERIFY(model->busyVisible());
    QPointer<PropertyInfoView> popped = info;
    nav->popView();
    QTRY_VERIFY(!popped);
    QVERIFY(!model->busyVisible());
}

void TestSearchScreens::detailsBack()
{
    // Phone: the result list with pop; with one account it goes on to the search form.
    auto h = harness("galaxy-s3");
    Model *model = Model::getInstance();
    const County::Account &a = m_county->county().accounts.first();
    model->setResultAttributes(new ObservableList({QVariant::fromValue(account(a.reid))}, model));
    auto *info = openDetails(*h, a);
    const QStringList rows = rowLabels();
    info->goBack();
    QVERIFY(active<SearchView>(h->app->vn()));
    const auto views = h->app->vn()->views();
    auto *list = qobject_cast<ResultsView *>(views.at(views.size() - 2));
    QVERIFY(list);
    QCOMPARE(list->handOver().value("pop").toBool(), true);

    // A details screen pushed without a record shows the rows of the account shown last.
    h->app->vn()->pushView("PropertyInfoView");
    QCOMPARE(rowLabels(), rows);
    QCOMPARE(model->reid(), a.reid);

    // Tablet: the result list on the left pane, without hand-over data.
    h.reset(); // one app at a time: each harness has its own Model
    auto t = harness("nexus-7");
    auto *tabletInfo = openDetails(*t, a);
    tabletInfo->goBack();
    auto *left = active<ResultsView>(t->app->leftNav());
    QVERIFY(left);
    QVERIFY(left->handOver().isEmpty());
}

QTEST_MAIN(TestSearchScreens)
#include "tst_searchscreens.moc"
