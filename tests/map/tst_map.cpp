/*
 * Runs a map in an offscreen-rendered window against a fake map service and checks what a user
 * would see or what the service was asked for. Each test builds its own MapWindow, which holds the
 * window, the map, its layer list, the network and the service. The usual path is to wait until
 * the map has loaded, set an extent, wait until it is idle, then grab the window and compare
 * pixels or count requests. Waiting matters: replies come through the event loop, so a grab made
 * too early shows a half-loaded view. Many tests use the extent 4096 × 2048 in a 512 × 256 view,
 * which gives 8 units per pixel at level 2.
 */
#include "DynamicMapServiceLayer.h"
#include "GraphicsLayer.h"
#include "InfoWindow.h"
#include "MapWindow.h"
#include "PictureMarkerSymbol.h"
#include "SimpleFillSymbol.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPointingDevice>
#include <QSGRendererInterface>
#include <QStyleHints>

namespace {

// Compares channel by channel and leaves alpha out. The tolerance absorbs rounding from blending:
// with 3, a red of 100 matches 103 but not 104.
bool near(QRgb a, QRgb b, int tolerance = 3)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The mask drops the alpha byte, so opaque red 0xffff0000 prints as #ff0000; padding to six digits
// keeps leading zeros, as in #0000ff.
QString rgb(QRgb c)
{
    return QStringLiteral("#%1").arg(c & 0xffffff, 6, 16, QLatin1Char('0'));
}

// A macro rather than a function, because QVERIFY2 has to report the caller's line and return from
// the calling test. Each argument appears twice in the expansion, so pass expressions that give
// the same value when evaluated again.
#define QVERIFY_COLOR(actual, expected)                                                            \
    QVERIFY2(near(actual, expected),                                                               \
             qPrintable(QStringLiteral("%1 is not %2").arg(rgb(actual), rgb(expected))))

// Delivers the event synchronously, so the level can be checked on the next line. The pixel delta
// is left empty and delta goes in as the angle delta, in eighths of a degree: 120 is one notch of
// a common wheel, positive zooming in.
void sendWheel(QQuickWindow *window, QPointF pos, int delta)
{
    QWheelEvent event(pos, window->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QGuiApplication::sendEvent(window, &event);
}

// An outline with nothing inside it, so tests can check that whatever lies beneath a polygon still
// shows through its middle.
std::shared_ptr<SimpleFillSymbol> outline(QColor color, double width)
{
    return std::make_shared<SimpleFillSymbol>(
        SimpleFillSymbol::Style::Null, Qt::transparent,
        SimpleFillSymbol::Outline{Qt::SolidLine, color, 1, width});
}

} // namespace

// The tests share no state. Checks such as exportCount() being 1 or exportColor(2) count from the
// start of one test's own service, so a request added early in a test shifts all the numbers after
// it.
class TestMap : public QObject
{
    Q_OBJECT
private slots:
    // The graphics API can only be chosen before the first window's scene graph starts, hence here
    // and not in a test. Software rendering needs no GPU and lets grabbed pixels be compared on
    // any machine.
    void initTestCase() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }

    void extentFitsTheViewAndSnapsToLevels_data()
    {
        // Each row gives the asked extent, the level's resolution, and the extent shown, which
        // keeps the asked centre and takes the whole view. In the first row width needs 4096 / 512
        // = 8 and height only 4; the larger wins, so the height grows to 2048 around y = 512.
        QTest::addColumn<Extent>("asked");
        QTest::addColumn<double>("resolution");
        QTest::addColumn<Extent>("shown");
        // The view is 512 × 256; levels are 32, 16, 8, 4, 2 and 1 units per pixel.
        QTest::newRow("fits level 2 exactly")
            << Extent(0, 0, 4096, 1024) << 8.0 << Extent(0, -512, 4096, 1536);
        // Fitting needs 2816 / 512 = 5.5 units per pixel. That is 1.38 times level 3's 4 but only
        // 1 / 1.45 of level 2's 8, so 4 wins although the asked extent is then cut at the edges.
        QTest::newRow("nearest level shows a little less")
            << Extent(0, 0, 2816, 1408) << 4.0 << Extent(384, 192, 2432, 1216);
        // Fitting needs 6, exactly halfway between 4 and 8 by difference. By ratio 8 / 6 = 1.33
        // beats 6 / 4 = 1.5, so this row tells the two ways of choosing apart.
        QTest::newRow("nearest level by ratio")
            << Extent(0, 0, 3072, 100) << 8.0 << Extent(-512, -974, 3584, 1074);
        // Fitting would need about 391 units per pixel. The resolution stops at 32, so the view
        // shows 16384 × 8192 units around the centre (50000, 50000).
        QTest::newRow("beyond the coarsest level")
            << Extent(0, 0, 100000, 100000) << 32.0 << Extent(41808, 45904, 58192, 54096);
        // Here the resolution stops at 1, and the view shows 512 × 256 units around (5, 5), far
        // more than was asked.
        QTest::newRow("beyond the finest level")
            << Extent(0, 0, 10, 10) << 1.0 << Extent(-251, -123, 261, 133);
    }
    void extentFitsTheViewAndSnapsToLevels()
    {
        QFETCH(Extent, asked);
        QFETCH(double, resolution);
        QFETCH(Extent, shown);
        MapWindow w;
        QVERIFY(w.waitLoaded());
        // The spy starts after loading, so the change to the initial extent is not counted.
        // Fitting and snapping together must give one signal, not one for each step.
        QSignalSpy changed(w.map, &Map::extentChanged);
        w.map->setExtent(asked);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(w.map->resolution(), resolution);
        // The rows carry no spatial reference, while the map reports its extent in that of its
        // base layer, so the expected value gets it before the comparison.
        shown.setSpatialReference(SpatialReference(2264));
        QCOMPARE(w.map->extent(), shown);
    }

    void extentWaitsForSizeAndLevels()
    {
        // This window mainly lends its loaded layers, network and service to the maps below. They
        // are declared after it and so are destroyed before it.
        MapWindow w(QSize(512, 256));
        // Nothing set: the base layer's initial extent, fitted.
        QVERIFY(w.waitLoaded());
        QCOMPARE(w.map->resolution(), 32.0);
        QCOMPARE(w.map->extent().center(), MapPoint(4096, 4096, SpatialReference(2264)));

        // Set before the map has a size: kept until it has one.
        Map map;
        map.setLayers(&w.layers);
        map.setExtent(Extent(0, 0, 4096, 1024));
        map.setExtent(Extent(0, 0, qInf(), 1024)); // not finite: ignored
        // Without a size there is no resolution to work out, so no extent is reported yet,
        // although one is being kept. The infinite extent asked last must not have replaced it.
        QVERIFY(!map.extent().isValid());
        map.setSize(QSizeF(512, 256));
        QCOMPARE(map.extent(), Extent(0, -512, 4096, 1536, SpatialReference(2264)));

        // A centre and a level asked while an extent waits for the size win over it.
        Map centred;
        centred.setLayers(&w.layers); // loaded: the initial extent waits
        // The centre and the level arrive separately, before the size. Both must be kept and
        // applied together in place of the waiting initial extent; the NaN centre must not
        // displace the good one.
        centred.centerAt(MapPoint(3000, 2000));
        centred.centerAt(MapPoint(qQNaN(), 2000)); // ignored
        centred.setLevel(4);
        centred.setSize(QSizeF(512, 256));
        QCOMPARE(centred.level(), 4);
        QCOMPARE(centred.extent().center(), MapPoint(3000, 2000, SpatialReference(2264)));

        // Set before the base layer has loaded: snapped once it has.
        LayerList layers;
        Map early;
        early.setSize(QSizeF(512, 256));
        early.setLayers(&layers);
        layers.append(new TiledMapServiceLayer(w.services.url("/Base/MapServer"), &w.network));
        early.setExtent(Extent(0, 0, 2816, 1408));
        // With a size but no levels the extent is fitted as it is: 2816 / 512 = 5.5 units per
        // pixel, and level -1 says that it matches none. Once the base layer brings its levels,
        // 5.5 snaps to 4, which is level 3.
        QCOMPARE(early.resolution(), 5.5);
        QCOMPARE(early.level(), -1);
        QTRY_VERIFY(early.isLoaded());
        QCOMPARE(early.resolution(), 4.0);
        QCOMPARE(early.level(), 3);
    }

    void levelsInAndOut()
    {
        MapWindow w;
        QVERIFY(w.waitLoaded());
        w.map->setExtent(Extent(0, 0, 4096, 2048));
        // Changing the level must keep this centre; only the resolution may differ afterwards.
        const MapPoint center = w.map->extent().center();
        QCOMPARE(w.map->level(), 2);
        w.map->setLevel(3);
        QCOMPARE(w.map->resolution(), 4.0);
        QCOMPARE(w.map->extent().center(), center);
        w.map->zoomIn();
        QCOMPARE(w.map->level(), 4);
        w.map->zoomOut();
        w.map->zoomOut();
        QCOMPARE(w.map->level(), 2);
        // A level out of range is clamped to the last one, 5, rather than refused. Zooming in from
        // there, or out from level 0, leaves the level as it is.
        w.map->setLevel(99);
        QCOMPARE(w.map->level(), 5);
        w.map->zoomIn();
        QCOMPARE(w.map->level(), 5);
        w.map->setLevel(0);
        w.map->zoomOut();
        QCOMPARE(w.map->level(), 0);

        w.map->setLevel(4);
        w.map->centerAt(MapPoint(7000, 3000));
        QCOMPARE(w.map->level(), 4);
        // Level 4 has 2 units per pixel, so the view spans 1024 × 512 units: 7000 ± 512 and 3000 ±
        // 256.
        QCOMPARE(w.map->extent(), Extent(6488, 2744, 7512, 3256, SpatialReference(2264)));
    }

    void tapGivesTheMapPoint_data()
    {
        QTest::addColumn<Extent>("extent");
        QTest::addColumn<QPoint>("tap");
        QTest::addColumn<MapPoint>("expected");
        // Both extents match a level exactly, so the map shows them unchanged and the expected
        // points can be worked out by hand.
        const Extent wide(0, 0, 4096, 2048);        // 8 units per pixel
        const Extent close(4744, 4872, 5256, 5128); // 1 unit per pixel
        // Pixels count down from the top while map y grows upwards: 1 pixel down from 2048 at 8
        // units per pixel is 2040. In the third row, 250 pixels down gives 2048 - 2000 = 48.
        QTest::newRow("top left") << wide << QPoint(1, 1) << MapPoint(8, 2040);
        QTest::newRow("middle") << wide << QPoint(256, 128) << MapPoint(2048, 1024);
        QTest::newRow("near bottom right") << wide << QPoint(500, 250) << MapPoint(4000, 48);
        QTest::newRow("zoomed in") << close << QPoint(100, 200) << MapPoint(4844, 4928);
    }
    void tapGivesTheMapPoint()
    {
        QFETCH(Extent, extent);
        QFETCH(QPoint, tap);
        QFETCH(MapPoint, expected);
        MapWindow w;
        QVERIFY(w.waitLoaded());
        w.map->setExtent(extent);
        QSignalSpy clicked(w.map, &Map::mapClicked);
        QTest::mouseClick(&w.window, Qt::LeftButton, {}, tap);
        QCOMPARE(clicked.size(), 1);
        const MapPoint point = clicked.first().first().value<MapPoint>();
        QCOMPARE(point.x(), expected.x());
        QCOMPARE(point.y(), expected.y());
        QCOMPARE(point.spatialReference().wkid(), 2264);
    }

    void dragPansWithoutTapping()
    {
        MapWindow w;
        QVERIFY(w.waitLoaded());
        w.map->setExtent(Extent(0, 0, 4096, 2048));
        QSignalSpy clicked(w.map, &Map::mapClicked);
        const MapPoint before = w.map->extent().center();
        QTest::mousePress(&w.window, Qt::LeftButton, {}, QPoint(100, 100));
        // The pointer moves in small steps, as a real one would, and ends at (150, 120), the same
        // place as the release. The pan must come to the whole 50 and 20 pixels, including what
        // was moved before the drag was recognised.
        for (int i = 1; i <= 5; ++i)
            QTest::mouseMove(&w.window, QPoint(100 + 10 * i, 100 + 4 * i));
        QTest::mouseRelease(&w.window, Qt::LeftButton, {}, QPoint(150, 120));
        QCOMPARE(clicked.size(), 0);
        // The map follows the pointer: 50 px right and 20 px down at 8 units per pixel.
        const MapPoint after = w.map->extent().center();
        // Content that follows the pointer to the right moves the centre to the left, so x falls
        // by 400. Screen y points down and map y up, so dragging down raises the centre's y by
        // 160.
        QCOMPARE(after.x(), before.x() - 50 * 8);
        QCOMPARE(after.y(), before.y() + 20 * 8);
        QCOMPARE(w.map->level(), 2);
    }

    // A finger follows the same rule as the mouse: a tap until it has moved the drag distance.
    void touchTapsOrPans_data()
    {
        QTest::addColumn<QList<QPoint>>("path");
        QTest::addColumn<bool>("tapped");
        // The distance comes from the platform, so the row below uses half of it instead of a
        // fixed number of pixels. The drag row's 50 pixels must stay above it for that row to mean
        // anything.
        const int start = QGuiApplication::styleHints()->startDragDistance();
        QTest::newRow("still") << QList<QPoint>{{100, 100}} << true;
        QTest::newRow("under the drag distance")
            << QList<QPoint>{{100, 100}, {100 + start / 2, 100}} << true;
        QTest::newRow("drag") << QList<QPoint>{{100, 100}, {120, 108}, {150, 120}} << false;
    }
    void touchTapsOrPans()
    {
        QFETCH(QList<QPoint>, path);
        QFETCH(bool, tapped);
        MapWindow w;
        QVERIFY(w.waitLoaded());
        w.map->setExtent(Extent(0, 0, 4096, 2048));
        QSignalSpy clicked(w.map, &Map::mapClicked);
        const MapPoint before = w.map->extent().center();
        QPointingDevice *touch = QTest::createTouchDevice();
        QTest::touchEvent(&w.window, touch).press(0, path.first());
        // The first point is the press, so moving starts at the second; the "still" row has just
        // one point and goes straight to the release.
        for (qsizetype i = 1; i < path.size(); ++i)
            QTest::touchEvent(&w.window, touch).move(0, path[i]);
        QTest::touchEvent(&w.window, touch).release(0, path.last());
        QCOMPARE(clicked.size(), tapped ? 1 : 0);
        const MapPoint after = w.map->extent().center();
        if (tapped) {
            QCOMPARE(after, before);
            // The finger may have wandered a little. The tap counts where it was lifted, not where
            // it was put down, and since the map has not moved, toMapPoint() still gives the right
            // answer.
            QCOMPARE(clicked.first().first().value<MapPoint>(),
                     w.map->toMapPoint(QPointF(path.last())));
        } else {
            // 50 px right and 20 px down at 8 units per pixel.
            QCOMPARE(after.x(), before.x() - 50 * 8);
            QCOMPARE(after.y(), before.y() + 20 * 8);
        }
    }

    void wheelZoomsByLevelsAroundThePointer()
    {
        MapWindow w;
        QVERIFY(w.waitLoaded());
        w.map->setExtent(Extent(0, 0, 4096, 2048));
        const QPointF pointer(100, 60);
        // The pointer is off centre on purpose: zooming around the middle of the view would pass
        // the level checks but move this point.
        const MapPoint under = w.map->toMapPoint(pointer);
        sendWheel(&w.window, pointer, 120);
        QCOMPARE(w.map->level(), 3);
        QCOMPARE(w.map->toMapPoint(pointer), under);
        // Two notches in one event must go two levels, from 3 to 1, and not one level per event.
        sendWheel(&w.window, pointer, -240);
        QCOMPARE(w.map->level(), 1);
        QCOMPARE(w.map->toMapPoint(pointer), under);
    }

    void pinchEndsOnALevel()
    {
        MapWindow w;
        QVERIFY(w.waitLoaded());
        w.map->setExtent(Extent(0, 0, 4096, 2048));
        QPointingDevice *touch = QTest::createTouchDevice();
        const MapPoint middle = w.map->toMapPoint(QPointF(256, 128));
        // The fingers start 100 pixels apart around the middle of the view. Seven steps of 10
        // pixels each way make it 240, which gives the factor 2.4.
        QTest::touchEvent(&w.window, touch).press(0, QPoint(206, 128)).press(1, QPoint(306, 128));
        // Fingers apart to 2.4 times their distance: between one and two levels in.
        for (int i = 1; i <= 7; ++i)
            QTest::touchEvent(&w.window, touch)
                .move(0, QPoint(206 - 10 * i, 128))
                .move(1, QPoint(306 + 10 * i, 128));
        // While the fingers are down the resolution follows them freely and may lie between
        // levels. It is snapped only when they are lifted.
        QVERIFY(w.map->resolution() < 8.0 && w.map->resolution() > 2.0);
        QTest::touchEvent(&w.window, touch)
            .release(0, QPoint(136, 128))
            .release(1, QPoint(376, 128));
        QCOMPARE(w.map->resolution(), 4.0); // 8 / 2.4 = 3.3 lies nearest to level 3
        const MapPoint after = w.map->toMapPoint(QPointF(256, 128));
        // Less than one map unit of drift is allowed, a quarter of a pixel at 4 units per pixel,
        // as both the pinch and the snapping go through fractional resolutions.
        QVERIFY(std::abs(after.x() - middle.x()) < 1 && std::abs(after.y() - middle.y()) < 1);
    }

    void drawsTilesByTheTilingScheme()
    {
        MapWindow w;
        QVERIFY(w.waitLoaded());
        w.map->setExtent(Extent(1000, 3000, 5096, 5048)); // level 2, tiles cut by the view edges
        QVERIFY(w.waitIdle());
        const QImage image = w.grab();
        for (const QPoint p : {QPoint(5, 5), QPoint(250, 120), QPoint(400, 30), QPoint(506, 250)}) {
            QVERIFY_COLOR(image.pixel(p), w.tileColorAt(p));
        }
        // The tiles of this view and no more were fetched.
        const auto tiles = w.services.server().requestsTo("/tile/2/");
        const TileRange range = w.base->tileInfo().tileRange(w.map->extent(), 2);
        QCOMPARE(tiles.size(), range.count());
    }

    // The start-up waits for this signal: it must come once, and only when every base tile of
    // the view is there to be seen.
    void baseTilesDrawnOnceWhenTheViewIsComplete()
    {
        MapWindow w;
        int emitted = 0;
        bool complete = false;
        // Connected before the map has loaded, so an early signal is counted too. The handler
        // looks at the cache at the moment of the signal; checking later would also pass if the
        // signal came too soon.
        QObject::connect(w.map, &Map::baseTilesDrawn, [&] {
            ++emitted;
            const TileInfo info = w.base->tileInfo();
            const TileRange range = info.tileRange(w.map->extent(), w.map->level());
            const int level = info.lods[range.lodIndex].level;
            // Starting from a range that is not empty matters: with no tiles to look at, the loops
            // below would leave the flag true and prove nothing.
            complete = range.count() > 0;
            for (int row = range.rowMin; row <= range.rowMax; ++row) {
                for (int col = range.colMin; col <= range.colMax; ++col)
                    complete = complete && !w.base->cachedTile({level, row, col}).isNull();
            }
        });
        w.map->setExtent(Extent(1000, 3000, 5096, 5048));
        QVERIFY(w.waitLoaded());
        QTRY_COMPARE(emitted, 1);
        QVERIFY(complete);
        w.map->centerAt(MapPoint(9000, 4000));
        QVERIFY(w.waitIdle());
        // Drawing one more frame, with the new view's tiles in place, gives the signal a last
        // chance to come a second time.
        w.grab();
        QCOMPARE(emitted, 1);
    }

    void layerOpacityAndVisibility()
    {
        MapWindow w;
        QVERIFY(w.waitLoaded());
        w.map->setExtent(Extent(0, 0, 4096, 2048));
        QVERIFY(w.waitIdle());
        const QPoint p(200, 100);
        const QRgb tile = w.tileColorAt(p);
        w.base->setOpacity(0.5);
        QImage image = w.grab();
        // At half opacity the tile mixes evenly with the white behind the map, so each channel is
        // the mean of its own value and 255. A tile channel of 55 gives 155.
        const QRgb blended =
            qRgb((qRed(tile) + 255) / 2, (qGreen(tile) + 255) / 2, (qBlue(tile) + 255) / 2);
        QVERIFY_COLOR(image.pixel(p), blended);
        // The pixel is checked as well as the property, since a NaN that got through to the
        // drawing would not show in opacity().
        w.base->setOpacity(qQNaN()); // ignored
        QCOMPARE(w.base->opacity(), 0.5);
        QVERIFY_COLOR(w.grab().pixel(p), blended);
        w.base->setVisible(false);
        image = w.grab();
        QVERIFY_COLOR(image.pixel(p), qRgb(255, 255, 255));
    }

    void exportsAreAskedWhenTheViewSettlesAndDrawnAtTheirExtent()
    {
        MapWindow w;
        QVERIFY(w.waitLoaded());
        w.map->setExtent(Extent(0, 0, 4096, 2048));
        auto *overlay =
            new DynamicMapServiceLayer(w.services.url("/Overlay/MapServer"), &w.network);
        w.layers.append(overlay);
        QTRY_COMPARE(w.services.exportCount(), 1);
        QVERIFY(w.waitIdle());
        const auto sent = w.services.server().requestsTo("/export").first();
        QCOMPARE(sent.value("bbox"), w.map->extent().toBboxString());
        QCOMPARE(sent.value("size"), QStringLiteral("512,256"));
        // Until a sub-layer list is set, the parameter is left out altogether, leaving the choice
        // to the service.
        QVERIFY(!sent.query.hasQueryItem("layers"));

        QImage image = w.grab();
        // The fake service gives each export its own colour by number, so a pixel tells which
        // reply is on screen and not just that one is.
        QVERIFY_COLOR(image.pixel(256, 128), FakeMapServices::exportColor(1));
        QVERIFY_COLOR(image.pixel(20, 20), w.tileColorAt(QPointF(20, 20))); // transparent there

        // While the view moves the image moves with it; no request until it rests.
        w.map->setSettleDelay(400);
        QTest::mousePress(&w.window, Qt::LeftButton, {}, QPoint(100, 100));
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(&w.window, QPoint(100 + 10 * i, 100));
        QTest::mouseRelease(&w.window, Qt::LeftButton, {}, QPoint(140, 100));
        image = w.grab();
        QCOMPARE(w.services.exportCount(), 1);
        // The block's left edge was at x = 128 and the drag took it 40 pixels right, to 168. So x
        // = 170 lies just inside the block, and x = 130, which was inside before, shows the tile
        // again.
        QVERIFY_COLOR(image.pixel(128 + 40 + 2, 128), FakeMapServices::exportColor(1));
        QVERIFY_COLOR(image.pixel(128 + 2, 128), w.tileColorAt(QPointF(130, 128)));
        QTRY_COMPARE(w.services.exportCount(), 2);

        // A new sub-layer list redraws at once, without a view change.
        overlay->setVisibleLayers({2});
        QTRY_COMPARE(w.services.exportCount(), 3);
        QCOMPARE(w.services.server().requestsTo("/export").last().value("layers"),
                 QStringLiteral("show:2"));
        // Hidden, it asks nothing as the view moves; shown again, it asks for the new view.
        overlay->setVisible(false);
        w.map->setSettleDelay(10);
        w.map->centerAt(MapPoint(1000, 1000));
        // Ten times the settle delay: had the hidden layer been going to ask, its request would
        // have come by now.
        QTest::qWait(100);
        QCOMPARE(w.services.exportCount(), 3);
        overlay->setVisible(true);
        QTRY_COMPARE(w.services.exportCount(), 4);
        QCOMPARE(w.services.server().requestsTo("/export").last().value("bbox"),
                 w.map->extent().toBboxString());

        // Sub-layers changed while hidden, in a view that has not moved: shown again, it
        // asks for the new sub-layers instead of showing the old image.
        QVERIFY(w.waitIdle());
        overlay->setVisible(false);
        overlay->setVisibleLayers({0, 2});
        overlay->setVisible(true);
        QTRY_COMPARE(w.services.exportCount(), 5);
        QCOMPARE(w.services.server().requestsTo("/export").last().value("layers"),
                 QStringLiteral("show:0,2"));
        QVERIFY(w.waitIdle());
        QVERIFY_COLOR(w.grab().pixel(256, 128), FakeMapServices::exportColor(5));
    }

    void repliesForAnOlderViewAreDropped()
    {
        MapWindow w;
        QVERIFY(w.waitLoaded());
        w.map->setExtent(Extent(0, 0, 4096, 2048));
        // Keyed by the export's number, with the delay in milliseconds: only the first reply is
        // late.
        w.services.exportDelays = {{1, 500}};
        auto *overlay =
            new DynamicMapServiceLayer(w.services.url("/Overlay/MapServer"), &w.network);
        w.layers.append(overlay);
        QTRY_COMPARE(w.services.exportCount(), 1);
        // The view moves while the first image is on its way; the settled view asks anew.
        w.map->setSettleDelay(900);
        w.map->centerAt(MapPoint(2500, 1024));
        QTest::qWait(700); // the first reply has come and gone
        QVERIFY_COLOR(w.grab().pixel(256, 128), w.tileColorAt(QPointF(256, 128)));
        QTRY_COMPARE(w.services.exportCount(), 2);
        QVERIFY(w.waitIdle());
        QVERIFY_COLOR(w.grab().pixel(256, 128), FakeMapServices::exportColor(2));

        // A newer request replaces one under way, whose late reply changes nothing.
        w.map->setSettleDelay(10);
        w.services.exportDelays = {{3, 600}};
        w.map->centerAt(MapPoint(2600, 1024));
        // Waiting until the third request has really reached the service makes sure that there is
        // one under way to replace. The fourth is answered at once.
        QTRY_COMPARE(w.services.exportCount(), 3);
        w.map->centerAt(MapPoint(2048, 1024));
        QTRY_COMPARE(w.services.exportCount(), 4);
        QVERIFY(w.waitIdle());
        // Outlasts the 600 ms of the third reply, so that a late image would already have covered
        // the fourth if it were still accepted.
        QTest::qWait(700);
        QVERIFY_COLOR(w.grab().pixel(256, 128), FakeMapServices::exportColor(4));
    }

    void layerGoneWhileItsImageIsOnItsWay()
    {
        MapWindow w;
        QVERIFY(w.waitLoaded());
        w.map->setExtent(Extent(0, 0, 4096, 2048));
        w.services.exportDelays = {{1, 300}};
        auto *overlay =
            new DynamicMapServiceLayer(w.services.url("/Overlay/MapServer"), &w.network);
        w.layers.append(overlay);
        QTRY_COMPARE(w.services.exportCount(), 1);
        // Deleted while still in the list and with its request open. The map has to drop both:
        // waitIdle() must still succeed, and the reply due after 300 ms must find nothing to draw
        // into, which the 400 ms wait gives it time to try.
        delete overlay;
        QVERIFY(w.waitIdle());
        QTest::qWait(400);
        QVERIFY_COLOR(w.grab().pixel(256, 128), w.tileColorAt(QPointF(256, 128)));
        // A new layer, perhaps at the same address, starts without the old one's image.
        auto *again = new DynamicMapServiceLayer(w.services.url("/Overlay/MapServer"), &w.network);
        w.layers.append(again);
        QTRY_COMPARE(w.services.exportCount(), 2);
        QVERIFY(w.waitIdle());
        QVERIFY_COLOR(w.grab().pixel(256, 128), FakeMapServices::exportColor(2));
    }

    void nearestCachedLevelStandsInWhileTilesLoad()
    {
        MapWindow w;
        QVERIFY(w.waitLoaded());
        w.map->setExtent(Extent(0, 4096, 4096, 6144)); // level 2
        QVERIFY(w.waitIdle());
        const QPoint p(300, 100);
        const QRgb coarse = w.tileColorAt(p);
        w.services.tileDelayMs = 1000;
        w.map->setLevel(3);
        const QRgb fine = w.tileColorAt(p);
        QVERIFY(coarse != fine);
        QVERIFY_COLOR(w.grab().pixel(p), coarse);
        QVERIFY(w.waitIdle());
        QVERIFY_COLOR(w.grab().pixel(p), fine);
    }

    void tilesLeftBehindAreCancelled()
    {
        MapWindow w;
        QVERIFY(w.waitLoaded());
        w.map->setExtent(Extent(0, 4096, 4096, 6144));
        QVERIFY(w.waitIdle());
        w.services.tileDelayMs = 600;
        w.map->setLevel(5);
        const int asked = w.base->requestsInFlight();
        QVERIFY(asked > 0);
        // Waits until the service has received all the requests and is holding them back for 600
        // ms. Leaving the level earlier could drop requests that had not been sent yet, and the
        // aborted count would fall short.
        QTRY_COMPARE(w.services.server().requestsTo("/tile/5/").size(), asked);
        w.map->setLevel(2); // cached: nothing to fetch any more
        // Checked without waiting: the requests are given up as part of the level change. The
        // service notices the closed connections a little later, hence the QTRY below.
        QCOMPARE(w.base->requestsInFlight(), 0);
        QTRY_COMPARE(w.services.server().abortedCount(), asked);
        QVERIFY(!w.map->isUpdating() || w.waitIdle());
    }

    void graphicsOnTop()
    {
        MapWindow w;
        QVERIFY(w.waitLoaded());
        w.map->setExtent(Extent(0, 0, 4096, 2048));
        auto *overlay =
            new DynamicMapServiceLayer(w.services.url("/Overlay/MapServer"), &w.network);
        auto *parcels = new GraphicsLayer;
        w.layers.insert(1, parcels); // below the export layer in the list, drawn above it
        w.layers.append(overlay);
        // A parcel outline across the middle of the export's block, and a marker.
        parcels->add(std::make_shared<Graphic>(
            Polygon({{{1024, 512}, {3072, 512}, {3072, 1536}, {1024, 1536}, {1024, 512}}}),
            QVariantMap{}, outline(QColor(0xFF0000), 3)));
        QImage marker(16, 16, QImage::Format_ARGB32);
        marker.fill(QColor(0x195CFF));
        // Starts with an empty geometry, like a position not yet known. It must draw nothing now
        // and appear as soon as it is given a point further down.
        auto gps = std::make_shared<Graphic>(Geometry(), QVariantMap{},
                                             std::make_shared<PictureMarkerSymbol>(marker));
        parcels->add(gps);
        // Shapes that cannot be drawn are left out: no rings, a coordinate that is not a
        // number, and points too far away for pixel coordinates.
        const auto red = outline(QColor(0xFF0000), 3);
        parcels->add(std::make_shared<Graphic>(Polygon(), QVariantMap{}, red));
        parcels->add(std::make_shared<Graphic>(
            Polygon({{{qQNaN(), 0}, {100, 100}, {0, 100}, {qQNaN(), 0}}}), QVariantMap{}, red));
        // At 8 units per pixel even 1e13 comes to 1.25e12 pixels, beyond a 32-bit integer, and
        // 1e300 is far beyond that.
        parcels->add(std::make_shared<Graphic>(MapPoint(1e300, -1e300), QVariantMap{}, red));
        parcels->add(std::make_shared<Graphic>(
            Polygon({{{1e13, 1e13}, {2e13, 1e13}, {2e13, 2e13}, {1e13, 1e13}}}), QVariantMap{},
            red));
        QVERIFY(w.waitIdle());
        // waitIdle() alone might return before the settled view has asked for its export, so the
        // request is awaited first and then its reply.
        QTRY_COMPARE(w.services.exportCount(), 1);
        QVERIFY(w.waitIdle());
        QImage image = w.grab();
        // Outline edges at x = 128 and y = 64 in item pixels; the inside is not filled.
        QVERIFY_COLOR(image.pixel(128, 100), qRgb(255, 0, 0));
        QVERIFY_COLOR(image.pixel(200, 64), qRgb(255, 0, 0));
        QVERIFY_COLOR(image.pixel(200, 100), FakeMapServices::exportColor(1));
        QVERIFY_COLOR(image.pixel(100, 100), w.tileColorAt(QPointF(100, 100)));
        QVERIFY_COLOR(image.pixel(2, 2), w.tileColorAt(QPointF(2, 2)));

        // (400, 1600) is pixel 400 / 8 = 50 across and (2048 - 1600) / 8 = 56 down. Changing the
        // geometry of a graphic already in the layer must redraw it without adding it again.
        gps->setGeometry(MapPoint(400, 1600));
        image = w.grab();
        QVERIFY_COLOR(image.pixel(50, 56), qRgb(0x19, 0x5C, 0xFF));
        parcels->setOpacity(0);
        QVERIFY_COLOR(w.grab().pixel(50, 56), w.tileColorAt(QPointF(50, 56)));
    }

    // A map magnified by the items above it (the app's density scale) asks for export images
    // at device pixels and paints its graphics there: nothing is magnified after drawing.
    void drawsAtDevicePixels()
    {
        MapWindow w(QSize(512, 256));
        // The window doubles while the map item keeps its 512 × 256 and is scaled from the top
        // left. Item pixel (x, y) therefore lands on window pixel (2x, 2y).
        w.window.resize(1024, 512);
        w.map->setTransformOrigin(QQuickItem::TopLeft);
        w.map->setScale(2);
        QVERIFY(w.waitLoaded());
        w.map->setExtent(Extent(0, 0, 4096, 2048));
        QCOMPARE(w.map->pixelRatio(), 2.0);
        auto *parcels = new GraphicsLayer;
        w.layers.append(parcels);
        parcels->add(std::make_shared<Graphic>(
            Polygon({{{1024, 512}, {3072, 512}, {3072, 1536}, {1024, 1536}, {1024, 512}}}),
            QVariantMap{}, outline(QColor(0xFF0000), 1)));
        w.layers.append(
            new DynamicMapServiceLayer(w.services.url("/Overlay/MapServer"), &w.network));
        QTRY_COMPARE(w.services.exportCount(), 1);
        QVERIFY(w.waitIdle());
        const auto sent = w.services.server().requestsTo("/export").first();
        QCOMPARE(sent.value("size"), QStringLiteral("1024,512"));
        // The usual 96 dpi times the pixel ratio of 2. The service then draws lines and text twice
        // as large in an image twice as large, so they keep their size on screen, while the bbox
        // stays the same.
        QCOMPARE(sent.value("dpi"), QStringLiteral("192"));
        QCOMPARE(sent.value("bbox"), w.map->extent().toBboxString());

        // The 1-unit outline at item x = 128 covers window pixels 255 and 256 in full; painted
        // at item pixels and magnified, it would be a pale smear over four.
        const QImage image = w.grab();
        for (int x : {255, 256})
            QVERIFY_COLOR(image.pixel(x, 300), qRgb(255, 0, 0));
        // tileColorAt() takes item pixels, so the window pixel is halved: 253 / 2 = 126.5 and 300
        // / 2 = 150.
        QVERIFY_COLOR(image.pixel(253, 300), w.tileColorAt(QPointF(126.5, 150)));
        // The export image covers the map's whole extent, at its block in the middle.
        QVERIFY_COLOR(image.pixel(512, 256), FakeMapServices::exportColor(1));
    }

    void infoWindowFollowsItsPointAndCloses()
    {
        MapWindow w(QSize(640, 480));
        QVERIFY(w.waitLoaded());
        w.map->setExtent(Extent(0, 0, 5120, 3840)); // 8 units per pixel
        InfoWindow *info = w.map->infoWindow();
        QVERIFY(!info->isShown());
        auto *content = new QQuickItem;
        content->setSize(QSizeF(200, 400));
        info->setContent(content);
        info->setContentMinWidth(300);
        info->setContentMaxHeight(250);
        info->setBackgroundColor(Qt::black);
        info->setBackgroundAlpha(0.7);
        info->setLabelColor(Qt::white);
        info->setLabel("Fire Districts");
        info->show(MapPoint(2560, 1280));
        QVERIFY(w.waitIdle());
        QVERIFY(info->isShown() && info->isVisible());
        // The content's own 200 × 400 is pulled into the limits set above: the width is raised to
        // the minimum of 300, the height cut to the maximum of 250.
        QCOMPARE(content->width(), 300.0);
        QCOMPARE(content->height(), 250.0);
        // Its tip stands at the point, and stays there as the map moves.
        QCOMPARE(info->x() + info->width() / 2, 320.0);
        QCOMPARE(info->y() + info->height(), 320.0);
        w.map->centerAt(MapPoint(2560 + 80, 1920));
        // The centre moved 80 units east, which is 10 pixels, so the point and the window go 10
        // pixels left. The centre's y was 1920 already, so the height stays.
        QCOMPARE(info->x() + info->width() / 2, 310.0);
        QCOMPARE(info->y() + info->height(), 320.0);
        QImage image = w.grab();
        const QRgb behind = w.tileColorAt(QPointF(info->x() + 4, info->y() + info->height() / 2));
        // A black background at 0.7 lets 0.3 of the tile through in each channel. The sample lies
        // 4 pixels from the left edge, beside the content.
        const QRgb dimmed = qRgb(qRound(qRed(behind) * 0.3), qRound(qGreen(behind) * 0.3),
                                 qRound(qBlue(behind) * 0.3));
        QVERIFY_COLOR(image.pixel(int(info->x() + 4), int(info->y() + info->height() / 2)), dimmed);

        // A click on the window does not reach the map; one on its close button closes it.
        QSignalSpy clicked(w.map, &Map::mapClicked);
        QSignalSpy closed(info, &InfoWindow::closed);
        QTest::mouseClick(&w.window, Qt::LeftButton, {},
                          QPoint(int(info->x() + 20), int(info->y() + 100)));
        QCOMPARE(clicked.size(), 0);
        QVERIFY(info->isShown());
        // Mapped to the scene because the click goes to the window, while the button's rectangle
        // is in its own coordinates.
        const QPointF close =
            info->closeButton()->mapToScene(info->closeButton()->boundingRect().center());
        QTest::mouseClick(&w.window, Qt::LeftButton, {}, close.toPoint());
        QCOMPARE(closed.size(), 1);
        QVERIFY(!info->isShown() && !info->isVisible());

        // A close button of the app's own look, which takes clicks itself, closes it too.
        struct Button : QQuickItem
        {
            Button()
            {
                setAcceptedMouseButtons(Qt::LeftButton);
                setSize(QSizeF(24, 24));
            }
            void mousePressEvent(QMouseEvent *e) override { e->accept(); }
            void mouseReleaseEvent(QMouseEvent *e) override { e->accept(); }
        };
        auto *button = new Button;
        info->setCloseButton(button);
        info->show(MapPoint(2560, 1280));
        QTest::mouseClick(&w.window, Qt::LeftButton, {},
                          button->mapToScene(QPointF(12, 12)).toPoint());
        // The count goes on from the first closing, as the spy is the same. QTRY allows the signal
        // to come after the click has been handled.
        QTRY_COMPARE(closed.size(), 2);
    }

    void listDeletedUnderTheMap()
    {
        MapWindow w;
        QVERIFY(w.waitLoaded());
        w.map->setExtent(Extent(0, 0, 4096, 2048));
        // Declared after the window, so the layer is deleted before the network it was given.
        QObject owner; // the layer outlives the list
        auto *list = new LayerList;
        auto *overlay =
            new DynamicMapServiceLayer(w.services.url("/Overlay/MapServer"), &w.network, &owner);
        list->append(overlay);
        w.map->setLayers(list);
        QTRY_COMPARE(w.services.exportCount(), 1);
        delete list;
        // The map must forget the list when it is deleted, or it would keep a pointer to freed
        // memory.
        QCOMPARE(w.map->layers(), nullptr);
        // The map no longer follows the layer.
        overlay->setVisibleLayers({0});
        overlay->setVisible(false);
        overlay->setVisible(true);
        QTest::qWait(300);
        QCOMPARE(w.services.exportCount(), 1);
    }

    // A map screen made after the layers loaded gets them appended to its list one by one.
    void layersLoadedBeforeTheyCameToTheMap()
    {
        MapWindow w(QSize(256, 256));
        QVERIFY(w.waitLoaded());
        LayerList later;
        auto *second = new Map(w.window.contentItem());
        second->setSize(QSizeF(256, 256));
        second->setLayers(&later);
        // The base layer finished loading long ago and will not announce it again, so the map has
        // to look at its state when it is added instead of waiting for a signal. Here it also
        // stays in the window's own list.
        later.append(w.base);
        QTRY_VERIFY(second->isLoaded());
        QVERIFY(second->level() >= 0);
    }

    void severalMapsShowOneList()
    {
        MapWindow w(QSize(256, 256));
        // Room for two maps side by side: the window's own on the left and the second from x =
        // 256.
        w.window.resize(512, 256);
        auto *second = new Map(w.window.contentItem());
        second->setPosition(QPointF(256, 0));
        second->setSize(QSizeF(256, 256));
        second->setLayers(&w.layers);
        QVERIFY(w.waitLoaded());
        QTRY_VERIFY(second->isLoaded());
        w.map->setExtent(Extent(0, 0, 2048, 2048));
        second->setExtent(Extent(4096, 4096, 6144, 6144));
        auto *parcels = new GraphicsLayer;
        parcels->add(std::make_shared<Graphic>(
            Polygon({{{0, 0}, {10240, 0}, {10240, 10240}, {0, 10240}, {0, 0}}}), QVariantMap{},
            std::make_shared<SimpleFillSymbol>(SimpleFillSymbol::Style::Solid, QColor(0, 255, 0),
                                               SimpleFillSymbol::Outline{})));
        w.layers.append(parcels);
        QVERIFY(w.waitIdle());
        // waitIdle() looks after the window's own map; the second loads its tiles on its own and
        // has to be awaited separately.
        QTRY_VERIFY(!second->isUpdating());
        QImage image = w.grab();
        QVERIFY_COLOR(image.pixel(100, 100), qRgb(0, 255, 0));
        // x = 356 is the second map's pixel 100. The polygon covers both extents, so one graphic
        // in the shared list must appear in both maps, though each shows a different place.
        QVERIFY_COLOR(image.pixel(356, 100), qRgb(0, 255, 0));
        parcels->setVisible(false);
        image = w.grab();
        QVERIFY_COLOR(image.pixel(100, 100), w.tileColorAt(QPointF(100, 100)));
        // tileColorAt() answers for the window's own map, so the second map's expected colour is
        // worked out from its own level and map point.
        const TileKey key =
            w.base->tileInfo().tileAt(second->level(), second->toMapPoint(QPointF(100, 100)));
        QVERIFY_COLOR(image.pixel(356, 100),
                      FakeMapServices::tileColor(key.level, key.row, key.col));

        delete w.layers.takeAt(0); // the base layer leaves the list: neither map shows it
        image = w.grab();
        QVERIFY_COLOR(image.pixel(100, 100), qRgb(255, 255, 255));
        QVERIFY_COLOR(image.pixel(356, 100), qRgb(255, 255, 255));
        QVERIFY(!w.map->isLoaded());
        // The layer was deleted above, so the helper must not keep pointing at it.
        w.base = nullptr;
    }
};

// The Q_OBJECT class is defined in a .cpp file, so the code moc generates for it is included after
// the class; without it the test would not link.
QTEST_MAIN(TestMap)
#include "tst_map.moc"
