/*
 * Drives a RemotingChannel against a TestBroker living in the same process, and checks both what
 * the broker received and what each PendingCall reported back. Each test gets a fresh broker,
 * network manager and channel from init(), wraps its calls with watch(), and lets QTRY_VERIFY run
 * the event loop until the outcomes are done. Broker settings such as onCall, failPings or
 * appendToGatewayUrl are put in place before the call that has to meet them. The first call sets
 * off a ping, and later checks rely on that ping being the first entry in the broker's request
 * list.
 */
#include "AmfTestUtil.h"
#include "Messages.h"
#include "RemotingChannel.h"
#include "TestBroker.h"

#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

using namespace amf;

namespace {

struct Outcome
{
    // Either signal sets done, but only a result sets ok. So done without ok means a fault came
    // and body still holds its default value.
    bool done = false;
    bool ok = false;
    Value body;
    Fault fault;
};

// The lambdas share ownership of the record with the caller, so a signal arriving after a test has
// returned early still writes to live memory. Call this straight after call(), before the event
// loop runs, or a signal could be missed.
std::shared_ptr<Outcome> watch(PendingCall *call)
{
    auto out = std::make_shared<Outcome>();
    QObject::connect(call, &PendingCall::resultReceived, [out](const Value &body) {
        out->done = out->ok = true;
        out->body = body;
    });
    QObject::connect(call, &PendingCall::faultReceived, [out](const Fault &fault) {
        out->done = true;
        out->fault = fault;
    });
    return out;
}

QByteArray fixture(const char *name)
{
    return amftest::readFile(QStringLiteral(TALVO_TEST_DATA "/broker/") + name);
}

} // namespace

class TestRemotingChannel : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this before every test function and every data row, so ping counts and request
    // lists start from zero. If listen() fails, QVERIFY returns from here and the test function is
    // not run.
    void init()
    {
        broker = std::make_unique<TestBroker>();
        QVERIFY(broker->listen());
        network = std::make_unique<QNetworkAccessManager>();
        channel = std::make_unique<RemotingChannel>(network.get());
        channel->setEndpoint(broker->url());
        channel->setDestination("PropertyService");
    }
    void cleanup()
    {
        // The channel was given a bare pointer to the network manager, so it goes first, then the
        // manager, then the broker: the reverse of the order in init().
        channel.reset();
        network.reset();
        broker.reset();
    }

    void pingThenCallsCarryDsIdAndCookie();
    void replyFaults_data();
    void replyFaults();
    void errorMessageBecomesFault();
    void repliesInReverseOrderReachTheirCalls();
    void appendToGatewayUrlIsHonoured();
    void failedPingFailsWaitingCallsAndIsTriedAgain();
    void networkErrorIsFault();

private:
    std::unique_ptr<TestBroker> broker;
    std::unique_ptr<QNetworkAccessManager> network;
    std::unique_ptr<RemotingChannel> channel;
};

void TestRemotingChannel::pingThenCallsCarryDsIdAndCookie()
{
    // Both calls are made before the event loop runs, so neither can find a finished ping. A count
    // of one shows that they shared it.
    auto first = watch(channel->call("GetDeeds", {Value("")}));
    auto second =
        watch(channel->call("SearchRealEstateAccounts", {Value("a"), Value("b"), Value("c")}));
    QTRY_VERIFY(first->done && second->done);
    QVERIFY(first->ok && second->ok);
    QCOMPARE(broker->pings(), 1);
    QCOMPARE(channel->dsId(), broker->dsId);

    const auto &ping = broker->requests.first();
    QCOMPARE(ping.headers.value("content-type"), QByteArray("application/x-amf"));
    // No id is known before the first reply, so the ping carries the text "nil"; the calls checked
    // below must carry the id the broker gave out.
    QCOMPARE(messages::header(ping.message, "DSId").toString(), QStringLiteral("nil"));
    QCOMPARE(messages::header(ping.message, "DSMessagingVersion").toDouble(), 1.0);

    const auto calls = broker->calls();
    QCOMPARE(calls.size(), 2);
    const QRegularExpression upperUuid(
        "^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");
    QStringList operations;
    for (const auto &c : calls) {
        operations << c.message["operation"].toString();
        QCOMPARE(c.message["destination"].toString(), QStringLiteral("PropertyService"));
        QCOMPARE(messages::header(c.message, "DSId").toString(), broker->dsId);
        QVERIFY(c.headers.value("cookie").contains(broker->cookie));
        QVERIFY(upperUuid.match(c.message["messageId"].toString()).hasMatch());
    }
    // The two requests may reach the broker in either order, so the names are sorted before they
    // are compared.
    operations.sort();
    QCOMPARE(operations, QStringList({"GetDeeds", "SearchRealEstateAccounts"}));

    // The broker echoes the arguments: an empty text stays an empty text, in order.
    QCOMPARE(first->body.list().size(), 1);
    // The type is checked apart from the text: a non-string value might also convert to an empty
    // QString and pass the next line alone.
    QVERIFY(first->body.at(0).isString());
    QCOMPARE(first->body.at(0).toString(), QString());
    QCOMPARE(amftest::toJson(second->body), QJsonValue(QJsonArray{"a", "b", "c"}));

    // A later call goes out without a new ping.
    auto third = watch(channel->call("GetPhotos", {Value("1")}));
    QTRY_VERIFY(third->done);
    QCOMPARE(broker->pings(), 1);
}

void TestRemotingChannel::replyFaults_data()
{
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("description");

    // A well-formed reply is sent with status 500 in the first row, so the status must decide
    // before the body does. The second row keeps half of the same bytes.
    const QByteArray search = fixture("search-3.bin");
    QTest::newRow("HTTP 500") << QByteArray("500 Internal Server Error") << search
                              << "HTTP 500 Internal Server Error";
    // The expected texts are prefixes. This one ends in a colon and a space because more text
    // follows it.
    QTest::newRow("cut body") << QByteArray("200 OK") << search.left(search.size() / 2)
                              << "The reply is not AMF: ";
    QTest::newRow("not AMF") << QByteArray("200 OK") << QByteArray("<html>oops</html>")
                             << "The reply is not AMF";
    QTest::newRow("empty") << QByteArray("200 OK") << QByteArray() << "The reply is empty";
}

void TestRemotingChannel::replyFaults()
{
    QFETCH(QByteArray, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, description);
    broker->onCall = [&](const TestBroker::Request &r) { TestBroker::reply(r, status, body); };
    auto out = watch(channel->call("GetDeeds", {Value("1")}));
    QTRY_VERIFY(out->done);
    QVERIFY(!out->ok);
    QCOMPARE(out->fault.faultCode, QStringLiteral("Channel.Call.Failed"));
    QVERIFY2(out->fault.faultString.startsWith(description), qPrintable(out->fault.faultString));
}

void TestRemotingChannel::errorMessageBecomesFault()
{
    // The real broker's error message, byte for byte.
    broker->onCall = [](const TestBroker::Request &r) {
        // The HTTP status is 200 here, so the fault has to come out of the message itself, with
        // the server's own code instead of Channel.Call.Failed.
        TestBroker::reply(r, "200 OK", fixture("fault.bin"));
    };
    auto out = watch(channel->call("SearchRealEstateAccounts", {Value("x"), Value(""), Value("")}));
    QTRY_VERIFY(out->done);
    QVERIFY(!out->ok);
    QCOMPARE(out->fault.faultCode, QStringLiteral("Server.Processing"));
    QCOMPARE(out->fault.faultString, QStringLiteral("java.sql.SQLException : invalid column name"));
    QCOMPARE(out->fault.faultDetail, QString());
    QCOMPARE(out->fault.rootCause["message"].toString(), QStringLiteral("invalid identifier"));
}

void TestRemotingChannel::repliesInReverseOrderReachTheirCalls()
{
    QList<TestBroker::Request> held;
    // Nothing is answered until both calls have arrived. A channel that waited for one reply
    // before sending the next call would never get here twice, and the test would time out.
    broker->onCall = [&](const TestBroker::Request &r) {
        held.append(r);
        if (held.size() == 2) {
            // The later request is answered first, so a channel pairing replies with calls by
            // order would hand "B" to the first call.
            broker->acknowledge(held[1], held[1].message["body"]);
            broker->acknowledge(held[0], held[0].message["body"]);
        }
    };
    auto a = watch(channel->call("GetDeeds", {Value("A")}));
    auto b = watch(channel->call("GetPhotos", {Value("B")}));
    QTRY_VERIFY(a->done && b->done);
    QVERIFY(a->ok && b->ok);
    QCOMPARE(a->body.at(0).toString(), QStringLiteral("A"));
    QCOMPARE(b->body.at(0).toString(), QStringLiteral("B"));
}

void TestRemotingChannel::appendToGatewayUrlIsHonoured()
{
    broker->appendToGatewayUrl = ";jsessionid=ABC123";
    auto a = watch(channel->call("GetDeeds", {Value("A")}));
    QTRY_VERIFY(a->done);
    // The suffix is learned from the ping's reply, so the ping itself still goes to the plain path
    // and only the call after it has the suffix added.
    QCOMPARE(broker->requests.first().path, QByteArray("/blazeds/messagebroker/amf"));
    QCOMPARE(broker->requests.last().path,
             QByteArray("/blazeds/messagebroker/amf;jsessionid=ABC123"));
    QCOMPARE(channel->requestUrl().host(), broker->url().host());
}

void TestRemotingChannel::failedPingFailsWaitingCallsAndIsTriedAgain()
{
    broker->failPings = true;
    auto a = watch(channel->call("GetDeeds", {Value("A")}));
    auto b = watch(channel->call("GetPhotos", {Value("B")}));
    QTRY_VERIFY(a->done && b->done);
    QVERIFY(!a->ok && !b->ok);
    QCOMPARE(a->fault.faultString, QStringLiteral("HTTP 503 Service Unavailable"));
    // Two failed calls but one ping: both were waiting on the same attempt. With no id stored
    // afterwards, the next call has to ping again, which makes the total two.
    QCOMPARE(broker->pings(), 1);
    QVERIFY(channel->dsId().isEmpty());

    broker->failPings = false;
    auto c = watch(channel->call("GetDeeds", {Value("C")}));
    QTRY_VERIFY(c->done);
    QVERIFY(c->ok);
    QCOMPARE(broker->pings(), 2);
}

void TestRemotingChannel::networkErrorIsFault()
{
    // Copied first, since the broker cannot be asked for its address once it is gone.
    const QUrl url = broker->url();
    broker.reset(); // nobody listens there any more
    channel->setEndpoint(url);
    auto a = watch(channel->call("GetDeeds", {Value("A")}));
    QTRY_VERIFY(a->done);
    QVERIFY(!a->ok);
    QCOMPARE(a->fault.faultCode, QStringLiteral("Channel.Call.Failed"));
    // The wording comes from the network layer and may vary by platform, so only its presence is
    // checked.
    QVERIFY(!a->fault.faultString.isEmpty());
}

QTEST_GUILESS_MAIN(TestRemotingChannel)
#include "tst_remotingchannel.moc"
