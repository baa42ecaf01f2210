// Resident memory of the app as a user runs it: the program that main() builds (the renderer it
// chooses, real platform, web views initialised, the emulated device's window) against the local
// county services in a process of their own, measured after start-up and after browsing the
// map (pans and zooms).
// Each device runs in a fresh process.
//
//   bench_resident [--seconds S] [device...]   (defaults: 60 s; nexus-7 iphone-8 ipad-pro-12.9)
//
// With TALVO_MAPPINGS set it lists the mappings that hold the most (libraries, heap).
// Started with Google Benchmark's flags (as CI starts every benchmark) it browses for 3 s.
#include "DeviceFacts.h"
#include "DeviceWindow.h"
#include "LayerList.h"
#include "Map.h"
#include "MapView.h"
#include "Memory.h"
#include "Model.h"
#include "Platform.h"
#include "ProcFiles.h"
#include "QtWebViews.h"
#include "Rendering.h"
#include "TalvoMobile.h"
#include "ViewNavigator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QMap>
#include <QProcess>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>

#include <cstdio>
#include <functional>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// Where it goes: the mappings with the most resident memory (files by name, the heap, anonymous
// memory summed).
void reportMappings()
{
    QFile f(QStringLiteral("/proc/self/smaps"));
    if (!f.open(QIODevice::ReadOnly))
        return;
    QMap<QString, qint64> byName;
    QString name;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() >= 5 && parts[0].contains('-') && !line.endsWith(':')) {
            name = parts.size() >= 6 ? QString::fromLocal8Bit(parts.mid(5).join(' '))
                                     : QStringLiteral("[anonymous]");
        } else if (line.startsWith("Rss:")) {
            byName[name] += parts.value(1).toLongLong();
        }
    }
    QList<QPair<qint64, QString>> sorted;
    for (auto it = byName.cbegin(); it != byName.cend(); ++it)
        sorted.append({it.value(), it.key()});
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    for (const auto &[kib, file] : sorted.mid(0, 12))
        std::printf("    %7.1f MB %s\n", kib / 1024.0, qPrintable(file));
}

void report(const QString &device, const char *when)
{
    const qint64 rss = procKb(getpid(), "status", "VmRSS:");
    std::printf("%s %s: %.1f MB resident (anon %.1f, files %.1f), Pss %.1f MB", qPrintable(device),
                when, rss / 1024.0, procKb(getpid(), "status", "RssAnon:") / 1024.0,
                procKb(getpid(), "status", "RssFile:") / 1024.0,
                procKb(getpid(), "smaps_rollup", "Pss:") / 1024.0);
#ifdef __GLIBC__
    const struct mallinfo2 heap = mallinfo2();
    std::printf("; heap %.1f MB in use, %.1f MB free in the allocator",
                double(heap.uordblks + heap.hblkhd) / 1048576.0, double(heap.fordblks) / 1048576.0);
#endif
    std::printf("\n");
    if (qEnvironmentVariableIsSet("TALVO_MAPPINGS"))
        reportMappings();
    std::fflush(stdout);
}

void runFor(int ms, const std::function<bool()> &done = {})
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms && !(done && done())) {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

// A minute of looking around: pans of a third of the view in turn around a square, a zoom in
// or out every few steps.
void browse(Map *map, int ms)
{
    QElapsedTimer t;
    t.start();
    const QPointF steps[] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    for (int i = 0; t.elapsed() < ms; ++i) {
        const QPointF centre(map->width() / 2, map->height() / 2);
        const QPointF d = steps[(i / 2) % 4];
        map->centerAt(
            map->toMapPoint(centre + QPointF(d.x() * map->width() / 3, d.y() * map->height() / 3)));
        if (i % 5 == 4)
            (i / 5) % 3 == 2 ? map->zoomOut() : map->zoomIn();
        if (i % 15 == 14) // and back to where it started, so it stays over the county
            map->setLevel(map->level() - 1);
        runFor(600, [map] { return !map->isUpdating(); });
        runFor(100);
    }
}

int runDevice(const QString &name, int browseMs)
{
    const DeviceFacts *device = DeviceTable::find(name);
    if (!device) {
        std::fprintf(stderr, "unknown device %s\n", qPrintable(name));
        return 2;
    }
    QProcess county;
    county.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    county.start(QStringLiteral(TALVO_COUNTY_PROGRAM), {"--port", "0", "--tls-port", "0"});
    QString base;
    while (base.isEmpty() && county.waitForReadyRead(20000)) {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("on (http://127\\.0\\.0\\.1:\\d+)"))
                .match(QString::fromUtf8(county.readAll()));
        if (m.hasMatch())
            base = m.captured(1);
    }
    if (base.isEmpty()) {
        std::fprintf(stderr, "the local county services did not start\n");
        return 1;
    }

    const QList<QSslCertificate> certificates =
        QSslCertificate::fromPath(QStringLiteral(TALVO_TLS_CERT));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificates(certificates);
    QSslConfiguration::setDefaultConfiguration(tls);

    int status = 0;
    {
        DeviceWindow window(*device);
        QtPlatformOptions options;
        options.window = &window;
        options.orientation = window.orientationControl();
        options.lifecycle = window.lifecycle();
        std::unique_ptr<Platform> platform =
            createQtPlatform(Settings::forBase(QUrl(base)), *device, options);
        window.show();
        window.contentItem()->setSize(window.size());
        QQmlEngine engine;
        TalvoMobile talvo(platform.get(), &engine, window.contentItem());
        talvo.start();
        runFor(20000, [&] { return talvo.splash() && !talvo.splash()->isVisible(); });
        runFor(3000); // the first tiles, the street list and the settle of the stacks
        report(name, "after start-up");

        // Phones show the search form first: the map is one button away.
        if (ViewNavigator *vn = talvo.vn())
            vn->pushView(QStringLiteral("MapView"), {{QStringLiteral("from"), "search"}});
        const auto shownMap = [] {
            auto *mapView = qobject_cast<MapView *>(Model::getInstance()->mapView());
            return mapView ? mapView->map() : nullptr;
        };
        runFor(10000, [&] { return shownMap() && shownMap()->isLoaded(); });
        Map *map = shownMap();
        if (!map || !map->isLoaded()) {
            std::fprintf(stderr, "%s: no map to browse\n", qPrintable(name));
            status = 1;
        } else {
            browse(map, browseMs);
            runFor(3000);
            report(name, "after browsing the map");
        }
    }
    county.terminate();
    county.waitForFinished(5000);
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    Memory::tuneAllocator(); // as main() does
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const bool proofRun =
        !args.filter(QRegularExpression(QStringLiteral("^--benchmark_"))).isEmpty();
    int seconds = proofRun ? 3 : 60;
    if (const int at = args.indexOf(QStringLiteral("--seconds")); at >= 0 && at + 1 < args.size()) {
        seconds = args.at(at + 1).toInt();
        args.remove(at, 2);
    }
    const bool one = args.removeAll(QStringLiteral("--one")) > 0;
    args.removeIf([](const QString &a) { return a.startsWith(QLatin1String("--")); });
    const QStringList devices =
        args.isEmpty() ? QStringList{"nexus-7", "iphone-8", "ipad-pro-12.9"} : args;

    if (!one) {
        QCoreApplication core(argc, argv);
        int failed = 0;
        for (const QString &device : devices) {
            const int code =
                QProcess::execute(QString::fromLocal8Bit(argv[0]),
                                  {"--one", "--seconds", QString::number(seconds), device});
            failed += code != 0;
        }
        return failed ? 1 : 0;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Rendering::setUp(); // as main() does
    QtWebViews::initialize(QByteArrayLiteral(TALVO_TLS_KEY_HASH));
    QGuiApplication app(argc, argv);
    Rendering::started();
    return runDevice(devices.first(), seconds * 1000);
}
