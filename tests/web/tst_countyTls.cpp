// The county services' TLS listener: it serves the same addresses on the certificate the build
// made, a client that trusts that certificate gets its answers, one that does not is refused,
// and the key the web views are told to trust is the key of the certificate served.
#include "CountyServer.h"

#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QtTest>

namespace {

struct Answer
{
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    QList<QSslCertificate> chain;
};

Answer get(const QUrl &url, bool trustCounty)
{
    QNetworkAccessManager nam;
    QNetworkRequest request(url);
    request.setTransferTimeout(10000);
    if (trustCounty) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(QSslCertificate::fromPath(QStringLiteral(TALVO_TLS_CERT)));
        request.setSslConfiguration(tls);
    }
    std::unique_ptr<QNetworkReply> reply(nam.get(request));
    if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 15000))
        return {QNetworkReply::TimeoutError, {}, {}};
    return {reply->error(), reply->readAll(), reply->sslConfiguration().peerCertificateChain()};
}

} // namespace

class TestCountyTls : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(county.listen());
        QVERIFY(county.listenTls());
        QCOMPARE(county.tlsBaseUrl().scheme(), "https");
    }

    void trustedClientGetsTheViewer()
    {
        const Answer a = get(
            county.tlsBaseUrl().resolved(QUrl("/?ll=35.1,-78.6&panoid=TARV%3Cb%3E&cbp=12")), true);
        QCOMPARE(a.error, QNetworkReply::NoError);
        QVERIFY(a.body.contains("Street View"));
        QVERIFY(a.body.contains("TARV&lt;b&gt;")); // the query's text escaped in the page
    }

    void untrustedClientIsRefused()
    {
        const Answer a = get(county.tlsBaseUrl().resolved(QUrl("/probe")), false);
        QCOMPARE(a.error, QNetworkReply::SslHandshakeFailedError);
        QVERIFY(a.body.isEmpty());
    }

    void pinnedKeyIsTheServedKey()
    {
        const Answer a = get(county.tlsBaseUrl().resolved(QUrl("/probe")), true);
        QCOMPARE(a.error, QNetworkReply::NoError);
        QVERIFY(!a.chain.isEmpty());
        const QByteArray spki = a.chain.first().publicKey().toDer();
        QCOMPARE(QCryptographicHash::hash(spki, QCryptographicHash::Sha256).toBase64(),
                 QByteArray(TALVO_TLS_KEY_HASH));
    }

private:
    CountyServer county{CountyServer::Options{.parcels = 200}};
};

QTEST_MAIN(TestCountyTls)
#include "tst_countyTls.moc"
