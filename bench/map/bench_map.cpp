// What a user waits for on the map: a full redraw of a large screen with base tiles, an aerial,
// two export images and a parcel outline; a pan of 100 frames; and the first load of a screen
// of tiles from the local county services.
#include "CountyThread.h"
#include "DynamicMapServiceLayer.h"
#include "GraphicsLayer.h"
#include "LayerList.h"
#include "Map.h"
#include "SimpleFillSymbol.h"
#include "TiledMapServiceLayer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QQuickWindow>
#include <QTest>

namespace {

const QSize screen(2048, 1536);
const SpatialReference statePlane(2264);

// A window with a Map of the county, and the tiles loaded by its layers.
struct Scene
{
    CountyThread countyThread;
    CountyServer &county = countyThread.server();
    QNetworkAccessManager network;
    QQuickWindow window;
    LayerList layers;
    Map *map = nullptr;
    QList<TiledMapServiceLayer *> tiled;
    int tilesLoaded = 0;

    Scene()
    {
        const QString base = county.baseUrl().toString() + "/ArcGIS/rest/services/";
        auto addTiled = [&](const QString &name, double opacity) {
            auto *layer = new TiledMapServiceLayer(QUrl(base + name + "/MapServer"), &network);
            layer->setOpacity(opacity);
            QObject::connect(layer, &TiledMapServiceLayer::tileLoaded, [this] { ++tilesLoaded; });
            tiled.append(layer);
            layers.append(layer);
        };
        addTiled("BaseMap", 1.0);
        addTiled("Orthos2010", 0.5);
        layers.append(new DynamicMapServiceLayer(QUrl(base + "Parcels/MapServer"), &network));
        layers.append(new DynamicMapServiceLayer(QUrl(base + "Labels/MapServer"), &network));

        const County::Parcel &parcel =
            county.county().parcels.at(county.county().parcels.size() / 2);
        auto *highlight = new GraphicsLayer;
        highlight->add(std::make_shared<Graphic>(
            Polygon({QList<QPointF>(parcel.ring.begin(), parcel.ring.end())}, statePlane),
            QVariantMap{},
            std::make_shared<SimpleFillSymbol>(
                SimpleFillSymbol::Style::Null, Qt::transparent,
                SimpleFillSymbol::Outline{Qt::SolidLine, QColor(0xFF0000), 1, 3})));
        layers.append(highlight);

        window.resize(screen);
        map = new Map(window.contentItem());
        map->setSize(screen);
        map->setLayers(&layers);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window) ||
            !QTest::qWaitFor([this] { return map->isLoaded(); }, 10000))
            qFatal("the map did not load");
        map->setExtent(Polygon({QList<QPointF>(parcel.ring.begin(), parcel.ring.end())}).extent());
        map->setLevel(map->level() - 3);
        waitIdle();
    }

    void waitIdle()
    {
        if (!QTest::qWaitFor([this] { return !map->isUpdating(); }, 30000))
            qFatal("the map did not finish drawing");
    }
};

std::unique_ptr<Scene> theScene;

Scene &scene()
{
    if (!theScene) {
        theScene = std::make_unique<Scene>();
        // The scene's window and server must go before the application does.
        qAddPostRoutine([] { theScene.reset(); });
    }
    return *theScene;
}

void BM_FullRedraw(benchmark::State &state)
{
    Scene &s = scene();
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        // A full redraw: every node rebuilt, as after the map's content changed.
        s.map->update();
        const QImage frame = s.window.grabWindow();
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.counters["ms_per_frame"] = timer.nsecsElapsed() / 1e6 / double(state.iterations());
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMillisecond)->UseRealTime();

// 100 frames, each moved 12 by 8 pixels, the tiles coming in at the edge as they appear.
void BM_Pan100Frames(benchmark::State &state)
{
    Scene &s = scene();
    const int before = s.tilesLoaded;
    qint64 frames = 0;
    double sign = 1;
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            const MapPoint c = s.map->extent().center();
            const double res = s.map->resolution();
            s.map->centerAt(MapPoint(c.x() + sign * 12 * res, c.y() - sign * 8 * res, statePlane));
            QCoreApplication::processEvents();
            const QImage frame = s.window.grabWindow();
            benchmark::DoNotOptimize(frame.constBits());
            ++frames;
        }
        sign = -sign; // back and forth, so that runs stay over the county
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    state.counters["ms_per_frame"] = seconds * 1000 / double(frames);
    state.counters["tiles_per_s"] = (s.tilesLoaded - before) / seconds;
    s.waitIdle();
}
BENCHMARK(BM_Pan100Frames)->Unit(benchmark::kMillisecond)->UseRealTime();

// A screen of tiles not seen before, from request to drawn.
void BM_LoadNewScreen(benchmark::State &state)
{
    Scene &s = scene();
    int tiles = 0;
    double seconds = 0;
    double step = 1;
    for (auto _ : state) {
        const int before = s.tilesLoaded;
        QElapsedTimer timer;
        timer.start();
        const MapPoint c = s.map->extent().center();
        s.map->centerAt(MapPoint(c.x() + step * s.map->extent().width(), c.y(), statePlane));
        s.waitIdle();
        const QImage frame = s.window.grabWindow();
        benchmark::DoNotOptimize(frame.constBits());
        seconds += timer.nsecsElapsed() / 1e9;
        tiles += s.tilesLoaded - before;
        step = -step;
    }
    state.counters["tiles_per_s"] = seconds > 0 ? tiles / seconds : 0;
}
BENCHMARK(BM_LoadNewScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
