/*
 * Runs the map tasks (query, identify, layer details, geometry service) against a local HTTP
 * server whose handler supplies canned replies. Most tests start a server, build a task on one of
 * its URLs, pass the pending result to finish(), then compare both the recorded request and the
 * parsed reply. The failure tests feed broken, late or missing replies and expect an error rather
 * than an empty result. One network manager is shared by nearly all tests, and the timeouts set
 * through MapRequests outlast the test that changes them.
 */
#include "GeometryService.h"
#include "IdentifyTask.h"
#include "LayerDetailsTask.h"
#include "MapRequests.h"
#include "QueryTask.h"
#include "TestHttpServer.h"

#include <Encoder.h>
#include <Value.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

namespace {

// Two gaps here are deliberate test input: ACRES has no alias, and the polygon has no
// spatialReference of its own, so both must be filled in by the reader. The ring is closed, its
// last point repeating the first.
const QByteArray parcelReply = R"({
  "displayFieldName": "PIN_NUM",
  "geometryType": "esriGeometryPolygon",
  "spatialReference": {"wkid": 2264},
  "fields": [{"name": "PIN_NUM", "type": "esriFieldTypeString", "alias": "PIN"},
             {"name": "ACRES", "type": "esriFieldTypeDouble"}],
  "features": [{"attributes": {"PIN_NUM": "0123456789", "ACRES": 1.5},
                "geometry": {"rings": [[[2100000,700000],[2100100,700000],[2100100,700100],[2100000,700000]]]}}],
  "exceededTransferLimit": true
})";

// Waits for a pending result and says how it ended.
template <typename T> bool finish(Pending<T> *pending, T *result, TaskError *error)
{
    // Two flags are needed because a failure also ends the wait: completed sets both, failed sets
    // only done.
    bool done = false;
    bool ok = false;
    // The connection is made after execute() has returned, so the signal has to come later, from
    // the event loop. One emitted inside execute() would be missed and the wait below would run
    // out. The lambdas refer to locals of this call, so they must not run after it returns.
    QObject::connect(pending, &PendingResult::completed, [&] {
        *result = pending->result();
        // Only one of the two outputs is written. On success *error keeps its old content, and on
        // failure *result does, which lets a caller check that a preset value survived.
        ok = done = true;
    });
    QObject::connect(pending, &PendingResult::failed, [&](const TaskError &e) {
        *error = e;
        done = true;
    });
    // Running out of time ends the whole program instead of returning false. False means the
    // request failed, so a hanging request would otherwise satisfy the tests that check
    // !finish(...).
    if (!QTest::qWaitFor([&] { return done; }, 5000))
        qFatal("request did not finish");
    return ok;
}

} // namespace

// Qt Test runs the private slots as tests in the order they are declared. A slot whose name ends
// in _data is not a test itself but fills the rows for the slot with the same name before the
// ending, which then runs once per row.
class TestTasks : public QObject
{
    Q_OBJECT
private:
    // Shared by the tests except networkFailureAndAbort(), which makes its own manager.
    QNetworkAccessManager m_network;

private slots:
    void querySendsItsParametersAndReadsFeatures()
    {
        TestHttpServer server([](const auto &) { return TestHttpServer::json(parcelReply); });
        QueryTask task(server.url("/ArcGIS/rest/services/Parcels/MapServer/0"), &m_network);
        Query query;
        // Quotes, "+" and "&" must reach the server as written.
        query.where = "PIN_NUM='O''NEIL+1&2'";
        // The reference is given with the point and not as a separate query parameter, so the inSR
        // checked below has to be taken from the geometry.
        query.geometry = MapPoint(2100050, 700010, SpatialReference(2264));
        query.outFields = {"PIN_NUM", "ACRES"};
        query.outSpatialReference = SpatialReference(2264);

        FeatureSet set;
        TaskError error;
        QVERIFY(finish(task.execute(query), &set, &error));

        const auto sent = server.requests().first();
        // The task is given the layer's URL and adds "/query" itself.
        QCOMPARE(sent.path, QStringLiteral("/ArcGIS/rest/services/Parcels/MapServer/0/query"));
        QCOMPARE(sent.value("where"), QStringLiteral("PIN_NUM='O''NEIL+1&2'"));
        // Both sides are parsed before comparing, so key order and spacing in the sent text make
        // no difference.
        QCOMPARE(
            QJsonDocument::fromJson(sent.value("geometry").toUtf8()).object(),
            QJsonDocument::fromJson(R"({"x":2100050,"y":700010,"spatialReference":{"wkid":2264}})")
                .object());
        QCOMPARE(sent.value("geometryType"), QStringLiteral("esriGeometryPoint"));
        QCOMPARE(sent.value("inSR"), QStringLiteral("2264"));
        QCOMPARE(sent.value("spatialRel"), QStringLiteral("esriSpatialRelIntersects"));
        QCOMPARE(sent.value("outFields"), QStringLiteral("PIN_NUM,ACRES"));
        QCOMPARE(sent.value("returnGeometry"), QStringLiteral("true"));
        QCOMPARE(sent.value("outSR"), QStringLiteral("2264"));
        QCOMPARE(sent.value("f"), QStringLiteral("json"));
        // An ordinary query must leave this parameter out altogether; sending it as "false" would
        // fail here too.
        QVERIFY(!sent.query.hasQueryItem("returnCountOnly"));

        QCOMPARE(set.displayFieldName, QStringLiteral("PIN_NUM"));
        QCOMPARE(set.fields.size(), 2);
        QCOMPARE(set.fields[0].alias, QStringLiteral("PIN"));
        QCOMPARE(set.fields[1].alias, QStringLiteral("ACRES")); // no alias: the name
        QVERIFY(set.exceededTransferLimit);
        QCOMPARE(set.features.size(), 1);
        const Feature &parcel = set.features.first();
        // The leading zero shows that the value stayed a string: read as a number it would come
        // back as 123456789.
        QCOMPARE(parcel.attributes.value("PIN_NUM").toString(), QStringLiteral("0123456789"));
        QCOMPARE(parcel.geometry.type(), Geometry::Type::Polygon);
        // The feature set's reference applies to geometries that carry none.
        QCOMPARE(parcel.geometry.spatialReference().wkid(), 2264);
        // The extent is worked out from the ring: x runs from 2100000 to 2100100 and y from 700000
        // to 700100. The reference is part of the comparison.
        QCOMPARE(parcel.geometry.extent(),
                 Extent(2100000, 700000, 2100100, 700100, SpatialReference(2264)));
    }

    void countQueryOverAnExtent()
    {
        TestHttpServer server([](const auto &) { return TestHttpServer::json(R"({"count":3})"); });
        // The query goes to an image service as a whole, so the URL has no layer number at its
        // end.
        QueryTask task(server.url("/arcgis/rest/services/Orthos2022/ImageServer"), &m_network);
        Query query;
        query.where = "1=1";
        query.geometry = Extent(1994600, 637200, 2228500, 854500, SpatialReference(2264));
        // Starts at a value no count can have, so the test can tell a count that was written from
        // one left alone.
        int count = -1;
        TaskError error;
        QVERIFY(finish(task.executeForCount(query), &count, &error));
        QCOMPARE(count, 3);
        const auto sent = server.requests().first();
        QCOMPARE(sent.value("returnCountOnly"), QStringLiteral("true"));
        QCOMPARE(sent.value("returnGeometry"), QStringLiteral("false"));
        // An Extent is sent as an envelope, while the MapPoint of the test above is sent as a
        // point; the type follows from the geometry.
        QCOMPARE(sent.value("geometryType"), QStringLiteral("esriGeometryEnvelope"));
        QCOMPARE(sent.value("inSR"), QStringLiteral("2264"));

        // A reply without a count (a server that ignored returnCountOnly) is no count of 0.
        server.setHandler(
            [](const auto &) { return TestHttpServer::json(R"({"features":[],"fields":[]})"); });
        // Reset because the first query left 3 here. finish() writes the count only on success, so
        // -1 must still be there after the failure.
        count = -1;
        QVERIFY(!finish(task.executeForCount(query), &count, &error));
        QCOMPARE(count, -1);
        QCOMPARE(error.message, QStringLiteral("The reply holds no count"));
    }

    void amfRepliesReadLikeJson()
    {
        // The feature set as the map server's AMF form carries it: one anonymous object.
        const QDateTime sold = QDateTime::fromMSecsSinceEpoch(1262304000000, Qt::UTC);
        // Built step by step: a braced list of one list would copy it, not nest it.
        QVariantList ring;
        // Each point is wrapped in a QVariant so that it is appended as one element. The ring then
        // holds four lists of two numbers, not eight numbers in a row.
        for (const QPointF &p : {QPointF(2100000, 700000), QPointF(2100100, 700000),
                                 QPointF(2100100, 700100), QPointF(2100000, 700000)})
            ring.append(QVariant(QVariantList{p.x(), p.y()}));
        QVariantList rings;
        // The same wrapping adds the nesting level a polygon needs: rings holds one ring, which
        // holds four points. Without it the four points would land directly in rings.
        rings.append(QVariant(ring));
        QVariantList fields;
        fields.append(
            QVariantMap{{"name", "PIN_NUM"}, {"type", "esriFieldTypeString"}, {"alias", "PIN"}});
        QVariantList features;
        features.append(QVariantMap{
            {"attributes", QVariantMap{{"PIN_NUM", "0123456789"}, {"ACRES", 2.25}, {"SOLD", sold}}},
            {"geometry", QVariantMap{{"rings", rings}}}});
        const QVariantMap featureSet{
            {"displayFieldName", "PIN_NUM"},
            {"geometryType", "esriGeometryPolygon"},
            {"spatialReference", QVariantMap{{"wkid", 2264}}},
            {"fields", fields},
            {"features", features},
        };
        // Not const, because the handler below captures it by reference. Assigning to body later
        // changes what the same server sends next, without a new handler.
        QByteArray body = amf::Encoder::encodeAmf3(amf::Value::fromVariant(featureSet));
        TestHttpServer server([&](const auto &) {
            return TestHttpServer::Response{200, "application/x-amf", body};
        });
        QueryTask task(server.url("/ArcGIS/rest/services/Parcels/MapServer/0"), &m_network);
        Query query;
        query.where = "PIN_NUM='0123456789'";
        // This switches the request to f=amf, and the reply is then expected as an AMF body
        // instead of JSON text.
        query.format = Query::Format::Amf;
        FeatureSet set;
        TaskError error;
        QVERIFY(finish(task.execute(query), &set, &error));
        QCOMPARE(server.requests().first().value("f"), QStringLiteral("amf"));
        QCOMPARE(set.displayFieldName, QStringLiteral("PIN_NUM"));
        QCOMPARE(set.fields.first().alias, QStringLiteral("PIN"));
        QCOMPARE(set.features.size(), 1);
        const Feature parcel = set.features.first();
        QCOMPARE(parcel.attributes.value("PIN_NUM").toString(), QStringLiteral("0123456789"));
        QCOMPARE(parcel.attributes.value("ACRES").toDouble(), 2.25);
        // The date was encoded as a QDateTime but must come out as plain milliseconds since the
        // epoch, so callers handle dates alike in both formats.
        QCOMPARE(parcel.attributes.value("SOLD").toDouble(), 1262304000000.0); // as in JSON
        QCOMPARE(parcel.geometry.extent(),
                 Extent(2100000, 700000, 2100100, 700100, SpatialReference(2264)));

        // A cut body, a body that is no object, and a JSON error (servers answer errors in JSON
        // whatever f asked for) all fail.
        const QList<QPair<QByteArray, QString>> bad{
            {body.left(body.size() / 2), "The AMF reply could not be read"},
            {amf::Encoder::encodeAmf3(amf::Value("text")), "The AMF reply is not an object"},
            {R"({"error":{"code":400,"message":"Unable to complete operation."}})",
             "Unable to complete operation."},
            {amf::Encoder::encodeAmf3(amf::Value::fromVariant(
                 QVariantMap{{"error", QVariantMap{{"code", 500}, {"message", "Failed"}}}})),
             "Failed"},
        };
        // One server and one task serve all four cases; only the body changes between requests.
        for (const auto &[reply, message] : bad) {
            body = reply;
            QVERIFY(!finish(task.execute(query), &set, &error));
            // Only the start of the message is compared, which leaves room for further detail
            // after it.
            QVERIFY2(error.message.startsWith(message), qPrintable(error.message));
        }
    }

    // Each row gives the HTTP status and body to send, then the error code and message that must
    // result. The code comes from the body's error object if there is one, from the HTTP status
    // for an HTTP error, and is 0 when the reply simply cannot be used.
    void failures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        // The HTTP status is 200, so success cannot be judged by the status alone; the body has to
        // be looked at for an error object.
        QTest::newRow("error body with 200")
            << 200
            << QByteArray(
                   R"({"error":{"code":400,"message":"Invalid where clause","details":["near x"]}})")
            << 400 << "Invalid where clause";
        // With no message in the error object a fixed text takes its place, while the code 498 is
        // still passed on.
        QTest::newRow("error body without message")
            << 200 << QByteArray(R"({"error":{"code":498}})") << 498
            << "The server reported an error";
        // The body "oops" must not become the message; the code is the HTTP status.
        QTest::newRow("HTTP error") << 500 << QByteArray("oops") << 500 << "Status";
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << 0
                                  << "The reply is not a JSON object";
        // Valid JSON is not enough: an array at the top level is refused with the same message as
        // text that does not parse.
        QTest::newRow("JSON but not an object")
            << 200 << QByteArray("[1,2]") << 0 << "The reply is not a JSON object";
        QTest::newRow("empty") << 200 << QByteArray() << 0 << "The reply is not a JSON object";
    }
    void failures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, code);
        QFETCH(QString, message);
        // status and body are captured by reference, which works because they are declared before
        // the server and so outlive it.
        TestHttpServer server([&](const auto &) {
            return TestHttpServer::Response{status, "application/json", body};
        });
        // Every task reads replies the same way; each kind is tried.
        QueryTask query(server.url("/ms/0"), &m_network);
        IdentifyTask identify(server.url("/ms"), &m_network);
        LayerDetailsTask details(server.url("/ms"), &m_network);
        GeometryService geometry(server.url("/gs"), &m_network);
        // One error per task, so that a task which failed to fill in its own cannot pass on what
        // another one left behind.
        TaskError e1, e2, e3, e4;
        FeatureSet set;
        QList<IdentifyResult> results;
        LayerDetails layer;
        QList<Geometry> projected;
        QVERIFY(!finish(query.execute(Query{}), &set, &e1));
        QVERIFY(!finish(identify.execute(IdentifyParameters{}), &results, &e2));
        QVERIFY(!finish(details.execute(3), &layer, &e3));
        QVERIFY(!finish(
            geometry.project({MapPoint(1, 2, SpatialReference(2264))}, SpatialReference(4326)),
            &projected, &e4));
        for (const TaskError &e : {e1, e2, e3, e4}) {
            QCOMPARE(e.code, code);
            QCOMPARE(e.message, message);
        }
        // Only the first row has code 400, and it is the only one whose body has details. They are
        // checked through the query task alone.
        if (code == 400)
            QCOMPARE(e1.details, QStringList{"near x"});
    }

    // A reply of another kind (a GeoServices server that answered something else) is a
    // failure, not an empty success: the list each task reads must be there and be a list.
    void replyWithoutItsList_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("missing") << QByteArray(R"({"currentVersion":10.1})");
        // One body serves all the tasks: features is an object, results a string and layers a
        // number, so whichever list a task looks for has the wrong type.
        QTest::newRow("not a list")
            << QByteArray(R"({"features":{},"results":"x","layers":3,"count":2})");
    }
    void replyWithoutItsList()
    {
        QFETCH(QByteArray, body);
        TestHttpServer server([&](const auto &) { return TestHttpServer::json(body); });
        QueryTask query(server.url("/ms/0"), &m_network);
        Query amf;
        amf.format = Query::Format::Amf;
        IdentifyTask identify(server.url("/ms"), &m_network);
        LayerDetailsTask details(server.url("/ms"), &m_network);
        FeatureSet set;
        QList<IdentifyResult> results;
        ServiceLayers all;
        TaskError e1, e2, e3, e4;
        QVERIFY(!finish(query.execute(Query{}), &set, &e1));
        QVERIFY(!finish(query.execute(amf), &set, &e2)); // a JSON body in place of AMF
        QVERIFY(!finish(identify.execute(IdentifyParameters{}), &results, &e3));
        QVERIFY(!finish(details.executeAll(), &all, &e4));
        // Only the presence of a message is required here, not its wording, since the tasks look
        // for different lists.
        for (const TaskError &e : {e1, e2, e3, e4})
            QVERIFY(!e.message.isEmpty());

        // The same replies with their lists, empty, are empty successes.
        server.setHandler([](const auto &) {
            // Again one body for all three tasks, each reading its own list. Together with the
            // failures above this separates "nothing found" from "not the expected reply".
            return TestHttpServer::json(R"({"features":[],"results":[],"layers":[]})");
        });
        QVERIFY(finish(query.execute(Query{}), &set, &e1));
        QVERIFY(finish(identify.execute(IdentifyParameters{}), &results, &e3));
        QVERIFY(finish(details.executeAll(), &all, &e4));
        QVERIFY(set.features.isEmpty() && results.isEmpty() && all.layers.isEmpty());
    }

    void networkFailureAndAbort()
    {
        // Declared before the tasks that use it, so it is destroyed after them.
        QNetworkAccessManager network;
        // Nobody listens on this port once the server is gone.
        QUrl deadUrl;
        {
            // The inner block ends the server's life as soon as its URL has been taken, leaving an
            // address with a port that nothing serves.
            TestHttpServer gone([](const auto &) { return TestHttpServer::json("{}"); });
            deadUrl = gone.url("/ms/0");
        }
        QueryTask dead(deadUrl, &network);
        FeatureSet set;
        TaskError error;
        QVERIFY(!finish(dead.execute(Query{}), &set, &error));
        // No HTTP response arrived, so there is no status to report and the code stays 0.
        QCOMPARE(error.code, 0);
        QVERIFY(!error.message.isEmpty());

        // The 300 ms delay leaves time to abort or delete while the request is still waiting for
        // its reply.
        TestHttpServer slow([](const auto &) {
            auto r = TestHttpServer::json(parcelReply);
            r.delayMs = 300;
            return r;
        });
        QueryTask task(slow.url("/ms/0"), &network);
        // finish() is not used here, since it would wait for an end that an aborted request never
        // signals.
        Pending<FeatureSet> *pending = task.execute(Query{});
        QSignalSpy completed(pending, &PendingResult::completed);
        QSignalSpy failed(pending, &PendingResult::failed);
        // QPointer turns null when the object is destroyed, so it can be tested after the
        // deletion, when the plain pointer can no longer be used.
        QPointer<PendingResult> guard(pending);
        // Waits until the request has reached the server. Aborting earlier might stop it before it
        // was sent, and the case of a running request would go untested.
        QTRY_COMPARE(slow.requests().size(), 1);
        pending->abort();
        QTRY_VERIFY(!guard); // deletes itself
        // 400 ms is longer than the server's 300 ms delay, so a reply that still got through would
        // have shown up in the spies by now.
        QTest::qWait(400);
        QCOMPARE(completed.size(), 0);
        QCOMPARE(failed.size(), 0);

        // A task deleted while its request is under way cancels the request.
        const int abortedBefore = slow.abortedCount();
        auto *doomed = new QueryTask(slow.url("/ms/0"), &network);
        QSignalSpy doomedCompleted(doomed->execute(Query{}), &PendingResult::completed);
        // The server keeps its list across both parts of the test, so the second request makes the
        // size 2.
        QTRY_COMPARE(slow.requests().size(), 2);
        delete doomed;
        // The server has to see the connection dropped. This shows that the request itself was
        // cancelled and not merely that its signal was lost.
        QTRY_COMPARE(slow.abortedCount(), abortedBefore + 1);
        QCOMPARE(doomedCompleted.size(), 0);
    }

    // A server that never finishes its reply: each kind of request gives up after its own
    // timeout and fails like any other failure.
    void requestsTimeOutByKind()
    {
        // 4000 ms lies well beyond the limits set below but within the 5000 ms that finish()
        // waits. If the timeout did not work, the reply would arrive and fail the check, instead
        // of ending the program.
        TestHttpServer silent([](const auto &) {
            auto r = TestHttpServer::json(parcelReply);
            r.delayMs = 4000;
            return r;
        });
        // The first limit, in milliseconds, governs the query and the second the image request.
        // They differ so that the tile check can tell which one was applied.
        MapRequests::setTimeouts(300, 200);
        QueryTask task(silent.url("/ms/0"), &m_network);
        FeatureSet set;
        TaskError error;
        QVERIFY(!finish(task.execute(Query{}), &set, &error));
        QVERIFY(!error.message.isEmpty());

        // get() hands back a bare QNetworkReply, and the unique_ptr deletes it when the test ends.
        std::unique_ptr<QNetworkReply> tile(
            MapRequests::get(&m_network, silent.url("/ms/tile/1/2/3"), MapRequests::Kind::Image));
        QCOMPARE(tile->request().transferTimeout(), 200);
        // The wait of 3000 ms is shorter than the server's delay of 4000 ms, so finishing in time
        // cannot be due to the reply arriving.
        QTRY_VERIFY_WITH_TIMEOUT(tile->isFinished(), 3000);
        // Qt reports an expired transfer timeout as a cancelled operation, not as a timeout error.
        QCOMPARE(tile->error(), QNetworkReply::OperationCanceledError);
        // The limits are not tied to this test's objects, so longer ones are set again; otherwise
        // the tests that follow would run with 300 and 200 ms.
        MapRequests::setTimeouts(30000, 15000);
    }

    void identifySendsItsParameters()
    {
        // The two results differ on purpose: the first has a text value and a geometry type, the
        // second a numeric value and no geometry type.
        TestHttpServer server([](const auto &) {
            return TestHttpServer::json(R"({"results":[
              {"layerId":2,"layerName":"Fire Districts","displayFieldName":"District Name",
               "value":"North","attributes":{"District Name":"North","OBJECTID":"7"},
               "geometryType":"esriGeometryPolygon"},
              {"layerId":0,"layerName":"Schools","displayFieldName":"Name","value":12,
               "attributes":{"Name":"Oak"}}]})");
        });
        IdentifyTask task(server.url("/arcgis/rest/services/Overlays/MapServer"), &m_network);
        IdentifyParameters p;
        p.geometry = MapPoint(2100000, 700000, SpatialReference(2264));
        p.spatialReference = SpatialReference(2264);
        p.mapExtent = Extent(2090000, 690000, 2110000, 710000, SpatialReference(2264));
        p.imageSize = QSize(1024, 768);
        p.layerOption = IdentifyParameters::LayerOption::Visible;
        p.layerIds = QList<int>{0, 2};
        p.tolerance = 5;
        p.returnGeometry = false;

        QList<IdentifyResult> results;
        TaskError error;
        QVERIFY(finish(task.execute(p), &results, &error));
        const auto sent = server.requests().first();
        QCOMPARE(sent.path, QStringLiteral("/arcgis/rest/services/Overlays/MapServer/Identify"));
        QCOMPARE(
            QJsonDocument::fromJson(sent.value("geometry").toUtf8()).object(),
            QJsonDocument::fromJson(R"({"x":2100000,"y":700000,"spatialReference":{"wkid":2264}})")
                .object());
        QCOMPARE(sent.value("geometryType"), QStringLiteral("esriGeometryPoint"));
        QCOMPARE(sent.value("sr"), QStringLiteral("2264"));
        // The option comes first, then a colon and the chosen ids separated by commas.
        QCOMPARE(sent.value("layers"), QStringLiteral("visible:0,2"));
        QCOMPARE(sent.value("tolerance"), QStringLiteral("5"));
        // The extent goes out as bare numbers in the order xmin, ymin, xmax, ymax with six
        // decimals. Its reference is not included; the separate sr parameter carries one.
        QCOMPARE(sent.value("mapExtent"),
                 QStringLiteral("2090000.000000,690000.000000,2110000.000000,710000.000000"));
        // Width and height come from imageSize; the test sets nothing for the third number.
        QCOMPARE(sent.value("imageDisplay"), QStringLiteral("1024,768,96"));
        QCOMPARE(sent.value("returnGeometry"), QStringLiteral("false"));
        QCOMPARE(sent.value("f"), QStringLiteral("json"));

        QCOMPARE(results.size(), 2);
        // Results stay in the order the server sent them, so layer 2 comes before layer 0.
        QCOMPARE(results[0].layerId, 2);
        QCOMPARE(results[0].layerName, QStringLiteral("Fire Districts"));
        QCOMPARE(results[0].displayFieldName, QStringLiteral("District Name"));
        QCOMPARE(results[0].feature.attributes.value("District Name").toString(),
                 QStringLiteral("North"));
        // The reply holds the number 12, but value is a string, so it must be converted and not
        // come out empty.
        QCOMPARE(results[1].value, QStringLiteral("12"));
    }

    // The option travels as an int and is cast back in the test. An invalid QVariant stands for
    // "no id list given", which is different from a list with nothing in it.
    void identifyLayerOptions_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<QVariant>("ids");
        QTest::addColumn<QString>("expected");
        QTest::newRow("visible") << int(IdentifyParameters::LayerOption::Visible) << QVariant()
                                 << "visible";
        // An empty list means no layer at all. Sent as plain "visible" it would ask for the
        // visible layers instead, so the id -1, which matches no layer, is sent.
        QTest::newRow("visible, none") << int(IdentifyParameters::LayerOption::Visible)
                                       << QVariant::fromValue(QList<int>{}) << "visible:-1";
        QTest::newRow("all") << int(IdentifyParameters::LayerOption::All) << QVariant() << "all";
        QTest::newRow("top with ids") << int(IdentifyParameters::LayerOption::Top)
                                      << QVariant::fromValue(QList<int>{4}) << "top:4";
    }
    // Needs no server: the parameters are read straight from toParameters().
    void identifyLayerOptions()
    {
        QFETCH(int, option);
        QFETCH(QVariant, ids);
        QFETCH(QString, expected);
        IdentifyParameters p;
        p.geometry = Polygon({{{0, 0}, {0, 1}, {1, 1}, {0, 0}}}, SpatialReference(2264));
        p.layerOption = IdentifyParameters::LayerOption(option);
        // layerIds is assigned only when the row has a list; otherwise it stays unset, which gives
        // the form without a colon.
        if (ids.isValid())
            p.layerIds = ids.value<QList<int>>();
        // These start empty, so a parameter that is missing from the list fails its comparison.
        QString layers, type, sr;
        for (const auto &[key, value] : p.toParameters()) {
            if (key == "layers")
                layers = value;
            if (key == "geometryType")
                type = value;
            if (key == "sr")
                sr = value;
        }
        QCOMPARE(layers, expected);
        QCOMPARE(type, QStringLiteral("esriGeometryPolygon"));
        QCOMPARE(sr, QStringLiteral("2264")); // from the geometry when not given
    }

    void layerDetailsOfOneAndOfAll()
    {
        TestHttpServer server([](const TestHttpServer::Request &r) {
            // A path ending in "/layers" gets the full listing; any other path gets the single
            // layer, whatever id was asked for.
            if (r.path.endsWith("/layers"))
                return TestHttpServer::json(R"({
                  "layers":[{"id":0,"name":"Annotation","type":"Annotation Layer","subLayers":[{"id":1,"name":"Classes"}]},
                            {"id":1,"name":"Classes","type":"Annotation Sublayer","parentLayer":{"id":0,"name":"Annotation"}}],
                  "tables":[{"id":5,"name":"Owners","type":"Table"}]})");
            return TestHttpServer::json(R"({"id":3,"name":"Zoning","type":"Feature Layer",
                "geometryType":"esriGeometryPolygon","displayField":"ZONE","defaultVisibility":false,
                "parentLayer":null,"subLayers":[],
                "extent":{"xmin":1,"ymin":2,"xmax":3,"ymax":4,"spatialReference":{"wkid":2264}},
                "fields":[{"name":"OBJECTID","type":"esriFieldTypeOID","alias":"OBJECTID"},
                          {"name":"ZONE","type":"esriFieldTypeString","alias":"Zoning Class"},
                          {"name":"Shape","type":"esriFieldTypeGeometry","alias":"Shape"}]})");
        });
        LayerDetailsTask task(server.url("/arcgis/rest/services/Overlays/MapServer"), &m_network);
        LayerDetails layer;
        TaskError error;
        QVERIFY(finish(task.execute(3), &layer, &error));
        QCOMPARE(server.requests().last().path,
                 QStringLiteral("/arcgis/rest/services/Overlays/MapServer/3"));
        QCOMPARE(server.requests().last().value("f"), QStringLiteral("json"));
        QCOMPARE(layer.name, QStringLiteral("Zoning"));
        QCOMPARE(layer.type, QStringLiteral("Feature Layer"));
        // The reply has parentLayer null. The id for "no parent" has to be -1 because 0 is a real
        // layer id, as the listing above shows.
        QCOMPARE(layer.parentLayer.id, -1);
        QVERIFY(!layer.defaultVisibility);
        QCOMPARE(layer.fields.size(), 3);
        QCOMPARE(layer.fields[1].name, QStringLiteral("ZONE"));
        QCOMPARE(layer.fields[1].alias, QStringLiteral("Zoning Class"));
        QCOMPARE(layer.extent.spatialReference().wkid(), 2264);

        ServiceLayers all;
        QVERIFY(finish(task.executeAll(), &all, &error));
        // last() is used because the server has by now recorded two requests, and the first
        // belongs to the single layer.
        QCOMPARE(server.requests().last().path,
                 QStringLiteral("/arcgis/rest/services/Overlays/MapServer/layers"));
        QCOMPARE(all.layers.size(), 2);
        QCOMPARE(all.layers[1].type, QStringLiteral("Annotation Sublayer"));
        // The parent's name is read from the small object inside the sublayer's own entry.
        QCOMPARE(all.layers[1].parentLayer.name, QStringLiteral("Annotation"));
        QCOMPARE(all.layers[0].subLayers.size(), 1);
        QCOMPARE(all.tables.size(), 1);
        QCOMPARE(all.tables[0].name, QStringLiteral("Owners"));
    }

    void geometryServiceProjectAndBuffer()
    {
        // Neither reply names a spatial reference, so the ones checked below have to come from the
        // request.
        TestHttpServer server([](const TestHttpServer::Request &r) {
            if (r.path.endsWith("/project"))
                return TestHttpServer::json(R"({"geometries":[{"x":-78.64,"y":35.78}]})");
            return TestHttpServer::json(
                R"({"geometries":[{"rings":[[[0,0],[0,5],[5,5],[0,0]]]}]})");
        });
        GeometryService service(
            server.url("/arcgis/rest/services/Utilities/Geometry/GeometryServer"), &m_network);
        QList<Geometry> out;
        TaskError error;
        QVERIFY(finish(service.project({MapPoint(2100000, 700000, SpatialReference(2264))},
                                       SpatialReference(4326)),
                       &out, &error));
        auto sent = server.requests().last();
        QCOMPARE(sent.path,
                 QStringLiteral("/arcgis/rest/services/Utilities/Geometry/GeometryServer/project"));
        // The point is sent without its spatialReference, unlike the query's geometry; the
        // reference for the whole list goes in inSR instead.
        QCOMPARE(
            QJsonDocument::fromJson(sent.value("geometries").toUtf8()).object(),
            QJsonDocument::fromJson(
                R"({"geometryType":"esriGeometryPoint","geometries":[{"x":2100000,"y":700000}]})")
                .object());
        QCOMPARE(sent.value("inSR"), QStringLiteral("2264"));
        QCOMPARE(sent.value("outSR"), QStringLiteral("4326"));
        QCOMPARE(out.size(), 1);
        // The returned point takes on the reference that was asked for as output, 4326, and not
        // the 2264 of the input.
        QCOMPARE(out[0].toPoint(), MapPoint(-78.64, 35.78, SpatialReference(4326)));

        // No output reference is set, yet outSR is expected to be sent as 2264, the same as the
        // geometry's and the buffer's reference.
        BufferParameters b;
        b.geometries = {Polygon({{{0, 0}, {0, 1}, {1, 1}, {0, 0}}}, SpatialReference(2264))};
        b.bufferSpatialReference = SpatialReference(2264);
        b.distances = {100};
        b.unit = 9002;
        QVERIFY(finish(service.buffer(b), &out, &error));
        sent = server.requests().last();
        QVERIFY(sent.path.endsWith("/buffer"));
        QCOMPARE(sent.value("inSR"), QStringLiteral("2264"));
        QCOMPARE(sent.value("outSR"), QStringLiteral("2264"));
        QCOMPARE(sent.value("bufferSR"), QStringLiteral("2264"));
        // A whole distance is written without decimals, unlike the map extent of the identify
        // request.
        QCOMPARE(sent.value("distances"), QStringLiteral("100"));
        QCOMPARE(sent.value("unit"), QStringLiteral("9002"));
        QCOMPARE(sent.value("unionResults"), QStringLiteral("false"));
        QVERIFY(sent.value("geometries").contains("esriGeometryPolygon"));
        // out still held the projected point before this call. One entry now means that the buffer
        // result replaced it and was not added to it.
        QCOMPARE(out.size(), 1);
        QCOMPARE(out[0].type(), Geometry::Type::Polygon);
        QCOMPARE(out[0].spatialReference().wkid(), 2264);
    }
};

// The guiless main creates a QCoreApplication, which gives the network code its event loop without
// needing a display. The moc file is included below because the Q_OBJECT class is defined in this
// source file, not in a header.
QTEST_GUILESS_MAIN(TestTasks)
#include "tst_tasks.moc"
