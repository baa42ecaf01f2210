// What a user waits for on the tax page: from the tap on the tax action to the first frame
// that shows the page, and the memory the web view adds to the app (its own process and the
// browser engine's helper processes). Against the county services in-process, on a tablet.
#include "AppHarness.h"
#include "CountyServer.h"
#include "Model.h"
#include "ProcFiles.h"
#include "PropertyInfoView.h"
#include "QtWebViews.h"
#include "Rendering.h"
#include "ViewNavigator.h"
#include "WebView.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTest>
#include <benchmark/benchmark.h>

#include <unistd.h>

namespace {

constexpr int kPageMs = 30000;

// This process and every process it started, as pids.
QList<qint64> processTree()
{
    QHash<qint64, qint64> parent;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (ok)
            parent.insert(pid, procKb(pid, "status", "PPid:"));
    }
    QList<qint64> tree{qint64(getpid())};
    for (int i = 0; i < tree.size(); ++i) {
        for (auto it = parent.cbegin(); it != parent.cend(); ++it) {
            if (it.value() == tree.at(i))
                tree << it.key();
        }
    }
    return tree;
}

// Proportional set size of the whole tree: shared pages are counted once between them.
double treePssMb()
{
    qint64 kb = 0;
    for (qint64 pid : processTree())
        kb += procKb(pid, "smaps_rollup", "Pss:");
    return kb / 1024.0;
}

struct TaxFixture
{
    TaxFixture()
        : county(CountyServer::Options{.parcels = 400}),
          harness(AppHarness::device(QStringLiteral("nexus-7")),
                  (county.listen(), Settings::forBase(county.baseUrl())))
    {
        harness.platform.webViews = QtWebViews::create(&harness.window, &harness.platform);
        harness.start();
        Model::getInstance()->setReid(county.county().accounts.first().reid);
        info = harness.app->leftNav()->pushView<PropertyInfoView>();
    }

    // The page's first frame: dark pixels (its heading) in the web view's area.
    bool pageDrawn()
    {
        auto *web = qobject_cast<WebView *>(Model::getInstance()->rightNav()->activeView());
        if (!web || !web->stageWebView())
            return false;
        const QRect r = web->webViewRect();
        const QImage frame = harness.window.grabWindow();
        for (int y = r.top() + 20; y < qMin(r.top() + 80, frame.height()); y += 2) {
            for (int x = r.left() + 5; x < qMin(r.left() + 300, frame.width()); x += 2) {
                if (qGray(frame.pixel(x, y)) < 60)
                    return true;
            }
        }
        return false;
    }
    // Milliseconds from the tap to the first frame of the page; -1 when it did not come.
    double openTaxPage()
    {
        QElapsedTimer timer;
        timer.start();
        info->taxButton_clickHandler();
        while (!pageDrawn()) {
            if (timer.elapsed() > kPageMs)
                return -1;
            QTest::qWait(2);
        }
        return timer.nsecsElapsed() / 1e6;
    }
    void leave()
    {
        if (auto *web = qobject_cast<WebView *>(Model::getInstance()->rightNav()->activeView()))
            web->returnButton_clickHandler();
        QTest::qWait(50);
    }

    CountyServer county;
    AppHarness harness;
    PropertyInfoView *info = nullptr;
};

TaxFixture *fixture()
{
    static TaxFixture *f = new TaxFixture; // lives until the process ends, with Chromium
    return f;
}

// Before any page: the app alone; then with the tax page shown (the engine started).
void BM_WebViewMemory(benchmark::State &state)
{
    for (auto _ : state) {
        TaxFixture *f = fixture();
        QTest::qWait(200);
        const double pssBefore = treePssMb();
        const double rssBefore = residentMiB();
        const double coldMs = f->openTaxPage();
        if (coldMs < 0) {
            state.SkipWithError("the tax page did not show");
            return;
        }
        QTest::qWait(500);                              // the page settled
        state.counters["first_paint_cold_ms"] = coldMs; // the engine starts with it
        state.counters["pss_app_MB"] = pssBefore;
        state.counters["pss_with_page_MB"] = treePssMb();
        state.counters["pss_added_MB"] = treePssMb() - pssBefore;
        state.counters["rss_own_added_MB"] = residentMiB() - rssBefore;
        state.counters["processes"] = double(processTree().size());
        f->leave();
    }
}
BENCHMARK(BM_WebViewMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// Each repetition opens the page anew (a new screen and view), the engine already running.
void BM_TaxPageFirstPaint(benchmark::State &state)
{
    TaxFixture *f = fixture();
    for (auto _ : state) {
        const double ms = f->openTaxPage();
        if (ms < 0) {
            state.SkipWithError("the tax page did not show");
            return;
        }
        state.SetIterationTime(ms / 1000);
        state.PauseTiming();
        f->leave();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TaxPageFirstPaint)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(9)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Rendering::setUp(); // as the app starts
    QtWebViews::initialize();
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
