// What a user waits for on the map: a full redraw of a large screen with base tiles, an aerial,
// two export images and a parcel outline; a pan of 100 frames; and the first load of a screen
// of tiles from the local county services, drawn there before and not.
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
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>

#include <ctime>
#include <functional>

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
        // A frame is drawn as soon as it is asked for, not after the platform's idle wait
        // (5 ms), which is no drawing time.
        qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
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

// One frame as the window draws it on screen, from the change to the frame shown. A grab
// would add a copy of the whole screen that no frame on screen makes; what it adds is told
// apart (grab_ms).
void drawFrame(Scene &s)
{
    QEventLoop loop;
    QObject::connect(&s.window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
    QTimer::singleShot(5000, &loop, [] { qFatal("the window drew no frame"); });
    loop.exec();
}

double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

void BM_FullRedraw(benchmark::State &state)
{
    Scene &s = scene();
    double shift = 1;
    const double cpuBefore = processCpuMs();
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        // A full redraw: the map moved by a pixel, back and forth, so every image is drawn
        // again at its new place.
        const MapPoint c = s.map->extent().center();
        s.map->centerAt(MapPoint(c.x() + shift * s.map->resolution(), c.y(), statePlane));
        shift = -shift;
        drawFrame(s);
    }
    const double iterations = double(state.iterations());
    state.counters["ms_per_frame"] = timer.nsecsElapsed() / 1e6 / iterations;
    // Every thread of the process: the raster engine may blend on a pool of its own.
    state.counters["process_cpu_ms"] = (processCpuMs() - cpuBefore) / iterations;

    // What a grab of an unchanged window costs: nothing is drawn, the screen is copied.
    constexpr int grabs = 10;
    timer.restart();
    for (int i = 0; i < grabs; ++i) {
        const QImage frame = s.window.grabWindow();
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.counters["grab_ms"] = timer.nsecsElapsed() / 1e6 / grabs;
    s.waitIdle();
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMillisecond)->UseRealTime();

// 100 frames, each moved 12 by 8 pixels, the tiles coming in at the edge as they appear.
void BM_Pan100Frames(benchmark::State &state)
{
    Scene &s = scene();
    const int before = s.tilesLoaded;
    qint64 frames = 0;
    double sign = 1;
    const double cpuBefore = processCpuMs();
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            const MapPoint c = s.map->extent().center();
            const double res = s.map->resolution();
            s.map->centerAt(MapPoint(c.x() + sign * 12 * res, c.y() - sign * 8 * res, statePlane));
            drawFrame(s);
            ++frames;
        }
        sign = -sign; // back and forth, so that runs stay over the county
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    state.counters["ms_per_frame"] = seconds * 1000 / double(frames);
    // The county services' thread included: they draw the tiles asked for.
    state.counters["process_cpu_ms"] = (processCpuMs() - cpuBefore) / double(frames);
    state.counters["tiles_per_s"] = (s.tilesLoaded - before) / seconds;
    s.waitIdle();
}
BENCHMARK(BM_Pan100Frames)->Unit(benchmark::kMillisecond)->UseRealTime();

// Moves the map to `center` and waits until every tile of the new view is in and drawn, then
// until the export images are in too.
struct ScreenLoad
{
    double tilesMs = 0;   // to every tile drawn
    double settledMs = 0; // to the map no longer updating
    int tiles = 0;
};

ScreenLoad loadScreen(Scene &s, const MapPoint &center)
{
    // Woken every millisecond: a coarser wait would be most of what is measured.
    auto waitUntil = [](const std::function<bool()> &done) {
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (done())
                loop.quit();
        });
        poll.start(1);
        QTimer::singleShot(30000, &loop, [] { qFatal("the map did not finish loading"); });
        if (!done())
            loop.exec();
    };
    ScreenLoad load;
    const int before = s.tilesLoaded;
    QElapsedTimer timer;
    timer.start();
    s.map->centerAt(center);
    // The map asks for the tiles that it lacks as it moves.
    waitUntil([&] {
        for (const TiledMapServiceLayer *layer : s.tiled) {
            if (layer->requestsInFlight() > 0)
                return false;
        }
        return true;
    });
    const QImage frame = s.window.grabWindow();
    benchmark::DoNotOptimize(frame.constBits());
    load.tilesMs = timer.nsecsElapsed() / 1e6;
    load.tiles = s.tilesLoaded - before;
    waitUntil([&] { return !s.map->isUpdating(); });
    load.settledMs = timer.nsecsElapsed() / 1e6;
    return load;
}

void reportLoads(benchmark::State &state, const QList<ScreenLoad> &loads)
{
    ScreenLoad sum;
    for (const ScreenLoad &load : loads) {
        sum.tilesMs += load.tilesMs;
        sum.settledMs += load.settledMs;
        sum.tiles += load.tiles;
    }
    const double n = std::max<double>(1, loads.size());
    state.counters["tiles"] = sum.tiles / n;
    state.counters["tiles_ms"] = sum.tilesMs / n;
    state.counters["settled_ms"] = sum.settledMs / n;
    state.counters["tiles_per_s"] = sum.tilesMs > 0 ? sum.tiles / (sum.tilesMs / 1000) : 0;
}

// A screen of tiles that the app has not seen, from request to every tile drawn (the time
// reported; `settled_ms` adds the export images). The local services have drawn them before,
// as a map server's cache has: what is measured is the app's part.
void BM_LoadNewScreen(benchmark::State &state)
{
    Scene &s = scene();
    const MapPoint home = s.map->extent().center();
    const MapPoint next(home.x() + s.map->extent().width(), home.y(), statePlane);
    loadScreen(s, next);
    loadScreen(s, home);
    QList<ScreenLoad> loads;
    bool away = false;
    for (auto _ : state) {
        // Every tile forgotten: back and forth between two views, each is new to the app.
        for (TiledMapServiceLayer *layer : s.tiled) {
            const qint64 limit = layer->cacheLimit();
            layer->setCacheLimit(0);
            layer->setCacheLimit(limit);
        }
        away = !away;
        loads.append(loadScreen(s, away ? next : home));
        state.SetIterationTime(loads.last().tilesMs / 1000);
    }
    reportLoads(state, loads);
}
BENCHMARK(BM_LoadNewScreen)->Unit(benchmark::kMillisecond)->UseManualTime();

// The same, on ground that neither the app nor the local services have seen: their drawing of
// each tile on its first request is in the time.
void BM_LoadNewScreenUndrawn(benchmark::State &state)
{
    Scene &s = scene();
    QList<ScreenLoad> loads;
    for (auto _ : state) {
        const MapPoint c = s.map->extent().center();
        loads.append(loadScreen(s, MapPoint(c.x() + s.map->extent().width(), c.y(), statePlane)));
        state.SetIterationTime(loads.last().tilesMs / 1000);
    }
    reportLoads(state, loads);
}
// A few screens eastwards stay inside the county.
BENCHMARK(BM_LoadNewScreenUndrawn)->Iterations(4)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace
