// What the stack of screens costs: search -> details -> back cycles on an emulated phone and
// tablet against the local county services, with the resident memory after each cycle.
// Each back pushes a new screen, so the stack grows by what a covered screen keeps. Each
// device runs in a process of its own, so that one's freed memory is not the next one's; the
// county services run on a thread of their own and the app's timers on the real clock.
//
//   bench_stacked_screens [cycles] [device...]   (defaults: 200 iphone-8 ipad-pro-12.9)
#include "AppHarness.h"
#include "Callout.h"
#include "CountyScreens.h"
#include "CountyServer.h"
#include "CountyThread.h"
#include "MapView.h"
#include "Memory.h"
#include "Model.h"
#include "ProcFiles.h"
#include "PropertyInfoView.h"
#include "ResultsView.h"
#include "SearchView.h"
#include "ViewNavigator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMap>
#include <QProcess>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSGRendererInterface>
#include <QTextStream>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

// Runs the event loop as the app's would: deferred deletes happen, the fake scheduler's time
// follows the real clock and frames come.
bool waitFor(AppHarness &h, const std::function<bool()> &done, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    FakeScheduler *scheduler = h.platform.fakeScheduler;
    const qint64 base = scheduler->now();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
        scheduler->runFrame();
        scheduler->advance(std::max<qint64>(0, base + t.elapsed() - scheduler->now()));
    }
    return true;
}

// A surname with several accounts, so that each search shows the result list.
QString surnameWithSeveralAccounts(const County::Data &county)
{
    QMap<QString, int> byOwner;
    for (const County::Account &a : county.accounts)
        ++byOwner[a.owner.section(',', 0, 0)];
    for (auto it = byOwner.cbegin(); it != byOwner.cend(); ++it) {
        if (it.value() >= 3 && !it.key().contains('\''))
            return it.key();
    }
    return {};
}

// The search form as a user reaches it: a new one on the phone's stack, the callout on tablets.
SearchView *searchForm(AppHarness &h)
{
    Model *model = Model::getInstance();
    if (ViewNavigator *vn = h.app->vn()) {
        if (!active<SearchView>(vn))
            vn->pushView("SearchView");
    } else if (auto *map = qobject_cast<MapView *>(model->mapView())) {
        map->searchCallout()->open();
    }
    return qobject_cast<SearchView *>(model->searchView());
}

bool cycle(AppHarness &h, const QString &surname)
{
    Model *model = Model::getInstance();
    SearchView *form = searchForm(h);
    if (!form)
        return false;
    form->setOwnerText(surname.toLower());
    form->ownerSearch();
    if (!waitFor(h, [&] { return !model->busyVisible() && active<ResultsView>(accountNav(h)); }))
        return false;
    active<ResultsView>(accountNav(h))->list_changeHandler(0);
    if (!waitFor(h, [&] { return active<PropertyInfoView>(accountNav(h)) != nullptr; }))
        return false;
    active<PropertyInfoView>(accountNav(h))->goBack();
    waitFor(
        h, [] { return false; }, 50);
    h.window.grabWindow(); // the screen now shown is drawn, as a user would see it
    return true;
}

int run(const QString &device, int cycles, CountyServer &county)
{
    const QString surname = surnameWithSeveralAccounts(county.county());
    AppHarness h(AppHarness::device(device), Settings::forBase(county.baseUrl()));
    h.start();
    h.window.grabWindow();
    waitFor(
        h, [] { return false; }, 1000);
    const double start = residentMiB();
    std::printf("%s: %.1f MiB resident after start-up\n", qPrintable(device), start);
    double last = start;
    double first = start; // the first cycle also loads what every later one reuses
    for (int i = 1; i <= cycles; ++i) {
        if (!cycle(h, surname)) {
            std::printf("%s: cycle %d did not complete\n", qPrintable(device), i);
            return 1;
        }
        const double now = residentMiB();
        std::printf("%s cycle %d: %.1f MiB (%+.0f KiB), %d screens on the stack\n",
                    qPrintable(device), i, now, (now - last) * 1024.0,
                    int(accountNav(h)->length()));
        if (i == 1)
            first = now;
        last = now;
    }
    if (cycles > 1)
        std::printf("%s: %+.0f KiB per cycle over cycles 2 to %d\n", qPrintable(device),
                    (last - first) * 1024.0 / (cycles - 1), cycles);
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    Memory::tuneAllocator(); // as the app's main() does
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // CI runs every benchmark with Google Benchmark's flags to prove it works: a short run then.
    const bool proofRun =
        !args.filter(QRegularExpression(QStringLiteral("^--benchmark_"))).isEmpty();
    args.removeIf([](const QString &a) { return a.startsWith(QLatin1String("--")); });
    bool numeric = false;
    int cycles = args.isEmpty() ? 0 : args.first().toInt(&numeric);
    if (numeric)
        args.removeFirst();
    else
        cycles = proofRun ? 2 : 200;
    const QStringList devices = args.isEmpty() ? QStringList{"iphone-8", "ipad-pro-12.9"} : args;

    if (devices.size() > 1) {
        int failed = 0;
        for (const QString &device : devices) {
            QProcess one;
            one.setProcessChannelMode(QProcess::ForwardedChannels);
            one.start(QCoreApplication::applicationFilePath(), {QString::number(cycles), device});
            failed += !one.waitForFinished(-1) || one.exitCode() != 0;
        }
        return failed ? 1 : 0;
    }
    CountyThread county(600);
    if (county.server().baseUrl().port() <= 0) {
        std::fprintf(stderr, "the local county services did not start\n");
        return 1;
    }
    return run(devices.first(), cycles, county.server());
}
