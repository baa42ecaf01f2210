// What a user waits for at start: from the app object's construction to the first screen that
// can be seen, the splash gone: on tablets the map with its first base tiles drawn, on phones
// the search form. The layer configuration and the map come from the local county services;
// the app's timers run on the real clock.
#include "AppHarness.h"
#include "CountyThread.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QTest>

namespace {

CountyThread &county()
{
    static CountyThread thread(400);
    return thread;
}

void BM_Startup(benchmark::State &state, const char *device)
{
    const Settings settings = Settings::forBase(county().server().baseUrl());
    {
        // Warms the services' tile cache: their first drawing of a tile is not the app's time.
        AppHarness warm(AppHarness::device(QString::fromLatin1(device)), settings);
        warm.start();
        warm.platform.fakeProbes->latest()->report(true);
        QTest::qWait(1500);
    }
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        AppHarness h(AppHarness::device(QString::fromLatin1(device)), settings);
        h.app->start();
        h.platform.fakeProbes->latest()->report(true);
        // The fake scheduler follows the real clock; frames run as the window's would.
        const bool shown = QTest::qWaitFor(
            [&] {
                h.platform.fakeScheduler->runFrame();
                h.platform.fakeScheduler->advance(clock.elapsed() -
                                                  h.platform.fakeScheduler->now());
                return !h.app->splash()->isVisible();
            },
            5000);
        if (!shown)
            state.SkipWithError("the splash did not go");
        const QImage frame = h.window.grabWindow();
        benchmark::DoNotOptimize(frame.constBits());
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
    }
}

} // namespace

BENCHMARK_CAPTURE(BM_Startup, nexus_7, "nexus-7")->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(BM_Startup, ipad_pro, "ipad-pro-12.9")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_Startup, iphone_8, "iphone-8")->Unit(benchmark::kMillisecond)->UseManualTime();
