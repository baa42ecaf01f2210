// The map client against the local county services, in-process on a free port.
#include "CountyServer.h"
#include "DynamicMapServiceLayer.h"
#include "GeometryService.h"
#include "GraphicsLayer.h"
#include "IdentifyTask.h"
#include "LayerDetailsTask.h"
#include "LayerList.h"
#include "Map.h"
#include "QueryTask.h"
#include "SimpleFillSymbol.h"
#include "TiledMapServiceLayer.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>

namespace {

// Turns an asynchronous request into a blocking call by running the event loop until one of the
// two signals arrives, for at most 10 seconds. The value is taken inside the completed handler. A
// failure or a timeout logs a warning and returns a default-constructed T.
template <typename T> T result(Pending<T> *pending)
{
    T value{};
    bool done = false;
    QObject::connect(pending, &PendingResult::completed, [&] {
        value = pending->result();
        done = true;
    });
    QObject::connect(pending, &PendingResult::failed, [&](const TaskError &e) {
        qWarning() << "request failed:" << e.code << e.message << e.details;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 10000))
        qWarning() << "request did not finish";
    return value;
}

const SpatialReference statePlane(2264);

} // namespace

// Runs the real layers and tasks against one server that is shared by all the test slots. Each
// test builds its own tasks but relies on the parcel and the inside point chosen in initTestCase,
// which Qt Test runs before them.
class TestCounty : public QObject
{
    Q_OBJECT
private:
    CountyServer m_county{CountyServer::Options{.parcels = 1500}};
    QNetworkAccessManager m_network;
    QUrl m_base;
    // Points at an entry of the county's own parcel list rather than a copy, so that list must
    // stay unchanged while the tests run.
    const County::Parcel *m_parcel = nullptr;
    MapPoint m_inside;

    QUrl service(const QString &path) const { return QUrl(m_base.toString() + path); }

private slots:
    void initTestCase()
    {
        // The graphics API has to be chosen before the first QQuickWindow is created. Software
        // rendering lets grabWindow work without a GPU.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        QVERIFY(m_county.listen() != 0);
        // Read only after listen, since the port is not known before then.
        m_base = m_county.baseUrl();
        // A parcel amid the others whose middle lies inside it, to tap on.
        const auto &all = m_county.county().parcels;
        // The average of all the bounding-box centres. Centres at x = 0, 10, 20 and 30 give 15.
        QPointF mean;
        for (const County::Parcel &parcel : all)
            mean += parcel.bounds.center() / double(all.size());
        double best = 1e300;
        for (const County::Parcel &parcel : all) {
            const QPointF c = parcel.bounds.center();
            const double d = QLineF(c, mean).length();
            // The middle of the bounds can fall outside a concave ring, such as an L shape, so
            // those parcels are passed over even when they are nearer to the mean.
            if (d < best && parcel.ring.containsPoint(c, Qt::OddEvenFill)) {
                best = d;
                m_parcel = &parcel;
                m_inside = MapPoint(c.x(), c.y(), statePlane);
            }
        }
        QVERIFY(m_parcel);
    }

    void parcelQueriesInJsonAndAmf()
    {
        QueryTask task(service("/ArcGIS/rest/services/Parcels/MapServer/0"), &m_network);
        Query byPin;
        byPin.where = QStringLiteral("PIN_NUM='%1'").arg(m_parcel->pin);
        byPin.outFields = {"PIN_NUM"};
        byPin.outSpatialReference = statePlane;
        // Only the format changes between the two rounds, so both encodings must pass the same
        // checks.
        for (const Query::Format format : {Query::Format::Json, Query::Format::Amf}) {
            byPin.format = format;
            const FeatureSet set = result(task.execute(byPin));
            QCOMPARE(set.features.size(), 1);
            const Feature parcel = set.features.first();
            QCOMPARE(parcel.attributes.value("PIN_NUM").toString(), m_parcel->pin);
            QCOMPARE(parcel.geometry.type(), Geometry::Type::Polygon);
            const Extent e = parcel.geometry.extent();
            QVERIFY(std::abs(e.xmin() - m_parcel->bounds.left()) < 0.01);
            // QRectF::bottom() is the larger y, and map y grows upwards, so it pairs with ymax and
            // not with ymin.
            QVERIFY(std::abs(e.ymax() - m_parcel->bounds.bottom()) < 0.01);
            QVERIFY(parcel.geometry.toPolygon().contains(m_inside));
        }

        Query atPoint;
        // No where clause is set, so the point alone selects. Exactly one match also requires that
        // no other parcel covers it.
        atPoint.geometry = m_inside;
        atPoint.outFields = {"PIN_NUM"};
        const FeatureSet tapped = result(task.execute(atPoint));
        QCOMPARE(tapped.features.size(), 1);
        QCOMPARE(tapped.features.first().attributes.value("PIN_NUM").toString(), m_parcel->pin);

        // Quotes in the text reach the server as a literal: no parcel, no error.
        Query quoted;
        // A doubled quote stands for one quote, so the value compared is x' OR '1'='1, which is no
        // parcel's PIN. Were the text split at those quotes, the OR would match every parcel.
        quoted.where = "PIN_NUM='x'' OR ''1''=''1'";
        QCOMPARE(result(task.execute(quoted)).features.size(), 0);
    }

    void identifyDetailsAndGeometryService()
    {
        // The view is 4000 by 3000 units for an 800 by 600 image, which is 5 units per pixel both
        // ways. Identify needs the extent and the image size together to know the map scale.
        const Extent view = Extent(-2000, -1500, 2000, 1500, statePlane).centeredAt(m_inside);
        IdentifyTask identify(service("/ArcGIS/rest/services/Parcels/MapServer"), &m_network);
        IdentifyParameters p;
        p.geometry = m_inside;
        p.spatialReference = statePlane;
        p.mapExtent = view;
        p.imageSize = QSize(800, 600);
        p.layerOption = IdentifyParameters::LayerOption::Visible;
        p.layerIds = QList<int>{0};
        const QList<IdentifyResult> results = result(identify.execute(p));
        QVERIFY(!results.isEmpty());
        QCOMPARE(results.first().layerId, 0);
        // Identify results are keyed by the field's alias, PIN, while the query above uses the
        // field name PIN_NUM. The field loop below checks that the two belong together.
        QCOMPARE(results.first().feature.attributes.value("PIN").toString(), m_parcel->pin);

        LayerDetailsTask details(service("/ArcGIS/rest/services/Parcels/MapServer"), &m_network);
        const LayerDetails parcels = result(details.execute(0));
        QCOMPARE(parcels.name, QStringLiteral("Parcels"));
        bool pinField = false;
        for (const Field &field : parcels.fields)
            pinField |= field.name == "PIN_NUM" && field.alias == "PIN";
        QVERIFY(pinField);
        const ServiceLayers all = result(details.executeAll());
        QStringList types;
        for (const LayerDetails &layer : all.layers)
            types.append(layer.type);
        QVERIFY(types.contains("Annotation Sublayer"));
        QVERIFY(types.contains("Feature Layer"));

        GeometryService geometry(service("/arcgis/rest/services/Utilities/Geometry/GeometryServer"),
                                 &m_network);
        const QList<Geometry> projected =
            result(geometry.project({m_inside}, SpatialReference(4326)));
        QCOMPARE(projected.size(), 1);
        const MapPoint lonLat = projected.first().toPoint();
        // In 4326, x is the longitude and y the latitude. The box is loose, but swapped axes or
        // coordinates left unprojected would fall outside it.
        QVERIFY2(lonLat.x() > -80 && lonLat.x() < -77 && lonLat.y() > 34 && lonLat.y() < 37,
                 qPrintable(QStringLiteral("%1 %2").arg(lonLat.x()).arg(lonLat.y())));

        QList<QPointF> ring(m_parcel->ring.begin(), m_parcel->ring.end());
        BufferParameters b;
        b.geometries = {Polygon({ring}, statePlane)};
        b.bufferSpatialReference = statePlane;
        b.distances = {100};
        b.unit = 9002;
        const QList<Geometry> buffered = result(geometry.buffer(b));
        QCOMPARE(buffered.size(), 1);
        const Extent around = buffered.first().extent();
        QVERIFY(around.contains(Extent(m_parcel->bounds.left(), m_parcel->bounds.top(),
                                       m_parcel->bounds.right(), m_parcel->bounds.bottom())));
        // A distance of 100 on both sides should add about 200 to the width. A parcel 300 wide
        // must come back wider than 450, which leaves room for a buffer that only approximates its
        // curves.
        QVERIFY(around.width() > m_parcel->bounds.width() + 150);
    }

    void mapOfTheCounty()
    {
        QQuickWindow window;
        window.resize(1024, 768);
        LayerList layers;
        auto *base = new TiledMapServiceLayer(service("/ArcGIS/rest/services/BaseMap/MapServer"),
                                              &m_network);
        base->setId("baseMap");
        auto *aerial = new TiledMapServiceLayer(
            service("/ArcGIS/rest/services/Orthos2010/MapServer"), &m_network);
        aerial->setId("orthos2010");
        aerial->setOpacity(0.45);
        auto *parcels = new DynamicMapServiceLayer(
            service("/ArcGIS/rest/services/Parcels/MapServer"), &m_network);
        auto *highlight = new GraphicsLayer;
        layers.append(base);
        layers.append(aerial);
        layers.append(parcels);
        // Appended last so that the outline is drawn over the tiles and parcels; the pixel check
        // below depends on it.
        layers.append(highlight);
        auto *map = new Map(window.contentItem());
        map->setSize(QSizeF(1024, 768));
        map->setLayers(&layers);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The map must be loaded before the extent and level are set below.
        QTRY_VERIFY(map->isLoaded());

        // The parcel outlined as the map screen outlines a selected one, some levels out.
        QList<QPointF> ring(m_parcel->ring.begin(), m_parcel->ring.end());
        const Polygon outline({ring}, statePlane);
        highlight->add(std::make_shared<Graphic>(
            outline, QVariantMap{{"PIN_NUM", m_parcel->pin}},
            std::make_shared<SimpleFillSymbol>(
                SimpleFillSymbol::Style::Null, Qt::transparent,
                SimpleFillSymbol::Outline{Qt::SolidLine, QColor(0xFF0000), 1, 3})));
        map->setExtent(outline.extent());
        // Counts from the level that setExtent has just chosen, so the two calls cannot be
        // swapped.
        map->setLevel(map->level() - 4);
        QTRY_VERIFY_WITH_TIMEOUT(!map->isUpdating(), 15000);
        // The pixel checks below would pass without the parcels image, so this shows that the
        // dynamic layer asked for one.
        QVERIFY(m_county.requestCount("/ArcGIS/rest/services/Parcels/MapServer/export") > 0);

        const QImage image = window.grabWindow();
        // The outline passes through the parcel's leftmost vertex.
        QPointF left = ring.first();
        for (const QPointF &p : ring)
            left = p.x() < left.x() ? p : left;
        // Converted after the map has settled, as the item position depends on the final extent
        // and level.
        const QPoint edge = map->toItemPoint(MapPoint(left.x(), left.y())).toPoint();
        // Both edges at the leftmost vertex run to the right, so one pixel that way stays on the
        // stroke. The limits below allow for some blending with what lies underneath.
        const QColor onEdge = image.pixelColor(edge + QPoint(1, 0));
        QVERIFY2(onEdge.red() > 200 && onEdge.green() < 60 && onEdge.blue() < 60,
                 qPrintable(onEdge.name()));
        // Tiles under it: not the window's empty background anywhere in the corners.
        for (const QPoint corner :
             {QPoint(5, 5), QPoint(1018, 5), QPoint(5, 762), QPoint(1018, 762)})
            QVERIFY(image.pixelColor(corner) != QColor(Qt::white));

        // Nothing is written when the variable is unset or empty. Otherwise mkpath creates missing
        // parent folders and also succeeds when the folder exists.
        const QString dir = qEnvironmentVariable("TALVO_SNAPSHOT_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            QVERIFY(image.save(QDir(dir).filePath("map-county.png")));
        }
    }
};

// Supplies main() and runs the private slots in the order they are declared. The moc include has
// to follow because a Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestCounty)
#include "tst_county.moc"
