// The reachability probe and the layer configuration: fetched once per run, at the first
// reachable report; failures, empty and non-JSON replies silent and never retried; handed to
// the map whether it arrives before or after the map exists.
#include "AppHarness.h"
#include "Model.h"
#include "View.h"

#include <QHttpServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace {

// Takes the map view's place and records each configuration it is given. Q_INVOKABLE lets code
// that holds only a QObject or View call CreateMap by name.
class MapStandIn : public View
{
    Q_OBJECT
public:
    QList<QJsonObject> built;
    Q_INVOKABLE void CreateMap(const QJsonObject &config) { built << config; }
};

// Answers on the loopback address and counts requests. The handler reads status and body at each
// request, so a test can change them between two reports. It also captures this, so the object has
// to stay where it was built.
struct ConfigServer
{
    QHttpServer server;
    int gets = 0;
    QHttpServerResponder::StatusCode status = QHttpServerResponder::StatusCode::Ok;
    QByteArray body = R"({"BaseMap":{"url":"/ArcGIS/rest/services/Base/MapServer"}})";
    quint16 port = 0;

    ConfigServer()
    {
        server.route("/talvo_mobile/config.txt", [this](const QHttpServerRequest &) {
            ++gets;
            return QHttpServerResponse("text/plain", body, status);
        });
        // Port 0 lets the system pick a free port, so test programs can run side by side.
        // settings() builds its address from the port returned here.
        port = server.listen(QHostAddress::LocalHost, 0);
    }
    Settings settings() const
    {
        return Settings::forBase(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)));
    }
};

// Lets a reply that was asked for arrive and be handled.
void settle(const ConfigServer &server, int gets)
{
    // The counter rises when the request reaches the server, before the app has seen the reply.
    // The fixed wait after it gives the app time to handle that reply.
    QTRY_COMPARE(server.gets, gets);
    QTest::qWait(100);
}

} // namespace

class tst_Configuration : public QObject
{
    Q_OBJECT
private slots:
    // The pattern matches any text, so a single warning fails the running test. This is how the
    // silence about bad replies is checked.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }
    void oneProbeAtATime();
    void fetchedOnceUnderRepeatedReports();
    void unreachableChangesNothing();
    void failedRequestIsNotRetried();
    void unusableRepliesAreIgnored_data();
    void unusableRepliesAreIgnored();
    void unansweredRequestTimesOut();
    void reachesAnExistingMapAtOnce();
    void waitsForAMapNotYetThere();
};

void tst_Configuration::oneProbeAtATime()
{
    // Declared before the harness in each test, so the server is destroyed after the app that
    // talks to it.
    ConfigServer cs;
    AppHarness h(AppHarness::device("ipad-2"), cs.settings());
    // The probe runs from before the children exist.
    QCOMPARE(h.platform.fakeProbes->running(), 1);
    QCOMPARE(h.platform.fakeProbes->latest()->url, cs.settings().probeUrl);
    // A QPointer turns null when its object is deleted, so it can show that the network change
    // destroyed this probe and did not merely replace it as the latest.
    QPointer<FakeProbe> first = h.platform.fakeProbes->latest();
    h.platform.fakeNetworkChanges->change();
    QCOMPARE(h.platform.fakeProbes->probes.size(), 2);
    QCOMPARE(h.platform.fakeProbes->running(), 1);
    QVERIFY(first.isNull()); // the previous probe was stopped
    QVERIFY(h.platform.fakeProbes->latest());
}

void tst_Configuration::fetchedOnceUnderRepeatedReports()
{
    ConfigServer cs;
    AppHarness h(AppHarness::device("ipad-2"), cs.settings());
    h.start();
    Model *m = Model::getInstance();
    h.platform.fakeProbes->latest()->report(true);
    QVERIFY(m->layersLoaded()); // set when the request is sent
    // The event loop has not run since the first report, so no reply can have arrived. The flag
    // set at sending has to hold this second report back.
    h.platform.fakeProbes->latest()->report(true);
    h.platform.fakeNetworkChanges->change();
    // The network change started a new probe, so latest() is asked again; a pointer kept from
    // before would refer to a deleted one.
    h.platform.fakeProbes->latest()->report(true);
    QTRY_VERIFY(m->layersJson().has_value());
    settle(cs, 1);
    h.platform.fakeNetworkChanges->change();
    h.platform.fakeProbes->latest()->report(true);
    settle(cs, 1);
    QCOMPARE(m->layersJson()->value("BaseMap").toObject().value("url").toString(),
             QStringLiteral("/ArcGIS/rest/services/Base/MapServer"));
}

void tst_Configuration::unreachableChangesNothing()
{
    ConfigServer cs;
    AppHarness h(AppHarness::device("nexus-5"), cs.settings());
    h.start();
    h.platform.fakeProbes->latest()->report(false);
    // A request that should not happen cannot be waited for, so the test allows a short time for
    // one to show up before checking the count.
    QTest::qWait(50);
    QCOMPARE(cs.gets, 0);
    QVERIFY(!Model::getInstance()->layersLoaded());
    // The same probe reports again, without a network change. An unreachable report must not use
    // up the one fetch.
    h.platform.fakeProbes->latest()->report(true);
    QTRY_VERIFY(Model::getInstance()->layersJson().has_value());
    QCOMPARE(cs.gets, 1);
}

void tst_Configuration::failedRequestIsNotRetried()
{
    ConfigServer cs;
    cs.status = QHttpServerResponder::StatusCode::InternalServerError;
    AppHarness h(AppHarness::device("galaxy-tab-s8"), cs.settings());
    h.start();
    h.platform.fakeProbes->latest()->report(true);
    settle(cs, 1);
    QVERIFY(!Model::getInstance()->layersJson().has_value());
    // The server would now answer properly, so a second request would fill layersJson. Its staying
    // empty shows that the first failure was final.
    cs.status = QHttpServerResponder::StatusCode::Ok;
    h.platform.fakeNetworkChanges->change();
    h.platform.fakeProbes->latest()->report(true);
    settle(cs, 1);
    QVERIFY(!Model::getInstance()->layersJson().has_value());
}

// A server that takes the request and never answers: the app gives up after its timeout, as
// after any failure, and does not ask again.
void tst_Configuration::unansweredRequestTimesOut()
{
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    Settings settings =
        Settings::forBase(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort())));
    // Shortened so that the app gives up well inside the 3000 ms allowed for the disconnect below.
    settings.callTimeoutMs = 300;
    AppHarness h(AppHarness::device("galaxy-tab-s8"), settings);
    h.start();
    h.platform.fakeProbes->latest()->report(true);
    QTRY_VERIFY(silent.hasPendingConnections());
    std::unique_ptr<QTcpSocket> connection(silent.nextPendingConnection());
    // The test never writes to or closes this socket, so it can only become unconnected when the
    // app ends the request from its side.
    QTRY_VERIFY_WITH_TIMEOUT(connection->state() == QAbstractSocket::UnconnectedState, 3000);
    QVERIFY(!Model::getInstance()->layersJson().has_value());
    h.platform.fakeNetworkChanges->change();
    h.platform.fakeProbes->latest()->report(true);
    QTest::qWait(200);
    // The first connection was already taken out of the queue and has closed, so another request
    // would appear here as a new pending one.
    QVERIFY(!silent.hasPendingConnections());
}

void tst_Configuration::unusableRepliesAreIgnored_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("blank") << QByteArray(" \n");
    QTest::newRow("not JSON") << QByteArray("<html>Service unavailable</html>");
    QTest::newRow("cut JSON") << QByteArray(R"({"BaseMap":{"url":)");
    // Valid JSON, but not an object, so parsing without an error is not enough for a reply to be
    // accepted.
    QTest::newRow("an array") << QByteArray("[1,2]");
}

void tst_Configuration::unusableRepliesAreIgnored()
{
    QFETCH(QByteArray, body);
    ConfigServer cs;
    cs.body = body;
    AppHarness h(AppHarness::device("ipad-2"), cs.settings());
    h.start();
    MapStandIn map;
    Map mapItem;
    // With the view and the map both in place, a wrongly accepted reply would reach CreateMap at
    // once and show up in built.
    Model::getInstance()->setMapView(&map);
    Model::getInstance()->setMap(&mapItem);
    h.platform.fakeProbes->latest()->report(true);
    settle(cs, 1);
    QVERIFY(!Model::getInstance()->layersJson().has_value());
    QVERIFY(map.built.isEmpty());
    h.platform.fakeNetworkChanges->change();
    h.platform.fakeProbes->latest()->report(true);
    settle(cs, 1);
}

void tst_Configuration::reachesAnExistingMapAtOnce()
{
    ConfigServer cs;
    AppHarness h(AppHarness::device("ipad-2"), cs.settings());
    h.start();
    MapStandIn map;
    Map mapItem;
    Model::getInstance()->setMapView(&map);
    Model::getInstance()->setMap(&mapItem);
    h.platform.fakeProbes->latest()->report(true);
    QTRY_COMPARE(map.built.size(), 1);
    QCOMPARE(map.built.first(), *Model::getInstance()->layersJson());
}

void tst_Configuration::waitsForAMapNotYetThere()
{
    // The first report comes before the children exist (the probe starts first).
    ConfigServer cs;
    AppHarness h(AppHarness::device("ipad-2"), cs.settings());
    // The harness constructor has already started the probe, while start() creates the children.
    // Reporting between the two gives a configuration that arrives with no map to take it.
    h.platform.fakeProbes->latest()->report(true);
    QTRY_VERIFY(Model::getInstance()->layersJson().has_value());
    QVERIFY(!Model::getInstance()->map());
    h.start();
    // Creating the children must neither drop the stored configuration nor fetch it again.
    QVERIFY(Model::getInstance()->layersJson().has_value());
    QCOMPARE(cs.gets, 1);
}

QTEST_MAIN(tst_Configuration)
#include "tst_configuration.moc"
