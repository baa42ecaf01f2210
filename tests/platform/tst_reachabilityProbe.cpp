// The real reachability probe against a server on loopback, and a closed port.
#include "Platform.h"

#include <QHttpServer>
#include <QTcpServer>
#include <QtTest>

class tst_ReachabilityProbe : public QObject
{
    Q_OBJECT
private slots:
    void answeringServerIsReachable();
    void closedPortIsNot();
    void stoppedProbeReportsNothing();
};

void tst_ReachabilityProbe::answeringServerIsReachable()
{
    QHttpServer server;
    int heads = 0;
    server.route("/probe", [&heads](const QHttpServerRequest &) {
        ++heads;
        return QHttpServerResponse(QHttpServerResponder::StatusCode::NotFound);
    });
    const quint16 port = server.listen(QHostAddress::LocalHost, 0);
    QVERIFY(port);
    auto platform = createQtPlatform(Settings::defaults(), *DeviceTable::find("ipad-2"));
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/probe").arg(port));
    ReachabilityProbe *probe = platform->probes->start(url, platform.get());
    QSignalSpy spy(probe, &ReachabilityProbe::status);
    QVERIFY(spy.wait(5000));
    QCOMPARE(spy.at(0).at(0).toBool(), true); // any HTTP answer means the address is there
    QCOMPARE(heads, 1);
}

void tst_ReachabilityProbe::closedPortIsNot()
{
    QTcpServer reserve;
    QVERIFY(reserve.listen(QHostAddress::LocalHost, 0));
    const quint16 port = reserve.serverPort();
    reserve.close();
    auto platform = createQtPlatform(Settings::defaults(), *DeviceTable::find("ipad-2"));
    ReachabilityProbe *probe = platform->probes->start(
        QUrl(QStringLiteral("http://127.0.0.1:%1/probe").arg(port)), platform.get());
    QSignalSpy spy(probe, &ReachabilityProbe::status);
    QVERIFY(spy.wait(5000));
    QCOMPARE(spy.at(0).at(0).toBool(), false);
}

void tst_ReachabilityProbe::stoppedProbeReportsNothing()
{
    // A server that takes the connection and never answers keeps the first check in flight.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    auto platform = createQtPlatform(Settings::defaults(), *DeviceTable::find("ipad-2"));
    ReachabilityProbe *probe = platform->probes->start(
        QUrl(QStringLiteral("http://127.0.0.1:%1/probe").arg(silent.serverPort())), platform.get());
    QSignalSpy spy(probe, &ReachabilityProbe::status);
    QSignalSpy connected(&silent, &QTcpServer::newConnection);
    QVERIFY(connected.wait(5000));
    QTest::qWait(50); // the request is written
    delete probe;     // replaced by a new probe, as on a network change
    QTest::qWait(50);
    QCOMPARE(spy.count(), 0);
}

QTEST_MAIN(tst_ReachabilityProbe)
#include "tst_reachabilityProbe.moc"
