// Contract tests of the local county services: the shape of each reply over real HTTP.
#include "CountyServer.h"
#include "HttpClient.h"
#include "MapCatalog.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QtTest>

class TestCountyServices : public QObject
{
    Q_OBJECT

    std::unique_ptr<CountyServer> server;
    HttpClient http;

    const County::Data &county() const { return server->county(); }

private slots:
    void initTestCase()
    {
        server = std::make_unique<CountyServer>(CountyServer::Options{2000, 99});
        QVERIFY(server->listen(0) != 0);
        http.base = server->baseUrl();
    }
    void init() { server->clearFaults(); }

    void generationIsDeterministicAndShaped()
    {
        const County::Data again = County::generate(2000, 99);
        const County::Data other = County::generate(2000, 100);
        QCOMPARE(county().parcels.size(), 2000);
        QCOMPARE(again.accounts.size(), county().accounts.size());
        for (int i : {0, 17, 1999}) {
            QCOMPARE(again.parcels[i].pin, county().parcels[i].pin);
            QCOMPARE(again.parcels[i].ring, county().parcels[i].ring);
        }
        for (int i : {0, 5, int(county().accounts.size()) - 1}) {
            QCOMPARE(again.accounts[i].reid, county().accounts[i].reid);
            QCOMPARE(again.accounts[i].owner, county().accounts[i].owner);
        }
        bool differs = false;
        for (int i = 0; i < 50; ++i)
            differs = differs || other.accounts[i].owner != county().accounts[i].owner;
        QVERIFY(differs);

        QSet<QString> pins, reids;
        int apostrophes = 0, multi = 0, extended = 0, zeroTotals = 0, nullTexts = 0, emptyTexts = 0;
        for (const County::Parcel &p : county().parcels) {
            QVERIFY(County::GpsBox.contains(p.bounds));
            QVERIFY(!p.pin.contains(' '));
            pins.insert(p.pin);
            multi += p.accounts.size() > 1;
        }
        for (const County::Account &a : county().accounts) {
            reids.insert(a.reid);
            apostrophes += a.owner.contains('\'');
            extended += a.detailsPin.contains(' ');
            zeroTotals += a.totalVal == 0 || a.salePrice == 0;
            nullTexts += a.mailAddress3.isNull() || a.oldParcel.isNull();
            emptyTexts += a.mailAddress2.isEmpty() && !a.mailAddress2.isNull();
            QCOMPARE(a.address.startsWith(QString::number(a.stNum) + ' ' + a.fullStreetName), true);
        }
        QCOMPARE(pins.size(), county().parcels.size());
        QCOMPARE(reids.size(), county().accounts.size());
        QVERIFY(apostrophes > 0);
        QVERIFY(multi > 0);
        QVERIFY(extended > 0);
        QVERIFY(zeroTotals > 0);
        QVERIFY(nullTexts > 0);
        QVERIFY(emptyTexts > 0);
    }

    void probeAnswers()
    {
        QCOMPARE(http.get("/probe").status, 200);
        QCOMPARE(http.finish(http.nam.head(QNetworkRequest(http.url("/probe")))).status, 200);
    }

    void configurationCarriesWhatTheAppReliesOn()
    {
        const auto reply = http.get("/talvo_mobile/config.txt");
        QCOMPARE(reply.status, 200);
        const QJsonObject config = reply.json().object();
        const QJsonArray base = config.value("BaseMapLayers").toArray();
        QCOMPARE(base.first().toObject().value("id").toString(), QString("baseMap"));

        const QJsonArray images = config.value("ImageLayers").toArray();
        QVERIFY(images.size() >= 3);
        QSet<QString> names;
        bool has2010 = false;
        for (const QJsonValue &v : images) {
            const QJsonObject e = v.toObject();
            QVERIFY(e.value("id").toString().contains("orthos"));
            QVERIFY(QStringList({"tiled", "image"}).contains(e.value("type").toString()));
            names.insert(e.value("name").toString());
            has2010 = has2010 || e.value("id").toString() == "orthos2010";
        }
        QCOMPARE(names.size(), images.size());
        QVERIFY(has2010);

        const QJsonArray ops = config.value("OperationalLayers").toArray();
        QSet<QString> types;
        int labels = 0, withVisible = 0, dynamicWithout = 0;
        for (const QJsonValue &v : ops) {
            const QJsonObject e = v.toObject();
            QVERIFY(!e.value("id").toString().contains("orthos"));
            QVERIFY(e.contains("opacity"));
            types.insert(e.value("type").toString());
            labels += e.value("name").toString() == "Labels";
            if (e.value("type").toString() == "dynamic")
                (e.contains("visibleLayers") ? withVisible : dynamicWithout)++;
        }
        QCOMPARE(types, QSet<QString>({"dynamic", "tiled", "image"}));
        QCOMPARE(labels, 1);
        QVERIFY(withVisible >= 1);
        QVERIFY(dynamicWithout >= 1);

        // Every address in the file answers its service description.
        for (const QString &key : {"BaseMapLayers", "ImageLayers", "OperationalLayers"}) {
            for (const QJsonValue &v : config.value(key).toArray()) {
                const QUrl url(v.toObject().value("url").toString());
                QCOMPARE(url.port(), int(server->port()));
                const auto svc = http.get(url.path(), {{"f", "json"}});
                QCOMPARE(svc.status, 200);
                QVERIFY2(svc.json().object().contains("spatialReference"), qPrintable(url.path()));
            }
        }
    }

    void streetListCompletesNames()
    {
        const County::Street &street = county().streets[3];
        const QString prefix = street.fullName.left(4);
        const auto reply = http.get("/php/android/GetStreets.php", {{"text", prefix}});
        QCOMPARE(reply.status, 200);
        const QJsonArray list = reply.json().array();
        QVERIFY(!list.isEmpty());
        QVERIFY(list.size() <= 50);
        QStringList names;
        for (const QJsonValue &v : list) {
            names << v.toObject().value("FULL_STREET_NAME").toString();
            QVERIFY(names.last().startsWith(prefix));
        }
        QVERIFY(names.contains(street.fullName));
        QStringList sorted = names;
        sorted.sort();
        QCOMPARE(names, sorted);
        QCOMPARE(http.get("/php/android/GetStreets.php", {{"text", "ZZZZQ"}}).json().array().size(),
                 0);
        // Every street whose name begins with the text, bounded.
        QCOMPARE(http.get("/php/android/GetStreets.php", {{"text", ""}}).json().array().size(), 50);
    }

    void tiledServiceServesTiles()
    {
        const QJsonObject svc =
            http.get("/ArcGIS/rest/services/BaseMap/MapServer", {{"f", "json"}}).json().object();
        const QJsonObject info = svc.value("tileInfo").toObject();
        QCOMPARE(info.value("spatialReference").toObject().value("wkid").toInt(), 2264);
        QCOMPARE(info.value("rows").toInt(), 256);
        QVERIFY(info.value("lods").toArray().size() > 10);
        const QJsonObject lod = info.value("lods").toArray()[10].toObject();
        QCOMPARE(lod.value("level").toInt(), 10);

        // The tile under the first parcel, at level 10.
        const QPointF c = county().parcels.first().bounds.center();
        const double res = lod.value("resolution").toDouble();
        const double ox = info.value("origin").toObject().value("x").toDouble();
        const double oy = info.value("origin").toObject().value("y").toDouble();
        const int col = int((c.x() - ox) / (256 * res)), row = int((oy - c.y()) / (256 * res));
        for (const QString &name : {"BaseMap", "Orthos1999", "Orthos2010"}) {
            const auto tile = http.get(QString("/ArcGIS/rest/services/%1/MapServer/tile/10/%2/%3")
                                           .arg(name)
                                           .arg(row)
                                           .arg(col));
            QCOMPARE(tile.status, 200);
            const QImage img = QImage::fromData(tile.body);
            QCOMPARE(img.size(), QSize(256, 256));
        }
        // Same tile twice: the same bytes (from the cache).
        const QString path =
            QString("/ArcGIS/rest/services/BaseMap/MapServer/tile/10/%1/%2").arg(row).arg(col);
        QCOMPARE(http.get(path).body, http.get(path).body);
        QCOMPARE(http.get("/ArcGIS/rest/services/BaseMap/MapServer/tile/10/999999/3").status, 404);
        QCOMPARE(http.get("/ArcGIS/rest/services/BaseMap/MapServer/tile/99/0/0").status, 404);
    }
};

QTEST_MAIN(TestCountyServices)
#include "tst_county_services.moc"
