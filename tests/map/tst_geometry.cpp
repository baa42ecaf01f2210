/*
 * Checks the geometry values with no window or network: protocol JSON is parsed into a Geometry
 * and written back, and polygons and extents are asked for bounds, containment and aspect. Each
 * test builds its own values, so none relies on another having run. A function ending in _data
 * fills the table from which the test of the same name fetches one row per run.
 */
#include "Extent.h"
#include "Geometry.h"
#include "MapPoint.h"
#include "Polygon.h"

#include <QJsonDocument>
#include <QTest>

namespace {
// Text that is not a JSON object comes out as an empty object, not as an error, so a slip in a
// literal shows only in the checks that follow.
QJsonObject parse(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}
} // namespace

class TestGeometry : public QObject
{
    Q_OBJECT
private slots:
    void readsEachGeometryKind()
    {
        const Geometry point = Geometry::fromJson(
            parse(R"({"x":2000100.5,"y":700000,"spatialReference":{"wkid":2264}})"));
        QCOMPARE(point.type(), Geometry::Type::Point);
        QCOMPARE(point.toPoint(), MapPoint(2000100.5, 700000, SpatialReference(2264)));

        // The envelope names no spatial reference of its own, so the one passed beside it must be
        // taken over.
        const Geometry envelope = Geometry::fromJson(
            parse(R"({"xmin":1,"ymin":2,"xmax":3,"ymax":4})"), SpatialReference(2264));
        QCOMPARE(envelope.type(), Geometry::Type::Envelope);
        QCOMPARE(envelope.toExtent(), Extent(1, 2, 3, 4, SpatialReference(2264)));

        // A third number in each vertex must not disturb the reading: the ring still has four
        // points, the closing one included.
        const Geometry polygon = Geometry::fromJson(parse(
            R"({"rings":[[[0,0,5],[10,0,5],[10,10,5],[0,0,5]]],"spatialReference":{"wkid":4326}})"));
        QCOMPARE(polygon.type(), Geometry::Type::Polygon);
        QCOMPARE(polygon.toPolygon().rings().first().size(), 4);
        QCOMPARE(polygon.spatialReference().wkid(), 4326);

        // The protocol's empty point ("x": null) and unknown objects are no geometry.
        QVERIFY(Geometry::fromJson(parse(R"({"x":null,"y":null})")).isNull());
        QVERIFY(Geometry::fromJson(parse(R"({"paths":[]})")).isNull());
    }

    void writesWhatItReads_data()
    {
        QTest::addColumn<Geometry>("geometry");
        QTest::newRow("point") << Geometry(MapPoint(2100000.25, 750000.75, SpatialReference(2264)));
        QTest::newRow("extent") << Geometry(
            Extent(1994600, 637200, 2228500, 854500, SpatialReference(2264)));
        QTest::newRow("polygon with hole")
            << Geometry(Polygon({{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}},
                                 {{2, 2}, {4, 2}, {4, 4}, {2, 4}, {2, 2}}},
                                SpatialReference(2264)));
    }
    void writesWhatItReads()
    {
        // Goes through text, not just JSON objects, so a coordinate such as 2100000.25 must also
        // survive being printed and parsed.
        QFETCH(Geometry, geometry);
        const QByteArray text = QJsonDocument(geometry.toJson()).toJson();
        QCOMPARE(Geometry::fromJson(QJsonDocument::fromJson(text).object()), geometry);
    }

    void polygonExtentAndContainment()
    {
        // A square with a square hole, and a separate island.
        const Polygon polygon({{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}},
                               {{2, 2}, {4, 2}, {4, 4}, {2, 4}, {2, 2}},
                               {{20, 20}, {22, 20}, {22, 25}, {20, 20}}});
        QCOMPARE(polygon.extent(), Extent(0, 0, 22, 25));
        QVERIFY(polygon.contains(MapPoint(5, 5)));
        QVERIFY(!polygon.contains(MapPoint(3, 3)));    // in the hole
        // The island winds the same way round as the hole, so winding alone must not mark a ring
        // as a hole.
        QVERIFY(polygon.contains(MapPoint(21.5, 21))); // in the island
        QVERIFY(!polygon.contains(MapPoint(15, 5)));
        QVERIFY(!polygon.contains(MapPoint(-1, 5)));
        QVERIFY(!Polygon().extent().isValid());
        QVERIFY(!Polygon().contains(MapPoint(0, 0)));
    }

    void extentToAspect_data()
    {
        QTest::addColumn<Extent>("extent");
        QTest::addColumn<double>("aspect");
        QTest::addColumn<Extent>("expected");
        // Aspect is width over height: 100 by 100 at 2.0 needs a width of 200, so 50 is added on
        // each side and the centre stays at 50,50.
        QTest::newRow("wider") << Extent(0, 0, 100, 100) << 2.0 << Extent(-50, 0, 150, 100);
        QTest::newRow("higher") << Extent(0, 0, 100, 100) << 0.5 << Extent(0, -50, 100, 150);
        QTest::newRow("same") << Extent(0, 0, 200, 100) << 2.0 << Extent(0, 0, 200, 100);
    }
    void extentToAspect()
    {
        QFETCH(Extent, extent);
        QFETCH(double, aspect);
        QFETCH(Extent, expected);
        QCOMPARE(extent.expandedToAspect(aspect), expected);
    }

    void extentRelations()
    {
        const Extent a(0, 0, 10, 10);
        // Edges belong to the extent: its corner is contained, and two extents that share only the
        // point 10,10 intersect.
        QVERIFY(a.contains(MapPoint(10, 10)));
        QVERIFY(!a.contains(MapPoint(10.01, 5)));
        QVERIFY(a.intersects(Extent(10, 10, 20, 20)));
        QVERIFY(!a.intersects(Extent(10.5, 0, 20, 20)));
        QCOMPARE(a.united(Extent(-5, 2, 3, 20)), Extent(-5, 0, 10, 20));
        QCOMPARE(a.centeredAt(MapPoint(100, 100)), Extent(95, 95, 105, 105));
        QCOMPARE(Extent(1994600, 637200, 2228500, 854500).toBboxString(),
                 QStringLiteral("1994600.000000,637200.000000,2228500.000000,854500.000000"));
    }
};

QTEST_GUILESS_MAIN(TestGeometry)
#include "tst_geometry.moc"
