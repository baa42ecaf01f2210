// What a user waits for at start: the app object built, its screens created and laid out for
// the device, up to the first frame of the layout.
#include "AppHarness.h"

#include <benchmark/benchmark.h>

static void BM_Startup(benchmark::State &state, const char *device)
{
    for (auto _ : state) {
        AppHarness h(AppHarness::device(QString::fromLatin1(device)));
        h.start();
        QImage frame = h.window.grabWindow();
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK_CAPTURE(BM_Startup, tablet, "galaxy-tab-s8")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Startup, phone, "nexus-5")->Unit(benchmark::kMillisecond);
