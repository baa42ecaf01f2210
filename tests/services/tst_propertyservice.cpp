/*
 * Runs a PropertyService client over HTTP against a TestBroker and checks both the requests it
 * sends and the records or faults it hands back. Broker, network manager and service are built
 * anew for each test, which then scripts the replies through broker->onCall. Every call made goes
 * to a handler pair, mostly through watch(), whose shared Outcome is filled while QTRY_VERIFY runs
 * the event loop. The slots run in the order they are declared, which matters because class
 * registration lasts for the whole process and outlives the per-test objects.
 */
#include "AmfTestUtil.h"
#include "ClassRegistry.h"
#include "Messages.h"
#include "PropertyService.h"
#include "TestBroker.h"

#include <QNetworkAccessManager>
#include <QtTest>

using amf::Value;

namespace {

QByteArray fixture(const char *name)
{
    // TALVO_TEST_DATA must be a string literal, because the compiler joins it to the folder name.
    // fixture("deeds.bin") then reads broker/deeds.bin below that directory.
    return amftest::readFile(QStringLiteral(TALVO_TEST_DATA "/broker/") + name);
}

// What became of one call. Both flags start false, so a test can tell a call still waiting from
// either ending; records and failure mean something only once their flag is set.
template <class T> struct Outcome
{
    bool result = false;
    bool fault = false;
    QList<std::shared_ptr<T>> records;
    amf::Fault failure;
};

// Turns the callbacks into state a test can poll. Both handlers hold the Outcome by shared
// pointer, so it stays alive for a late answer even if the test has already returned after a
// failed check.
template <class T> std::shared_ptr<Outcome<T>> watch(ServiceCall<T> call)
{
    auto out = std::make_shared<Outcome<T>>();
    call.onResult([out](const QList<std::shared_ptr<T>> &records) {
            out->result = true;
            out->records = records;
        })
        .onFault([out](const amf::Fault &f) {
            out->fault = true;
            out->failure = f;
        });
    return out;
}

// A typed record object as the broker writes one.
Value record(const char *alias, QList<amf::Member> members)
{
    // The alias decides which record class the client makes, so the same helper can also build a
    // record of the wrong type, as faultsReachTheFaultHandler() does.
    return Value(std::make_shared<amf::Object>(QString::fromLatin1(alias), std::move(members)));
}

} // namespace

class TestPropertyService : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void typesNoOneTouchedArriveAsRecords();
    void operationsSendTheirArgumentsInOrder();
    void brokerRepliesBecomeRecords();
    void emptyAndMissingListsAreResults();
    void faultsReachTheFaultHandler();
    void callsAnsweredInReverseOrder();
    void secondClientRegistersNothingNew();
    void handlerWithGoneContextDoesNotRun();

private:
    // Members are destroyed from the last to the first, so this order also takes the service down
    // before the network and broker it uses.
    std::unique_ptr<TestBroker> broker;
    std::unique_ptr<QNetworkAccessManager> network;
    std::unique_ptr<PropertyService> service;
};

void TestPropertyService::init()
{
    broker = std::make_unique<TestBroker>();
    // Listening comes first because the service below is given the broker's url. If it fails, Qt
    // Test does not run the test function, so no test meets a null service.
    QVERIFY(broker->listen());
    network = std::make_unique<QNetworkAccessManager>();
    service = std::make_unique<PropertyService>(network.get(), broker->url("/"));
}

// The service holds a bare pointer to the network manager, so it has to go first. The broker goes
// last, when no client is left to talk to it.
void TestPropertyService::cleanup()
{
    service.reset();
    network.reset();
    broker.reset();
}

// Runs first: no BrisvelAddress or TarvAddress has been made in this process.
void TestPropertyService::typesNoOneTouchedArriveAsRecords()
{
    // rpidLot is sent as null and descr is not sent at all; both must read as unset below. The
    // suite of one space must come through untrimmed.
    broker->onCall = [this](const TestBroker::Request &r) {
        broker->acknowledge(r, amf::messages::arrayCollection({record(
                                   BrisvelAddress::Alias, {{"suite", Value(" ")},
                                                           {"address", Value("1204 OAK GROVE RD")},
                                                           {"addressType", Value("RESIDENTIAL")},
                                                           {"rpidLot", Value::null()}})}));
    };
    auto out = watch(service->GetBrisvelAddresses("1703 48 2291"));
    QTRY_VERIFY(out->result);
    // This check also guards the index: QCOMPARE leaves the function on a mismatch, so records[0]
    // is not read from an empty list.
    QCOMPARE(out->records.size(), 1);
    QCOMPARE(out->records[0]->address(), Text("1204 OAK GROVE RD"));
    QCOMPARE(out->records[0]->addressType(), Text("RESIDENTIAL"));
    QCOMPARE(out->records[0]->suite(), Text(" "));
    QVERIFY(!out->records[0]->rpidLot());
    QVERIFY(!out->records[0]->descr());
    // No TarvAddress was asked for or received here, so its registration cannot depend on the
    // first use of the type.
    QVERIFY(amf::ClassRegistry::isRegistered(TarvAddress::Alias));
}

// Makes all six calls at once, answers each with an empty collection and then inspects what the
// broker recorded.
void TestPropertyService::operationsSendTheirArgumentsInOrder()
{
    QCOMPARE(service->endpoint(), broker->url("/blazeds/messagebroker/amf"));
    QCOMPARE(service->destination(), QStringLiteral("PropertyService"));

    broker->onCall = [this](const TestBroker::Request &r) {
        broker->acknowledge(r, amf::messages::arrayCollection({}));
    };
    // Each call has its own record type, so the outcomes cannot share a list. Each is wrapped in a
    // function that only tells whether its result came.
    QList<std::function<bool()>> done;
    auto track = [&](auto call) {
        auto out = watch(call);
        done.append([out] { return out->result; });
    };
    // The doubled quote belongs to the filter text and must arrive exactly as written, neither
    // halved nor escaped again.
    track(service->SearchRealEstateAccounts("OWNER LIKE 'O''NEIL%'", "OWNER", "Owner"));
    track(service->GetRealEstateDetails("0012345"));
    track(service->GetDeeds(""));
    track(service->GetPhotos("0012345"));
    track(service->GetBrisvelAddresses("1703 48 2291"));
    // A null QString, where GetDeeds above got an empty one. Both must go out as the same empty
    // text.
    track(service->GetTarvAddresses(QString()));
    QTRY_VERIFY(std::all_of(done.begin(), done.end(), [](const auto &f) { return f(); }));

    // Keyed by operation name, so the order in which parallel requests reach the broker does not
    // matter.
    QMap<QString, QJsonValue> sent;
    for (const auto &c : broker->calls()) {
        QCOMPARE(c.path, QByteArray("/blazeds/messagebroker/amf"));
        QCOMPARE(c.message["destination"].toString(), QStringLiteral("PropertyService"));
        sent.insert(c.message["operation"].toString(), amftest::toJson(c.message["body"]));
        for (const Value &arg : c.message["body"].list())
            QVERIFY(arg.isString()); // an empty REID goes as the empty text, never null
    }
    // A repeated operation would overwrite its own entry, so six entries mean that six different
    // names were sent.
    QCOMPARE(sent.size(), 6);
    QCOMPARE(sent["SearchRealEstateAccounts"],
             QJsonValue(QJsonArray{"OWNER LIKE 'O''NEIL%'", "OWNER", "Owner"}));
    QCOMPARE(sent["GetRealEstateDetails"], QJsonValue(QJsonArray{"0012345"}));
    QCOMPARE(sent["GetDeeds"], QJsonValue(QJsonArray{""}));
    QCOMPARE(sent["GetPhotos"], QJsonValue(QJsonArray{"0012345"}));
    QCOMPARE(sent["GetBrisvelAddresses"], QJsonValue(QJsonArray{"1703 48 2291"}));
    QCOMPARE(sent["GetTarvAddresses"], QJsonValue(QJsonArray{""}));
}

// Feeds stored broker replies through the whole path from HTTP body to typed record, with four
// calls open at the same time.
void TestPropertyService::brokerRepliesBecomeRecords()
{
    broker->onCall = [](const TestBroker::Request &r) {
        const QString op = r.message["operation"].toString();
        // The reply is picked by operation, not by arrival; whatever is not named here gets the
        // search reply.
        const char *file = op == "GetRealEstateDetails" ? "details.bin"
                           : op == "GetDeeds"           ? "deeds.bin"
                           : op == "GetPhotos"          ? "photos.bin"
                                                        : "search-3.bin";
        TestBroker::reply(r, "200 OK", fixture(file));
    };
    auto accounts = watch(service->SearchRealEstateAccounts("1=1", "SITE_ADDRESS", "Address"));
    auto details = watch(service->GetRealEstateDetails("0012345"));
    auto deeds = watch(service->GetDeeds("0012345"));
    auto photos = watch(service->GetPhotos("0012345"));
    QTRY_VERIFY(accounts->result && details->result && deeds->result && photos->result);

    QCOMPARE(accounts->records.size(), 3);
    QStringList reids;
    // A record without a reid shows as "?" in the list, so the comparison fails with readable
    // output instead of reading an unset value.
    for (const auto &a : accounts->records)
        reids << a->reid().value_or("?");
    QCOMPARE(reids, QStringList({"0012345", "0012346", "0012347"})); // the server's order
    QCOMPARE(details->records.size(), 1);
    QCOMPARE(details->records[0]->pin(), Text("1703 48 2291"));
    QCOMPARE(details->records[0]->heatArea(), 12345);
    QCOMPARE(deeds->records.size(), 2);
    QCOMPARE(deeds->records[1]->bomDocNum(), Text("BM2001-0042"));
    QCOMPARE(photos->records.size(), 2);
    QCOMPARE(photos->records[0]->imageName(), Text("0012345A.jpg"));
}

// Having no records is a success, whether the reply holds an empty list or null in place of one.
// The search fixture can serve GetDeeds because an empty list has no record whose type could
// clash.
void TestPropertyService::emptyAndMissingListsAreResults()
{
    broker->onCall = [this](const TestBroker::Request &r) {
        if (r.message["operation"].toString() == "GetDeeds")
            TestBroker::reply(r, "200 OK", fixture("search-empty.bin"));
        else
            broker->acknowledge(r, Value::null()); // no list at all
    };
    auto empty = watch(service->GetDeeds("1"));
    auto none = watch(service->GetTarvAddresses("1"));
    QTRY_VERIFY(empty->result && none->result);
    QVERIFY(empty->records.isEmpty() && none->records.isEmpty());
    // The two flags are set independently, so a result alone would not rule out that the fault
    // handler ran too.
    QVERIFY(!empty->fault && !none->fault);
}

// Covers three sources of failure: a fault message inside a 200 reply, an HTTP error, and a
// well-formed reply with records of the wrong class. All must end in onFault and none in onResult.
void TestPropertyService::faultsReachTheFaultHandler()
{
    broker->onCall = [this](const TestBroker::Request &r) {
        const QString op = r.message["operation"].toString();
        if (op == "GetDeeds")
            TestBroker::reply(r, "200 OK", fixture("fault.bin"));
        else if (op == "GetPhotos")
            TestBroker::reply(r, "500 Internal Server Error", "oops");
        else // records of another type than the operation's
            broker->acknowledge(r, amf::messages::arrayCollection(
                                       {record(Deed::Alias, {{"deedBook", Value("1")}})}));
    };
    auto deeds = watch(service->GetDeeds("1"));
    auto photos = watch(service->GetPhotos("1"));
    auto wrong = watch(service->GetRealEstateDetails("1"));
    QTRY_VERIFY(deeds->fault && photos->fault && wrong->fault);
    QVERIFY(!deeds->result && !photos->result && !wrong->result);
    QCOMPARE(deeds->failure.faultCode, QStringLiteral("Server.Processing"));
    // With no broker message to read, the text is made from the HTTP status line; the body "oops"
    // does not appear in it.
    QCOMPARE(photos->failure.faultString, QStringLiteral("HTTP 500 Internal Server Error"));
    QVERIFY(wrong->failure.faultString.contains("com.brisvel.property.ReaDetails"));
}

void TestPropertyService::callsAnsweredInReverseOrder()
{
    // Both requests must be open together. If the client held back the second until the first was
    // answered, this list would stay at one and the wait below would time out.
    QList<TestBroker::Request> held;
    broker->onCall = [&](const TestBroker::Request &r) {
        held.append(r);
        if (held.size() < 2)
            return;
        // Answers index 1 and then 0, so the request that came first is answered last.
        for (int i = 1; i >= 0; --i) {
            // Each request gets the reply for its own operation, since parallel requests may
            // arrive in either order. A mix-up seen below is then the client's.
            const bool deeds = held[i].message["operation"].toString() == "GetDeeds";
            TestBroker::reply(held[i], "200 OK", fixture(deeds ? "deeds.bin" : "photos.bin"));
        }
    };
    auto deeds = watch(service->GetDeeds("0012345"));
    auto photos = watch(service->GetPhotos("0012345"));
    QTRY_VERIFY(deeds->result && photos->result);
    QCOMPARE(deeds->records.size(), 2);
    QCOMPARE(deeds->records[0]->deedBook(), Text("012345"));
    QCOMPARE(photos->records.size(), 2);
    QCOMPARE(photos->records[1]->imageName(), Text("0012345B.jpg"));
}

void TestPropertyService::secondClientRegistersNothingNew()
{
    // The service made in init() has already registered these six, so each new attempt must be
    // refused. Were the factory returning nullptr accepted, later replies could no longer be
    // turned into records.
    for (const char *alias : {ReaAccount::Alias, ReaDetails::Alias, Deed::Alias, Photo::Alias,
                              BrisvelAddress::Alias, TarvAddress::Alias}) {
        QVERIFY(amf::ClassRegistry::isRegistered(alias));
        // The table keeps its first registration.
        QVERIFY(!amf::ClassRegistry::registerClassAlias(alias, [] { return nullptr; }));
    }
    PropertyService second(network.get(), broker->url("/"));
    broker->onCall = [](const TestBroker::Request &r) {
        TestBroker::reply(r, "200 OK", fixture("search-3.bin"));
    };
    // Decoding still has to work after the refused registrations, this time through a client that
    // found every alias taken.
    auto out = watch(second.SearchRealEstateAccounts("1=1", "REID", "REID"));
    QTRY_VERIFY(out->result);
    QCOMPARE(out->records.size(), 3);
}

void TestPropertyService::handlerWithGoneContextDoesNotRun()
{
    broker->onCall = [](const TestBroker::Request &r) {
        TestBroker::reply(r, "200 OK", fixture("deeds.bin"));
    };
    bool ran = false;
    // The handler is tied to this object's lifetime. It is destroyed before the event loop runs
    // again, so the reply is handled after it has gone.
    auto context = std::make_unique<QObject>();
    auto call = service->GetDeeds("1");
    call.onResult(context.get(), [&](const QList<std::shared_ptr<Deed>> &) { ran = true; });
    // A second call without a context shows that replies do arrive, so a silent first handler is
    // not just a lost answer.
    auto other = watch(service->GetDeeds("1"));
    context.reset();
    QTRY_VERIFY(other->result);
    // Reading the flag before the call has finished would prove nothing, as the handler might
    // still be due.
    QTRY_VERIFY(call.isFinished());
    QVERIFY(!ran);
}

// The client needs an event loop but no windows, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestPropertyService)
#include "tst_propertyservice.moc"
