// Contract tests of the local county services: the shape of each reply over real HTTP.
#include "CountyServer.h"
#include "Decoder.h"
#include "HttpClient.h"
#include "MapCatalog.h"
#include "Nmea.h"
#include "Services.h"
#include "StatePlane.h"

#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QTcpSocket>
#include <QTimeZone>
#include <QtTest>

namespace {
// Fixed notation with three decimals. Qt's default of six significant digits would write a State
// Plane coordinate such as 2111000.5 as 2.111e+06 and lose the position; here it becomes
// 2111000.500.
QString n(double v)
{
    return QString::number(v, 'f', 3);
}
// Map y grows northwards while QRectF calls its smaller y the top, so left, top, right, bottom
// comes out as xmin, ymin, xmax, ymax, the order the bbox, mapExtent and envelope parameters of
// these tests use.
QString box(const QRectF &r)
{
    return n(r.left()) + ',' + n(r.top()) + ',' + n(r.right()) + ',' + n(r.bottom());
}
} // namespace

// One server, started in initTestCase(), answers the tests over HTTP. Most tests take a parcel,
// street or account from county(), ask for it through the client and compare the reply with the
// generated record, so expected values are read from the data and not written down. The server
// lives through the whole run: its request counts and caches may carry over from one test to the
// next, and init() removes just the faults.
class TestCountyServices : public QObject
{
    Q_OBJECT

    std::unique_ptr<CountyServer> server;
    // Has no address to talk to until initTestCase() has set its base.
    HttpClient http;

    // The data the running server answers from, not a copy. The server pointer is empty before
    // initTestCase(), so a _data() function or an initialiser must not depend on an earlier call.
    const County::Data &county() const { return server->county(); }

private slots:
    void initTestCase()
    {
        // The same size and seed must be given to County::generate() in the first test and to the
        // twin server in drawingsAtOnceGiveTheSameBytes(); both compare with this county.
        server = std::make_unique<CountyServer>(CountyServer::Options{2000, 99});
        // No fixed port is asked for, so runs side by side do not collide. The base address is
        // read after this call because the port is not known earlier. A failure here makes Qt Test
        // skip the test functions.
        QVERIFY(server->listen(0) != 0);
        http.base = server->baseUrl();
    }
    // Qt Test calls this before each test function and before each data row, so a fault set by a
    // row, or left by a test that stopped at a failed check, does not reach the next one.
    void init() { server->clearFaults(); }

    // The other tests rest on two things shown here: the same size and seed give the same county,
    // and the county holds the awkward records (shared parcels, zero amounts, null and empty
    // texts) that the replies have to carry.
    void generationIsDeterministicAndShaped()
    {
        const County::Data again = County::generate(2000, 99);
        const County::Data other = County::generate(2000, 100);
        QCOMPARE(county().parcels.size(), 2000);
        QCOMPARE(again.accounts.size(), county().accounts.size());
        // The first parcel, one near the start and the last of 2000: a generator that drifted part
        // of the way through would show at the end.
        for (int i : {0, 17, 1999}) {
            QCOMPARE(again.parcels[i].pin, county().parcels[i].pin);
            QCOMPARE(again.parcels[i].ring, county().parcels[i].ring);
        }
        // The last index comes from the list's size, since a parcel may have several accounts and
        // there is no fixed number of them.
        for (int i : {0, 5, int(county().accounts.size()) - 1}) {
            QCOMPARE(again.accounts[i].reid, county().accounts[i].reid);
            QCOMPARE(again.accounts[i].owner, county().accounts[i].owner);
        }
        // Another seed may give the same owner here and there, so one difference among the first
        // 50 accounts is enough.
        bool differs = false;
        for (int i = 0; i < 50; ++i)
            differs = differs || other.accounts[i].owner != county().accounts[i].owner;
        QVERIFY(differs);

        QSet<QString> pins, reids;
        // Counts of special records. Each is required to be above zero at the end, so that a
        // change to the generator cannot quietly take a case away from the tests and from users of
        // the data.
        int apostrophes = 0, multi = 0, extended = 0, zeroTotals = 0, nullTexts = 0, emptyTexts = 0;
        for (const County::Parcel &p : county().parcels) {
            QVERIFY(County::GpsBox.contains(p.bounds));
            QVERIFY(!p.pin.contains(' '));
            pins.insert(p.pin);
            // The comparison adds 1 or 0, so this counts parcels with more than one account.
            multi += p.accounts.size() > 1;
        }
        for (const County::Account &a : county().accounts) {
            reids.insert(a.reid);
            apostrophes += a.owner.contains('\'');
            extended += a.detailsPin.contains(' ');
            zeroTotals += a.totalVal == 0 || a.salePrice == 0;
            // A null QString and an empty one are different states: isNull() is true for the first
            // alone, while isEmpty() is true for both. The next line therefore excludes nulls to
            // count texts that are present but empty.
            nullTexts += a.mailAddress3.isNull() || a.oldParcel.isNull();
            emptyTexts += a.mailAddress2.isEmpty() && !a.mailAddress2.isNull();
            QCOMPARE(a.address.startsWith(QString::number(a.stNum) + ' ' + a.fullStreetName), true);
        }
        // A set drops duplicates, so equal sizes prove that no two parcels share a pin and, below,
        // that no two accounts share a reid.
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
        // The HEAD request goes through the network manager directly, and finish() waits for it
        // and gives the same kind of reply as get().
        QCOMPARE(http.finish(http.nam.head(QNetworkRequest(http.url("/probe")))).status, 200);
    }

    // Checks the configuration in three groups and then follows each address in it, so a layer
    // added to the file without a service behind it fails here.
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
            // Imagery is told apart by its id: every image layer has "orthos" in it, and the check
            // on the operational layers below requires that none of them does. A new layer's id
            // must keep to its side.
            QVERIFY(e.value("id").toString().contains("orthos"));
            QVERIFY(QStringList({"tiled", "image"}).contains(e.value("type").toString()));
            names.insert(e.value("name").toString());
            has2010 = has2010 || e.value("id").toString() == "orthos2010";
        }
        // As many distinct names as entries: two image layers with the same name could not be told
        // apart by it.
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
            // The conditional picks one of the two counters and the increment applies to that one.
            // Dynamic layers with and without a visibleLayers entry must both occur, so that both
            // forms stay covered.
            if (e.value("type").toString() == "dynamic")
                (e.contains("visibleLayers") ? withVisible : dynamicWithout)++;
        }
        QCOMPARE(types, QSet<QString>({"dynamic", "tiled", "image"}));
        QCOMPARE(labels, 1);
        QVERIFY(withVisible >= 1);
        QVERIFY(dynamicWithout >= 1);

        // Every address in the file answers its service description.
        for (const char *key : {"BaseMapLayers", "ImageLayers", "OperationalLayers"}) {
            for (const QJsonValue &v : config.value(key).toArray()) {
                const QUrl url(v.toObject().value("url").toString());
                // The port changes from run to run, so the addresses in the configuration have to
                // be built from the running server and cannot be fixed text.
                QCOMPARE(url.port(), int(server->port()));
                // Just the path is used; the client puts its own base in front of it.
                const auto svc = http.get(url.path(), {{"f", "json"}});
                QCOMPARE(svc.status, 200);
                QVERIFY2(svc.json().object().contains("spatialReference"), qPrintable(url.path()));
            }
        }
    }

    void streetListCompletesNames()
    {
        const County::Street &street = county().streets[3];
        // The text comes from a street that exists, so at least that street must be found. Its
        // full name is looked for below, which means it has to be within the 50 names of one
        // reply.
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
        // Sorting a copy and comparing shows that the reply arrives in order already, by QString's
        // own comparison, which is case-sensitive.
        QStringList sorted = names;
        sorted.sort();
        QCOMPARE(names, sorted);
        // No match is an ordinary reply with an empty list.
        QCOMPARE(http.get("/php/android/GetStreets.php", {{"text", "ZZZZQ"}}).json().array().size(),
                 0);
        // Every street whose name begins with the text, bounded.
        QCOMPARE(http.get("/php/android/GetStreets.php", {{"text", ""}}).json().array().size(), 50);
    }

    // Takes the tile scheme from the service description and works out a tile address from it, as
    // a map client does, so description and tile addresses must agree.
    void tiledServiceServesTiles()
    {
        const QJsonObject svc =
            http.get("/ArcGIS/rest/services/BaseMap/MapServer", {{"f", "json"}}).json().object();
        const QJsonObject info = svc.value("tileInfo").toObject();
        QCOMPARE(info.value("spatialReference").toObject().value("wkid").toInt(), 2264);
        QCOMPARE(info.value("rows").toInt(), 256);
        QVERIFY(info.value("lods").toArray().size() > 10);
        // The list is indexed by position, and the next check makes sure that position 10 is also
        // level 10.
        const QJsonObject lod = info.value("lods").toArray()[10].toObject();
        QCOMPARE(lod.value("level").toInt(), 10);

        // The tile under the first parcel, at level 10.
        const QPointF c = county().parcels.first().bounds.center();
        const double res = lod.value("resolution").toDouble();
        const double ox = info.value("origin").toObject().value("x").toDouble();
        const double oy = info.value("origin").toObject().value("y").toDouble();
        // A tile covers 256 times the resolution in map units. Columns count to the right from the
        // origin and rows count downwards, hence the swapped subtraction for y. At 10 units per
        // pixel a tile spans 2560, so a point 5200 right of the origin and 3000 below it lies in
        // column 2, row 1.
        const int col = int((c.x() - ox) / (256 * res)), row = int((oy - c.y()) / (256 * res));
        for (const char *name : {"BaseMap", "Orthos1999", "Orthos2010"}) {
            // The address names the level, then the row, then the column; y comes before x.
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
        // A row far outside the scheme and a level that does not exist are both plain 404 replies,
        // not blank tiles.
        QCOMPARE(http.get("/ArcGIS/rest/services/BaseMap/MapServer/tile/10/999999/3").status, 404);
        QCOMPARE(http.get("/ArcGIS/rest/services/BaseMap/MapServer/tile/99/0/0").status, 404);
    }
    // Covers the three descriptions a client reads: the list of all layers with their types, the
    // service root with its group tree, and a single layer with its fields.
    void dynamicServicesDescribeTheirLayers()
    {
        const QJsonArray parcels =
            http.get("/ArcGIS/rest/services/Parcels/MapServer/layers", {{"f", "json"}})
                .json()
                .object()
                .value("layers")
                .toArray();
        QStringList types;
        for (const QJsonValue &v : parcels)
            types << v.toObject().value("type").toString();
        QVERIFY(types.contains("Annotation Layer"));
        QVERIFY(types.contains("Annotation Sublayer"));
        QVERIFY(types.contains("Feature Layer"));

        const QJsonObject root =
            http.get("/ArcGIS/rest/services/Services/MapServer", {{"f", "json"}}).json().object();
        const QJsonObject group = root.value("layers").toArray().first().toObject();
        QCOMPARE(group.value("subLayerIds").toArray().size(), 3);
        // An ordinary layer carries subLayerIds as an explicit null. A missing key would read as
        // Undefined in QJsonObject and fail this comparison.
        QCOMPARE(root.value("layers").toArray().last().toObject().value("subLayerIds").type(),
                 QJsonValue::Null);

        const QJsonObject plans =
            http.get("/ArcGIS/rest/services/Services/MapServer/7", {{"f", "json"}}).json().object();
        QCOMPARE(plans.value("name").toString(), QString("Development Plans"));
        QStringList aliases;
        for (const QJsonValue &f : plans.value("fields").toArray())
            aliases << f.toObject().value("alias").toString();
        QVERIFY(aliases.contains("CASE"));
        QVERIFY(aliases.contains("CASE_YEAR"));
        // An unknown layer is reported by an "error" object in the body; the HTTP status is not
        // part of this check.
        QCOMPARE(http.get("/ArcGIS/rest/services/Services/MapServer/99", {{"f", "json"}})
                     .json()
                     .object()
                     .contains("error"),
                 true);
    }

    void exportDrawsOnlyTheLayersShown()
    {
        const QRectF area = county().neighbourhoods.first().area;
        const QString bbox = box(area);
        // Exports in two steps: the json form answers with the picture's size and an href, and the
        // picture is then fetched from that href. A wrong width gives a null image, which fails
        // the size check or counts as nothing painted.
        auto exported = [&](const QString &layers) {
            const QJsonObject meta =
                http.get("/ArcGIS/rest/services/Parcels/MapServer/export", {{"bbox", bbox},
                                                                            {"bboxSR", "2264"},
                                                                            {"size", "400,300"},
                                                                            {"format", "png32"},
                                                                            {"transparent", "true"},
                                                                            {"layers", layers},
                                                                            {"f", "json"}})
                    .json()
                    .object();
            if (meta.value("width").toInt() != 400)
                return QImage();
            // The href is a full address; its path is enough, as the client adds the base itself.
            const QUrl href(meta.value("href").toString());
            return QImage::fromData(http.get(href.path()).body);
        };
        // Counts pixels that are not fully transparent, looking at every third one in both
        // directions. For 400 by 300 that is 134 times 100, or 13400 samples, so the threshold of
        // 100 below asks for less than one percent. The background must be transparent for the
        // count to mean anything.
        auto painted = [](const QImage &img) {
            int n = 0;
            for (int y = 0; y < img.height(); y += 3)
                for (int x = 0; x < img.width(); x += 3)
                    n += qAlpha(img.pixel(x, y)) > 0;
            return n;
        };
        // No layer has the id -1, so this asks for an empty picture. It must still be a picture of
        // the full size, with nothing painted.
        const QImage none = exported("show:-1");
        QCOMPARE(none.size(), QSize(400, 300));
        QCOMPARE(painted(none), 0);
        QVERIFY(painted(exported("show:0")) > 100);
        // A width of 5000 is refused with an error object, even though no f parameter asks for
        // json. The largest export the tests draw is 4096 by 4096.
        const auto direct = http.get("/ArcGIS/rest/services/Parcels/MapServer/export",
                                     {{"bbox", bbox}, {"size", "5000,10"}});
        QVERIFY(direct.json().object().contains("error"));
    }

    // An export asked at twice the size and twice the dpi draws its lines and labels twice as
    // wide: the ink per square unit of map stays the same.
    void exportKeepsLineWidthsAtAHigherDpi()
    {
        const QString bbox = box(county().neighbourhoods.first().area);
        // The mean opacity per pixel, from 0 to 255. A 1-pixel line of length L on an area A gives
        // L/A. At twice the size it covers 2L of 4A, half the ink, if its width stays, but 4L of
        // 4A, the same ink, if the width doubles. Unscaled lines would thus come out near 0.5,
        // well under the 0.8 required.
        auto ink = [&](int width, int height, const QString &dpi) {
            const QImage img =
                QImage::fromData(http.get("/ArcGIS/rest/services/Parcels/MapServer/export",
                                          {{"bbox", bbox},
                                           {"size", QStringLiteral("%1,%2").arg(width).arg(height)},
                                           {"dpi", dpi},
                                           {"format", "png32"},
                                           {"transparent", "true"},
                                           {"f", "image"}})
                                     .body);
            // A refused or wrongly sized picture gives a negative value, which the check on the
            // base value catches. It is written -1.0 because the lambda's return type is deduced
            // and both returns must be double.
            if (img.size() != QSize(width, height))
                return -1.0;
            double alpha = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    alpha += qAlpha(img.pixel(x, y));
            return alpha / (width * height);
        };
        const double base = ink(400, 300, "96");
        QVERIFY(base > 0);
        const double dense = ink(800, 600, "192") / base;
        // The ratio need not be exactly 1, as edges are smoothed differently at the two sizes.
        QVERIFY2(dense > 0.8 && dense < 1.25, qPrintable(QString::number(dense)));
        // Without a dpi, or with one that is no number, the 96-dpi drawing stands.
        QCOMPARE(ink(400, 300, "none"), base);
    }

    // Identify replies name attributes by alias, such as "PIN" and "Site Address", whereas the
    // layer query in parcelLayerQueries() uses field names such as PIN_NUM. The test asks with
    // points, in two coordinate systems, and with a polygon.
    void identifyAnswersByAlias()
    {
        const County::Parcel &parcel = county().parcels[10];
        const QPointF c = parcel.bounds.center();
        // A window of 1000 by 800 units centred on the parcel. With an image display of 1000 by
        // 800 pixels, one pixel is one map unit.
        const QRectF view(c - QPointF(500, 400), QSizeF(1000, 800));
        const auto reply =
            http.get("/ArcGIS/rest/services/Parcels/MapServer/Identify",
                     {{"geometry",
                       QString(R"({"x":%1,"y":%2})").arg(c.x(), 0, 'f', 3).arg(c.y(), 0, 'f', 3)},
                      {"geometryType", "esriGeometryPoint"},
                      {"sr", "2264"},
                      {"mapExtent", box(view)},
                      {"imageDisplay", "1000,800,96"},
                      {"tolerance", "0"},
                      {"layers", "visible:0"},
                      {"returnGeometry", "false"},
                      {"f", "json"}});
        const QJsonArray results = reply.json().object().value("results").toArray();
        // With a tolerance of 0 the parcel's centre hits that parcel and none of its neighbours.
        QCOMPARE(results.size(), 1);
        const QJsonObject r = results.first().toObject();
        QCOMPARE(r.value("layerId").toInt(), 0);
        QCOMPARE(r.value("displayFieldName").toString(), QString("PIN"));
        QCOMPARE(r.value("attributes").toObject().value("PIN").toString(), parcel.pin);
        QCOMPARE(r.value("attributes").toObject().value("Site Address").toString(),
                 parcel.siteAddress);
        QVERIFY(!r.contains("geometry"));

        // Shared by the requests below. A reply without results gives an empty array, which their
        // size checks turn into a failure.
        auto identify = [&](const QString &path, const QList<QPair<QString, QString>> &params) {
            return http.get(path, params).json().object().value("results").toArray();
        };
        // The same tap in latitude and longitude (sr 4326) finds the same parcel.
        const QPointF ll = StatePlane::toLonLat(c);
        // topLeft() is the corner with the smallest y, which on the map is the south-west one.
        const QPointF lowLeft = StatePlane::toLonLat(view.topLeft()),
                      upRight = StatePlane::toLonLat(view.bottomRight());
        // Degrees need more digits than n() writes: three decimals of a degree are steps of about
        // 100 metres, nine are well under a millimetre. The geometry is also given as bare "x,y"
        // text here, where the first request used a JSON point.
        const QJsonArray geographic = identify(
            "/ArcGIS/rest/services/Parcels/MapServer/identify",
            {{"geometry", QString::number(ll.x(), 'f', 9) + "," + QString::number(ll.y(), 'f', 9)},
             {"geometryType", "esriGeometryPoint"},
             {"sr", "4326"},
             {"mapExtent", QString("%1,%2,%3,%4")
                               .arg(lowLeft.x(), 0, 'f', 9)
                               .arg(lowLeft.y(), 0, 'f', 9)
                               .arg(upRight.x(), 0, 'f', 9)
                               .arg(upRight.y(), 0, 'f', 9)},
             {"imageDisplay", "1000,800,96"},
             {"tolerance", "0"},
             {"layers", "visible:0"},
             {"f", "json"}});
        QCOMPARE(geographic.size(), 1);
        QCOMPARE(geographic[0].toObject().value("attributes").toObject().value("PIN").toString(),
                 parcel.pin);

        // A polygon over the parcel finds the services there on every layer asked for.
        const QRectF b = parcel.bounds;
        // The corners run from lower left up, right, down and back to the start, so the ring is
        // closed with five points and clockwise with north up. Its placeholders stand for left,
        // bottom edge, top edge and right of the map, in that order.
        const QString ring =
            QString(
                R"({"rings":[[[%1,%2],[%1,%3],[%4,%3],[%4,%2],[%1,%2]]],"spatialReference":{"wkid":2264}})")
                .arg(n(b.left()), n(b.top()), n(b.bottom()), n(b.right()));
        const QJsonArray services = identify("/ArcGIS/rest/services/Services/MapServer/identify",
                                             {{"geometry", ring},
                                              {"geometryType", "esriGeometryPolygon"},
                                              {"sr", "2264"},
                                              {"mapExtent", box(b)},
                                              {"imageDisplay", "1,1,96"},
                                              {"tolerance", "0"},
                                              {"layers", "all"},
                                              {"returnGeometry", "false"},
                                              {"f", "json"}});
        // Several features may come from one layer, so the ids are gathered in a set and only
        // their presence is checked.
        QSet<int> layers;
        for (const QJsonValue &v : services) {
            layers.insert(v.toObject().value("layerId").toInt());
            QVERIFY(v.toObject().value("attributes").toObject().contains("Shape"));
        }
        QVERIFY(layers.contains(1) && layers.contains(4) && layers.contains(5) &&
                layers.contains(6));
        QVERIFY(!layers.contains(0)); // a group layer has no features

        // A bare point, no tolerance: the districts that contain it.
        const QJsonArray atPoint = identify("/ArcGIS/rest/services/Services/MapServer/identify",
                                            {{"geometry", n(c.x()) + "," + n(c.y())},
                                             {"geometryType", "esriGeometryPoint"},
                                             {"mapExtent", box(view)},
                                             {"imageDisplay", "1000,800,96"},
                                             {"tolerance", "0"},
                                             {"layers", "all:4,5"},
                                             {"f", "json"}});
        // One district from each of the two layers asked for. No sr is given, so the point has to
        // be read as State Plane coordinates without it.
        QCOMPARE(atPoint.size(), 2);

        // Development plans keep CASE and CASE_YEAR as their aliases; a year travels as its
        // digits, a missing one as "Null".
        int plans = 0;
        for (const County::ServiceFeature &f : county().serviceFeatures) {
            // Stops asking after six plans, which keeps the number of requests small; the loop
            // itself runs on to the end.
            if (f.layerId != MapCatalog::DevelopmentPlans || plans == 6)
                continue;
            const QPointF at = f.ring.boundingRect().center();
            // Leaves out geometry type, spatial reference and tolerance, so it relies on their
            // defaults. The map extent is still the window around the parcel above, so the answer
            // must not be limited to what lies in that window.
            const QJsonArray found = identify("/ArcGIS/rest/services/Services/MapServer/Identify",
                                              {{"geometry", n(at.x()) + "," + n(at.y())},
                                               {"mapExtent", box(view)},
                                               {"imageDisplay", "1000,800,96"},
                                               {"layers", "all:7"},
                                               {"f", "json"}});
            QCOMPARE(found.size(), 1);
            const QJsonObject attrs = found[0].toObject().value("attributes").toObject();
            QCOMPARE(attrs.value("CASE").toString(), f.attributes.value("CASE").toString());
            const QVariant year = f.attributes.value("CASE_YEAR");
            // QJsonValue::toString() gives an empty string for a JSON number, so this also
            // requires that the year is sent as text: 2010 must arrive as "2010" in quotes.
            QCOMPARE(attrs.value("CASE_YEAR").toString(),
                     year.isNull() ? QString("Null") : QString::number(year.toInt()));
            ++plans;
        }
        // Without this, a county with no development plans would pass the loop without a single
        // check.
        QCOMPARE(plans, 6);
    }

    // Queries one layer by attribute, by point and by envelope, in JSON and AMF, and checks what
    // happens at the limit of a reply and with a clause that reaches outside the layer.
    void parcelLayerQueries()
    {
        const QString path = "/ArcGIS/rest/services/Parcels/MapServer/0/query";
        const County::Parcel &parcel = county().parcels[25];
        const QJsonObject byPin = http.get(path, {{"where", "PIN_NUM='" + parcel.pin + "'"},
                                                  {"outFields", "PIN_NUM"},
                                                  {"returnGeometry", "true"},
                                                  {"f", "json"}})
                                      .json()
                                      .object();
        const QJsonArray features = byPin.value("features").toArray();
        QCOMPARE(features.size(), 1);
        QCOMPARE(features[0].toObject().value("attributes").toObject().value("PIN_NUM").toString(),
                 parcel.pin);
        // A parcel is a rectangle here: four corners, and the first one repeated to close the
        // ring.
        QCOMPARE(features[0]
                     .toObject()
                     .value("geometry")
                     .toObject()
                     .value("rings")
                     .toArray()[0]
                     .toArray()
                     .size(),
                 5);
        QCOMPARE(byPin.value("spatialReference").toObject().value("wkid").toInt(), 2264);

        const QPointF c = parcel.bounds.center();
        // An empty where-clause does not exclude anything; the point alone selects the parcel.
        const QJsonArray atPoint =
            http.get(path,
                     {{"where", ""},
                      {"geometry",
                       QString(R"({"x":%1,"y":%2})").arg(c.x(), 0, 'f', 2).arg(c.y(), 0, 'f', 2)},
                      {"geometryType", "esriGeometryPoint"},
                      {"inSR", "2264"},
                      {"spatialRel", "esriSpatialRelIntersects"},
                      {"outFields", "*"},
                      {"f", "json"}})
                .json()
                .object()
                .value("features")
                .toArray();
        QCOMPARE(atPoint.size(), 1);
        QCOMPARE(atPoint[0].toObject().value("attributes").toObject().value("PIN_NUM").toString(),
                 parcel.pin);

        const auto amfReply = http.get(
            path,
            {{"where", "PIN_NUM='" + parcel.pin + "'"}, {"returnGeometry", "true"}, {"f", "amf"}});
        // The same feature in the binary form. The content type is compared exactly, and the body
        // is read back with the project's own decoder.
        QCOMPARE(amfReply.contentType, QByteArray("application/x-amf"));
        const auto decoded = amf::Decoder::decodeAmf3(amfReply.body);
        QVERIFY2(decoded.ok(), qPrintable(decoded.error));
        const amf::Value feature = decoded.value["features"].at(0);
        QCOMPARE(feature["attributes"]["PIN_NUM"].toString(), parcel.pin);
        // The ring must have the same five points as in the JSON reply.
        QCOMPARE(feature["geometry"]["rings"].at(0).list().size(), 5);

        // Takes the parameters by value, as it adds two of its own. A reply with no count, such as
        // an error, gives -1 and cannot be mistaken for a true count of zero.
        auto count = [&](QList<QPair<QString, QString>> params) {
            params << qMakePair(QString("returnCountOnly"), QString("true"))
                   << qMakePair(QString("f"), QString("json"));
            return http.get(path, params).json().object().value("count").toInt(-1);
        };
        QCOMPARE(count({{"where", "1=1"}}), int(county().parcels.size()));
        // A clause matching more parcels than a reply carries counts them all, and the features
        // say that more exist.
        QCOMPARE(count({{"where", "OBJECTID > 0"}}), int(county().parcels.size()));
        const QJsonObject page =
            http.get(path, {{"where", "OBJECTID > 0"}, {"returnGeometry", "false"}, {"f", "json"}})
                .json()
                .object();
        // A reply stops at 1000 features, half of the 2000 parcels, and exceededTransferLimit is
        // what tells the client that its list is incomplete. The county must stay larger than 1000
        // parcels for this to be tested.
        QCOMPARE(page.value("features").toArray().size(), 1000);
        QVERIFY(page.value("exceededTransferLimit").toBool());
        // An envelope far beyond the county holds every parcel.
        QCOMPARE(count({{"geometry", "-1e300,-1e300,1e300,1e300"},
                        {"geometryType", "esriGeometryEnvelope"}}),
                 int(county().parcels.size()));
        // A plus sign sent as %2B stays a plus.
        QCOMPARE(count({{"where", QString("OBJECTID + 0 = %1").arg(parcel.objectId)}}), 1);
        // A where-clause reaching outside the parcel view is refused like the account search.
        QVERIFY(
            http.get(path, {{"where", "PIN_NUM IN (SELECT PIN_NUM FROM accounts)"}, {"f", "json"}})
                .json()
                .object()
                .contains("error"));
    }

    // The newest imagery covers part of the county. A client can ask for the count to learn
    // whether there is any at a place, and the picture itself is transparent outside the flight.
    void imageServiceCoverage()
    {
        const QString path = "/ArcGIS/rest/services/Orthos2013/ImageServer/query";
        auto count = [&](const QRectF &r) {
            return http
                .get(path, {{"where", "1=1"},
                            {"geometry", box(r)},
                            {"geometryType", "esriGeometryEnvelope"},
                            {"inSR", "2264"},
                            {"spatialRel", "esriSpatialRelIntersects"},
                            {"returnCountOnly", "true"},
                            {"f", "json"}})
                .json()
                .object()
                .value("count")
                .toInt(-1);
        };
        const QRectF cover = county().newestImageryCoverage;
        QVERIFY(count(QRectF(cover.center(), QSizeF(3000, 3000))) > 0);
        // The window starts 5000 units past the right edge, so it cannot touch the coverage. The
        // expected 0 also differs from the -1 of a failed request.
        QCOMPARE(
            count(QRectF(QPointF(cover.right() + 5000, cover.center().y()), QSizeF(3000, 3000))),
            0);
        // The window reaches 2000 units to either side of the right edge, so 200 pixels show 4000
        // units, 20 units each, and the edge falls at pixel 100. Pixel 10 is then about 1800 units
        // inside and pixel 190 about 1800 outside, far from any smoothing at the edge.
        const auto image =
            http.get("/ArcGIS/rest/services/Orthos2013/ImageServer/exportImage",
                     {{"bbox", box(QRectF(QPointF(cover.right() - 2000, cover.top() + 1000),
                                          QPointF(cover.right() + 2000, cover.top() + 5000)))},
                      {"bboxSR", "2264"},
                      {"size", "200,200"},
                      {"format", "png"},
                      {"f", "image"}});
        const QImage img = QImage::fromData(image.body);
        QCOMPARE(img.size(), QSize(200, 200));
        QVERIFY(qAlpha(img.pixel(10, 100)) > 0);  // inside the flight
        QCOMPARE(qAlpha(img.pixel(190, 100)), 0); // beyond it
        // Extents far beyond any integer number of texture cells still draw.
        for (const char *service :
             {"Orthos2013/ImageServer/exportImage", "Elevation/ImageServer/exportImage",
              "Orthos1999/MapServer/export"})
            QCOMPARE(QImage::fromData(http.get(QString("/ArcGIS/rest/services/") + service,
                                               {{"bbox", "-1e300,-1e300,1e300,1e300"},
                                                {"size", "20,20"},
                                                {"f", "image"}})
                                          .body)
                         .size(),
                     QSize(20, 20));
    }

    // Projects and buffers through the service, using known points and the local StatePlane code
    // as a check on the numbers.
    void geometryServiceProjectsAndBuffers()
    {
        const QString base = "/arcgis/rest/services/Utilities/Geometry/GeometryServer/";
        // Sends a single point with ten decimals, since the results are compared to within a
        // millionth. An error reply ends up as the point 0,0.
        auto project = [&](double x, double y, int in, int out) {
            const QJsonObject g =
                http.get(
                        base + "project",
                        {{"geometries",
                          QString(
                              R"({"geometryType":"esriGeometryPoint","geometries":[{"x":%1,"y":%2}]})")
                              .arg(x, 0, 'f', 10)
                              .arg(y, 0, 'f', 10)},
                         {"inSR", QString::number(in)},
                         {"outSR", QString::number(out)},
                         {"f", "json"}})
                    .json()
                    .object()
                    .value("geometries")
                    .toArray()
                    .first()
                    .toObject();
            return QPointF(g.value("x").toDouble(), g.value("y").toDouble());
        };
        // Longitude -79, latitude 33.75 is the origin of the projection, so the easting is its
        // false easting of about two million feet and the northing is zero. A mistake in a
        // projection constant shows here directly.
        const QPointF origin = project(-79, 33.75, 4326, 2264);
        QVERIFY(std::abs(origin.x() - 2000000.002616666) < 1e-6);
        QVERIFY(std::abs(origin.y()) < 1e-6);
        const QPointF p(2111000.5, 745000.25);
        const QPointF ll = project(p.x(), p.y(), 2264, 4326);
        QVERIFY(ll.x() > -80 && ll.x() < -77 && ll.y() > 34 && ll.y() < 37);
        // The service converts one way and the local code converts back, so the two must agree,
        // here to a thousandth of a unit. The range check before it rules out degrees that are
        // swapped or far away.
        const QPointF back = StatePlane::fromLonLat(ll);
        QVERIFY(std::abs(back.x() - p.x()) < 1e-3 && std::abs(back.y() - p.y()) < 1e-3);

        const QRectF b = county().parcels[0].bounds;
        const QString ring =
            QString(
                R"({"geometryType":"esriGeometryPolygon","geometries":[{"rings":[[[%1,%2],[%1,%3],[%4,%3],[%4,%2],[%1,%2]]]}]})")
                .arg(n(b.left()), n(b.top()), n(b.bottom()), n(b.right()));
        const QJsonArray rings = http.get(base + "buffer", {{"geometries", ring},
                                                            {"inSR", "2264"},
                                                            {"outSR", "2264"},
                                                            {"bufferSR", "2264"},
                                                            {"distances", "100"},
                                                            {"unit", "9003"},
                                                            {"unionResults", "false"},
                                                            {"f", "json"}})
                                     .json()
                                     .object()
                                     .value("geometries")
                                     .toArray()
                                     .first()
                                     .toObject()
                                     .value("rings")
                                     .toArray();
        QPolygonF buffered;
        for (const QJsonValue &v : rings.first().toArray())
            buffered << QPointF(v.toArray()[0].toDouble(), v.toArray()[1].toDouble());
        // A buffer of 100 moves each side outwards by 100. The tolerance of 1 leaves room for
        // rounded corners built from short straight pieces.
        const QRectF grown = buffered.boundingRect();
        QVERIFY(std::abs(grown.left() - (b.left() - 100)) < 1 &&
                std::abs(grown.right() - (b.right() + 100)) < 1);
        QVERIFY(buffered.containsPoint(b.center(), Qt::OddEvenFill));
        // Qt reads "nan" and "inf" as valid doubles, so being a number is not enough for a
        // distance: it has to be finite and not negative.
        for (const char *distance : {"nan", "-5", "inf"})
            QVERIFY(http.get(base + "buffer", {{"geometries", ring},
                                               {"inSR", "2264"},
                                               {"distances", distance},
                                               {"f", "json"}})
                        .json()
                        .object()
                        .contains("error"));
        // A coordinate system the service does not convert gives an error and not unchanged
        // coordinates.
        QVERIFY(
            http.get(base + "project",
                     {{"geometries", "1,2"}, {"inSR", "3857"}, {"outSR", "4326"}, {"f", "json"}})
                .json()
                .object()
                .contains("error"));
    }

    void streetImageryNearStreetsOnly()
    {
        const County::Street &street = county().streets[2];
        // Midway between the street's ends and 10 units off in each direction, so the nearest
        // picture has to be searched for and not matched exactly.
        const QPointF onStreet = (street.line.first() + street.line.last()) / 2 + QPointF(10, 10);
        const QPointF ll = StatePlane::toLonLat(onStreet);
        // This address takes latitude first, so y goes before x, the reverse of the map services.
        const QJsonObject found =
            http.get("/cbk",
                     {{"output", "json"},
                      {"ll", QString("%1,%2").arg(ll.y(), 0, 'f', 7).arg(ll.x(), 0, 'f', 7)}})
                .json()
                .object();
        const QJsonObject location = found.value("Location").toObject();
        QVERIFY(!location.value("panoId").toString().isEmpty());
        // The latitude travels as text. Were it a JSON number, toString() would be empty, the
        // value 0 and the check would fail.
        QVERIFY(std::abs(location.value("lat").toString().toDouble() - ll.y()) < 0.001);
        // The corner of the map, 10 units in, has no street near it. Nothing found is an empty
        // JSON object with nothing else in the body.
        const QPointF far = StatePlane::toLonLat(County::MapExtent.topLeft() + QPointF(10, 10));
        QCOMPARE(http.get("/cbk",
                          {{"output", "json"}, {"ll", QString("%1,%2").arg(far.y()).arg(far.x())}})
                     .body,
                 QByteArray("{}"));
        // The viewer page has to name the picture it was asked for, so the id found above is
        // passed on and looked for in its text.
        const auto viewer = http.get("/", {{"ll", "35.1,-78.9"},
                                           {"panoid", location.value("panoId").toString()},
                                           {"cbp", "12,0,,0,0"}});
        QVERIFY(viewer.contentType.startsWith("text/html"));
        QVERIFY(viewer.body.contains(location.value("panoId").toString().toUtf8()));
    }

    void countyPages()
    {
        // The first owner whose name has an apostrophe, a character that is easily damaged in
        // quoted text and SQL. The pointer refers into the server's own data and stays valid as
        // long as the server does.
        const County::Account *owner = nullptr;
        for (const County::Account &a : county().accounts)
            if (!owner && a.owner.contains('\''))
                owner = &a;
        QVERIFY(owner);
        const auto tax = http.get("/realestate/Account.asp", {{"id", owner->reid}});
        QVERIFY(tax.contentType.startsWith("text/html"));
        // toHtmlEscaped() replaces the characters <, >, & and the double quote but leaves an
        // apostrophe alone, so the page has to show it as it is.
        QVERIFY(tax.body.contains(owner->owner.toHtmlEscaped().toUtf8()));
        QVERIFY(tax.body.contains("/realestate/Bill.asp?id=" + owner->reid.toUtf8()));
        QCOMPARE(http.get("/realestate/Bill.asp", {{"id", owner->reid}}).status, 200);

        // Both landscape and portrait pictures must occur among the first 12 photos, since a page
        // may lay them out differently. A square one would count as tall.
        int wide = 0, tall = 0;
        for (int i = 0; i < 12 && i < county().photos.size(); ++i) {
            const County::Photo &p = county().photos[i];
            const QImage img = QImage::fromData(
                http.get("/realestate/photos/mvideo/" + p.imageDir + "/" + p.imageName).body);
            QVERIFY(!img.isNull());
            (img.width() > img.height() ? wide : tall)++;
        }
        QVERIFY(wide > 0 && tall > 0);
        QCOMPARE(http.get("/realestate/photos/mvideo/0000/none.jpg").status, 404);

        // Not every deed need have a document number, so the first that has one is used.
        const County::Deed *deed = nullptr;
        for (const County::Deed &d : county().deeds)
            if (!deed && !d.deedDocNum.isEmpty())
                deed = &d;
        QVERIFY(deed);
        const auto pdf =
            http.get("/tarnivel/pdfview.aspx", {{"RecordDate", ""}, {"docid", deed->deedDocNum}});
        QCOMPARE(pdf.contentType, QByteArray("application/pdf"));
        QVERIFY(pdf.body.startsWith("%PDF"));
        // A request without a document number is answered with a web page, where a found document
        // is a PDF.
        QVERIFY(http.get("/tarnivel/pdfview.aspx", {{"RecordDate", ""}, {"docid", ""}})
                    .contentType.startsWith("text/html"));
    }

    // Each row gives a case number, its year and the path expected. Paths are compared letter for
    // letter, because the server finds a document by exactly this name.
    void developmentPlanDocumentsAreNamedAsTheLinksAsk_data()
    {
        QTest::addColumn<QString>("caseNumber");
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("document"); // empty: none
        // The number is padded with zeros: 5 becomes 005 here, 12 becomes 012 and 1234 becomes
        // 01234 below. The folder is "PlansSubmittal..." for 2010 but "PlanSubmittal..." in the
        // rows for 2004 and 2007; that difference is part of the names and must not be evened out.
        QTest::newRow("site plan")
            << "SP-5-10" << 2010 << "2010/PlansSubmittalMapsByType/SitePlan/SP-005-10.pdf";
        QTest::newRow("four digits")
            << "S-1234-07" << 2007 << "2007/PlanSubmittalMapsByType/Subdivision/S-01234-07.pdf";
        QTest::newRow("2004") << "GH-12-04" << 2004
                              << "2004/PlanSubmittalMapsByType/GroupHousing/GH-012-04.pdf";
        // This row and the next three have no document, and an empty path says so: a year too
        // early, no year, a type that is not known, and a case with no number.
        QTest::newRow("before 2004") << "MP-100-03" << 2003 << "";
        QTest::newRow("no year") << "SU-100-11" << 0 << "";
        QTest::newRow("unknown type") << "ZZ-100-11" << 2011 << "";
        QTest::newRow("no number") << "SP" << 2011 << "";
    }
    // Calls the naming function directly, without the server. The test that follows uses the same
    // function to request real documents.
    void developmentPlanDocumentsAreNamedAsTheLinksAsk()
    {
        QFETCH(QString, caseNumber);
        QFETCH(int, year);
        QFETCH(QString, document);
        QCOMPARE(Services::developmentPlanDocument(caseNumber, year), document);
    }
    void developmentPlansAreServedUnderTheirNames()
    {
        int served = 0;
        for (const County::ServiceFeature &f : county().serviceFeatures) {
            if (f.layerId != MapCatalog::DevelopmentPlans)
                continue;
            // A plan without a year gives 0 from toInt(), which the "no year" row above shows to
            // have no document, so it is skipped like the other plans without one.
            const QString name = Services::developmentPlanDocument(
                f.attributes.value("CASE").toString(), f.attributes.value("CASE_YEAR").toInt());
            if (name.isEmpty())
                continue;
            const auto pdf = http.get("/DevelopmentPlansReview/" + name);
            QCOMPARE(pdf.contentType, QByteArray("application/pdf"));
            QVERIFY(pdf.body.startsWith("%PDF"));
            ++served;
        }
        // Makes sure that the loop did fetch something and did not skip every plan.
        QVERIFY(served > 0);
        // A well-formed name of a case that is not in the county must not produce a document.
        QCOMPARE(http.get("/DevelopmentPlansReview/2010/PlansSubmittalMapsByType/SitePlan/"
                          "SP-999-99.pdf")
                     .status,
                 404);
    }

    // A large export is drawn beside the other requests, not before them.
    void aLongDrawingHoldsUpNoOtherReply()
    {
        // The whole county on 4096 by 4096 pixels, nearly 17 million of them, keeps the drawing
        // busy long enough to be overtaken. A smaller picture could be finished before the probe
        // is answered and fail the test.
        const QUrl big = http.url("/ArcGIS/rest/services/Labels/MapServer/export",
                                  {{"bbox", box(County::MapExtent)},
                                   {"size", "4096,4096"},
                                   {"format", "png32"},
                                   {"f", "image"}});
        // Sent without waiting, unlike http.get(), so that the probe can go out while this one is
        // still being drawn.
        QNetworkReply *drawing = http.nam.get(QNetworkRequest(big));
        // Waits, with events running, until the server has received the export; otherwise the
        // probe might simply get there first. The count must be exactly 1, so no earlier test
        // should export this service.
        QTRY_COMPARE(server->requestCount("/ArcGIS/rest/services/Labels/MapServer/export"), 1);
        const auto probe = http.get("/probe");
        QCOMPARE(probe.status, 200);
        // The point of the test: the probe has its answer and the drawing has not.
        QVERIFY(!drawing->isFinished());
        const auto image = http.finish(drawing, 60000);
        QCOMPARE(QImage::fromData(image.body).size(), QSize(4096, 4096));
    }

    // HTTP/1.1: a client that sends several requests on one connection reads the replies in
    // that order, however long each takes to make.
    void repliesOnOneConnectionKeepTheirOrder()
    {
        // A raw socket, because QNetworkAccessManager may spread requests over several
        // connections, and then there would be no order to check.
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server->port());
        QVERIFY(socket.waitForConnected(5000));
        // Without scheme and authority the address is reduced to path and query, which is what a
        // request line needs.
        const QByteArray exportPath =
            http.url("/ArcGIS/rest/services/Parcels/MapServer/export",
                     {{"bbox", box(County::MapExtent)}, {"size", "2048,2048"}, {"f", "image"}})
                .toString(QUrl::RemoveScheme | QUrl::RemoveAuthority)
                .toUtf8();
        // Both requests leave in one write, the slow one first. If the server sent replies as they
        // became ready, the probe's would arrive ahead of the picture.
        socket.write("GET " + exportPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n" +
                     "GET /probe HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        // Each reply: its headers, then Content-Length bytes of body.
        QByteArray in;
        QList<QPair<QByteArray, QByteArray>> replies; // content type, body
        // The macro evaluates the lambda again and again until it is true. The bytes received and
        // the replies found are kept outside it, so a reply that arrives in pieces is put together
        // over several rounds.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                in += socket.readAll();
                for (int end; replies.size() < 2 && (end = int(in.indexOf("\r\n\r\n"))) >= 0;) {
                    // Lower case throughout, since header names may be written in any case. The
                    // values are lowered too, which is harmless for the type and the length read
                    // here.
                    const QByteArray head = in.left(end).toLower();
                    const auto field = [&](const QByteArray &name) {
                        const int at = int(head.indexOf("\r\n" + name + ": "));
                        // Skips the line break before the name and the colon and space after it,
                        // four bytes besides the name itself. For content-length that is 14 + 4 =
                        // 18 bytes from where the match begins.
                        const int from = at + int(name.size()) + 4;
                        return at < 0 ? QByteArray()
                                      : head.mid(from, head.indexOf('\r', from) - from);
                    };
                    const int length = field("content-length").toInt();
                    // The headers, the four bytes of the blank line and the body must all be
                    // there. If not, the loop ends and the next round goes on with more data.
                    if (in.size() < end + 4 + length)
                        break;
                    replies.append({field("content-type"), in.mid(end + 4, length)});
                    // Removes the finished reply, so the next one starts at the front of the
                    // buffer.
                    in.remove(0, end + 4 + length);
                }
                return replies.size() == 2;
            }(),
            60000);
        QCOMPARE(replies[0].first, QByteArray("image/png"));
        QCOMPARE(QImage::fromData(replies[0].second).size(), QSize(2048, 2048));
        QCOMPARE(replies[1].second, QByteArray("OK"));
    }

    // Drawn at once on several threads, tiles and exports are the pictures drawn one at a time.
    void drawingsAtOnceGiveTheSameBytes()
    {
        // A second server with the same size and seed holds the same county but has its own tile
        // cache, so its pictures are drawn afresh and not taken from tiles that earlier tests had
        // the first server draw.
        CountyServer twin(CountyServer::Options{2000, 99});
        QVERIFY(twin.listen(0) != 0);
        HttpClient twinHttp;
        twinHttp.base = twin.baseUrl();

        const QRectF area = county().neighbourhoods.first().area;
        const QPointF c = area.center();
        const MapCatalog::Lod lod = MapCatalog::lods().at(10);
        const double span = lod.resolution * MapCatalog::TileSize;
        const int col = int((c.x() - MapCatalog::tileOrigin().x()) / span);
        // The same reckoning as in tiledServiceServesTiles(), here with the catalogue's own
        // figures.
        const int row = int((MapCatalog::tileOrigin().y() - c.y()) / span);
        QList<QUrl> urls;
        // Four tiles for each service in a 2 by 2 block: i / 2 steps the row and i % 2 the column.
        // With the five exports below that makes 17 addresses.
        for (const char *name : {"BaseMap", "Orthos2010", "Hydrography"})
            for (int i = 0; i < 4; ++i)
                urls << http.url(QStringLiteral("/ArcGIS/rest/services/%1/MapServer/tile/10/%2/%3")
                                     .arg(name)
                                     .arg(row + i / 2)
                                     .arg(col + i % 2));
        for (const char *path :
             {"Parcels/MapServer/export", "Labels/MapServer/export", "Services/MapServer/export",
              "Elevation/ImageServer/exportImage", "Orthos2013/ImageServer/exportImage"})
            urls << http.url(QStringLiteral("/ArcGIS/rest/services/") + path,
                             {{"bbox", box(area)}, {"size", "600,400"}, {"f", "image"}});

        QList<QNetworkReply *> atOnce;
        // Each address is copied, so the port changes for the twin alone and the list keeps
        // pointing at the first server.
        for (QUrl url : urls) {
            url.setPort(twin.port());
            atOnce << twinHttp.nam.get(QNetworkRequest(url));
        }
        // The first server gets a request when the one before has been answered; the twin received
        // all of them together. Replies are matched by their position in the two lists.
        for (int i = 0; i < urls.size(); ++i) {
            const auto alone = http.finish(http.nam.get(QNetworkRequest(urls[i])), 60000);
            const auto together = twinHttp.finish(atOnce[i], 60000);
            QCOMPARE(alone.status, 200);
            QCOMPARE(together.status, 200);
            const QImage a = QImage::fromData(alone.body);
            const QImage b = QImage::fromData(together.body);
            QVERIFY2(!a.isNull() && a.size() == b.size(), qPrintable(urls[i].toString()));
            // Text may come out anti-aliased a little differently as glyph caches fill, on one
            // thread as on several; a drawing spoilt by another would differ far more.
            int differing = 0;
            // The images have equal sizes by the check above, which this pixel-by-pixel comparison
            // needs.
            for (int y = 0; y < a.height(); ++y)
                for (int x = 0; x < a.width(); ++x)
                    differing += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
            // One pixel in a hundred may differ: 655 in a tile of 256 by 256, and 2400 in an
            // export of 600 by 400.
            QVERIFY2(
                differing <= a.width() * a.height() / 100,
                qPrintable(QStringLiteral("%1: %2 pixels").arg(urls[i].toString()).arg(differing)));
        }
    }

    // Each row gives the fault as text and how a client sees it: the status, whether Qt reports an
    // error, and whether the body still parses. A cut reply has already sent its 200 before the
    // connection fails, while a malformed one arrives complete and fails only in the parser.
    void faultsPerPath_data()
    {
        QTest::addColumn<QString>("faultText");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("networkError");
        QTest::addColumn<bool>("parses");
        QTest::newRow("status") << "status:503" << 503 << true << false;
        QTest::newRow("cut") << "cut" << 200 << true << false;
        QTest::newRow("malformed") << "malformed" << 200 << false << false;
        QTest::newRow("delay") << "delay:300" << 200 << false << true;
    }
    void faultsPerPath()
    {
        QFETCH(QString, faultText);
        QFETCH(int, status);
        QFETCH(bool, networkError);
        QFETCH(bool, parses);
        CountyServer::Fault fault;
        QVERIFY(CountyServer::parseFault(faultText, &fault));
        // Not removed at the end of the test; init() does that before the next row.
        server->setFault("/php/android/GetStreets.php", fault);
        QElapsedTimer timer;
        // Started before the request, so the measured time includes the whole delay.
        timer.start();
        const auto reply = http.get("/php/android/GetStreets.php", {{"text", "S"}});
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.error != QNetworkReply::NoError, networkError);
        QCOMPARE(reply.json().isArray(), parses);
        // Zero for the rows without a delay, which have no time to check.
        if (fault.delayMs)
            QVERIFY(timer.elapsed() >= fault.delayMs);
        // Other paths are untouched.
        QCOMPARE(http.get("/probe").status, 200);
    }

    void faultsEndAndMatchPrefixes()
    {
        // The trailing * makes the path a prefix, so any tile of this service is hit. The values
        // are the kind, the status, the delay and the number of requests affected, here one.
        server->setFault("/ArcGIS/rest/services/BaseMap/MapServer/tile/*",
                         {CountyServer::Fault::Status, 500, 0, 1});
        const QString tile = "/ArcGIS/rest/services/BaseMap/MapServer/tile/0/0/0";
        QCOMPARE(http.get(tile).status, 500);
        QCOMPARE(http.get(tile).status, 200); // the fault was for one request
        // The request is accepted but never answered, so the client's limit of 500 milliseconds
        // ends it, and the status stays 0 because no reply came.
        server->setFault("/probe", {CountyServer::Fault::NoAnswer});
        const auto silent = http.get("/probe", {}, 500);
        QCOMPARE(silent.status, 0);
        server->clearFault("/probe");
        QCOMPARE(http.get("/probe").status, 200);
        // A lower bound, as other tests probe the same server. Run alone, this test sends two
        // probes, so the unanswered one has to be counted as well.
        QVERIFY(server->requestCount("/probe") >= 2);
        QVERIFY(server->requestCount("/ArcGIS/rest/services/BaseMap/MapServer/tile/*") >= 2);

        CountyServer::Fault parsed;
        // The text form joins parts with + and ends with the number of requests after a *: status
        // 404, 20 milliseconds late, three times.
        QVERIFY(CountyServer::parseFault("status:404+delay:20*3", &parsed));
        QCOMPARE(parsed.kind, CountyServer::Fault::Status);
        QCOMPARE(parsed.status, 404);
        QCOMPARE(parsed.delayMs, 20);
        QCOMPARE(parsed.times, 3);
        // Text with an unknown word, or with a status that is not a number, is refused by the
        // return value.
        QVERIFY(!CountyServer::parseFault("explode", &parsed));
        QVERIFY(!CountyServer::parseFault("status:abc", &parsed));
    }
    // Reads the generated track as a receiver's client would: checksum first, then the position
    // fields, then the projection back to map coordinates.
    void gpsTrackDrivesInsideTheCounty()
    {
        // A fixed start time, so the track does not depend on the day of the run.
        const QByteArray track =
            Nmea::track(county(), QDateTime(QDate(2026, 12, 27), QTime(12, 0), QTimeZone::utc()));
        // Trimming the whole text first avoids an empty last line; trimming each line below takes
        // off a carriage return left by the split.
        const QList<QByteArray> lines = track.trimmed().split('\n');
        QVERIFY(lines.size() > 100);
        int fixes = 0;
        for (QByteArray line : lines) {
            line = line.trimmed();
            QVERIFY(line.startsWith('$'));
            const qsizetype star = line.indexOf('*');
            // An NMEA checksum is the XOR of the characters between $ and *, written in
            // hexadecimal. In "$AB*03" the star is at index 3, so the two characters from index 1
            // are taken, and 0x41 XOR 0x42 is 0x03.
            quint8 sum = 0;
            for (char c : line.mid(1, star - 1))
                sum ^= quint8(c);
            QCOMPARE(line.mid(star + 1).toUInt(nullptr, 16), uint(sum));
            const QList<QByteArray> f = line.left(star).split(',');
            // Other sentence types have their checksum verified but carry their fields elsewhere,
            // so they stop here.
            if (f[0] != "$GPRMC")
                continue;
            // A marks a valid fix; a receiver without one sends V.
            QCOMPARE(f[2], QByteArray("A"));
            // NMEA writes degrees and minutes run together, with two digits of degrees for
            // latitude and three for longitude. 3530.0000 is 35 + 30/60 = 35.5, and 07845.0000 is
            // 78.75, made negative because the longitude is west, as checked next.
            const double lat = f[3].left(2).toDouble() + f[3].mid(2).toDouble() / 60;
            const double lon = -(f[5].left(3).toDouble() + f[5].mid(3).toDouble() / 60);
            QCOMPARE(f[6], QByteArray("W"));
            const QPointF p = StatePlane::fromLonLat({lon, lat});
            QVERIFY(County::GpsBox.contains(p));
            ++fixes;
        }
        // Makes sure that enough position sentences were found for the checks in the loop to mean
        // something.
        QVERIFY(fixes > 50);
    }
};

// Supplies main() with an application object and an event loop for the network classes. The moc
// file is included after it because the Q_OBJECT class is defined in this source and not in a
// header.
QTEST_MAIN(TestCountyServices)
#include "tst_county_services.moc"
