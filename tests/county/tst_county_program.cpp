// The talvo-county program as the demo starts it: options, the ready line, faults and the track.
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class TestCountyProgram : public QObject
{
    Q_OBJECT

private slots:
    // Runs the real program as a child process and talks to it over HTTP, as an outside client
    // would.
    void servesWithFaultsAndWritesTheTrack()
    {
        QTemporaryDir dir;
        const QString track = dir.filePath("track.nmea");
        QProcess county;
        // Port 0 asks the system for a free port, so the real number has to be read from the ready
        // line.
        county.start(TALVO_COUNTY_PROGRAM,
                     {"--port", "0", "--tls-port", "0", "--parcels", "200", "--seed", "3",
                      "--fault", "/probe=status:503", "--nmea", track});
        QVERIFY(county.waitForStarted());
        QString ready;
        // Output may come in pieces, so each poll appends what is new and searches the whole text.
        QTRY_VERIFY_WITH_TIMEOUT((ready += county.readAllStandardOutput()).contains("ready"),
                                 20000);
        const auto port = QRegularExpression("127\\.0\\.0\\.1:(\\d+)").match(ready).captured(1);
        QVERIFY2(!port.isEmpty(), qPrintable(ready));
        QVERIFY(ready.contains("200 parcels"));

        QNetworkAccessManager nam;
        // Blocks until the reply is finished; with no response in ten seconds it returns 0, which
        // matches neither status below.
        auto get = [&](const QString &path) {
            QNetworkReply *reply =
                nam.get(QNetworkRequest(QUrl("http://127.0.0.1:" + port + path)));
            QSignalSpy done(reply, &QNetworkReply::finished);
            done.wait(10000);
            reply->deleteLater();
            return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        };
        QCOMPARE(get("/probe"), 503);
        QCOMPARE(get("/talvo_mobile/config.txt"), 200);

        // The program is still running here, so the track's first line must already be on disk.
        QFile file(track);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readLine().startsWith("$GPRMC,"));

        county.terminate();
        QVERIFY(county.waitForFinished(10000));
    }

    // A word for a number, a port above 65535 and an unknown kind of fault. The last row gives a
    // valid port, so that the fault is the one bad option.
    void refusesBadOptions_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("parcels") << QStringList{"--parcels", "none"};
        QTest::newRow("port") << QStringList{"--port", "70000"};
        QTest::newRow("fault") << QStringList{"--port", "0", "--fault", "/probe=explode"};
    }
    void refusesBadOptions()
    {
        QFETCH(QStringList, arguments);
        QProcess county;
        county.start(TALVO_COUNTY_PROGRAM, arguments);
        // A program that accepted the options would go on serving and run into this timeout.
        QVERIFY(county.waitForFinished(20000));
        QCOMPARE(county.exitCode(), 2);
    }
};

QTEST_MAIN(TestCountyProgram)
#include "tst_county_program.moc"
