// The program itself: every emulated device starts offscreen without a warning, on X11 without
// a GPU it keeps OpenGL out of the process and WebEngine until a web page opens, and an unknown
// device prints the table and exits with status 2.
#include "DeviceFacts.h"
#include "Rendering.h"

#include <QProcess>
#include <QtTest>

namespace {

// The processes that pid started, and theirs.
QList<qint64> descendants(qint64 pid)
{
    // One pass over /proc maps each parent to its children. An entry without a readable status,
    // such as a process that ended after the listing, is skipped.
    QMultiHash<qint64, qint64> children;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile status(QStringLiteral("/proc/%1/status").arg(entry));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("PPid:"))
                children.insert(line.mid(5).trimmed().toLongLong(), entry.toLongLong());
        }
    }
    QList<qint64> found{pid};
    // The list grows while it is walked, so it is indexed and its size is read again each time. If
    // 10 started 11 and 11 started 12, it becomes 10, 11, 12, and dropping the first leaves 11 and
    // 12.
    for (int i = 0; i < found.size(); ++i)
        found += children.values(found.at(i));
    return found.mid(1);
}

} // namespace

class tst_Launch : public QObject
{
    Q_OBJECT
private slots:
    void everyDeviceStartsCleanly_data();
    void everyDeviceStartsCleanly();
    void leanOnX11WithoutGpu();
    void unknownDevice();
};

void tst_Launch::everyDeviceStartsCleanly_data()
{
    QTest::addColumn<QString>("device");
    // The rows come from the device table itself, so a device added there is launched here without
    // a change to this test.
    for (const DeviceFacts &d : DeviceTable::devices())
        QTest::newRow(qPrintable(d.name)) << d.name;
}

void tst_Launch::everyDeviceStartsCleanly()
{
    QFETCH(QString, device);
    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir runtime; // private, as the runtime directory must be
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    app.setProcessEnvironment(env);
    // The app ends by itself through --quit-after. The wait below is only a limit for one that
    // hangs.
    app.start(TALVO_MOBILE, {"--device", device, "--quit-after", "1500"});
    QVERIFY(app.waitForFinished(30000));
    const QString err = QString::fromLocal8Bit(app.readAllStandardError());
    // Checked before the exit code, which means nothing after a crash.
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.exitCode(), 0);
    QVERIFY2(err.trimmed().isEmpty(), qPrintable(err));
}

void tst_Launch::leanOnX11WithoutGpu()
{
    // Asks the same rule the app uses, on the same machine and environment. With any other answer,
    // OpenGL may rightly be loaded and the checks below would not apply.
    if (Rendering::choose(Rendering::probe()) != Rendering::Renderer::Software)
        QSKIP("a GPU or the environment chooses the renderer here");
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfbRun.isEmpty())
        QSKIP("needs xvfb-run");
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    QTemporaryDir runtime;
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    run.setProcessEnvironment(env);
    // With -a xvfb-run looks for a free display number, and -s passes the screen size on to the X
    // server.
    run.start(xvfbRun, {"-a", "-s", "-screen 0 1400x1400x24", TALVO_MOBILE, "--device", "nexus-7",
                        "--quit-after", "3000"});
    QVERIFY(run.waitForStarted());
    // Every library the app maps while it runs (libraries stay once loaded).
    QSet<QString> libraries;
    const QDeadlineTimer deadline(60000);
    // The wait is also the sampling interval: about every 100 ms the maps are read again and added
    // to the set, so a library loaded late is still seen.
    while (!run.waitForFinished(100)) {
        if (deadline.hasExpired()) {
            run.kill();
            QFAIL("the app did not quit");
        }
        for (qint64 pid : descendants(run.processId())) {
            QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
            // xvfb-run also starts the X server, which may load Mesa for itself. Only processes
            // whose executable is the app are counted, and one that has just ended is skipped.
            if (!QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid))
                     .symLinkTarget()
                     .endsWith(QLatin1String("/talvo-mobile")) ||
                !maps.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray &line : maps.readAll().split('\n')) {
                // The columns before the path hold no slash, so the first one starts the file
                // name. Anonymous mappings have none and add nothing.
                if (const qsizetype at = line.indexOf('/'); at >= 0)
                    libraries.insert(QString::fromLocal8Bit(line.mid(at)));
            }
        }
    }
    const QString err = QString::fromLocal8Bit(run.readAllStandardError());
    // Tested before the exit code, because a missing X server would also make the run fail.
    if (err.contains(QLatin1String("Xvfb failed to start")))
        QSKIP("no X server could start here");
    QCOMPARE(run.exitCode(), 0);
    QVERIFY2(err.trimmed().isEmpty(), qPrintable(err));
    // Gives back the matching path instead of a bool, so a failing check can print which library
    // was loaded.
    const auto mapped = [&](const QString &part) {
        const auto it = std::find_if(libraries.cbegin(), libraries.cend(),
                                     [&](const QString &l) { return l.contains(part); });
        return it == libraries.cend() ? QString() : *it;
    };
    // These two must be found, or an empty set would let all the absence checks below pass. The
    // dot in the second name keeps libraries such as libQt6QuickControls2 from matching.
    QVERIFY(!mapped("libQt6XcbQpa").isEmpty()); // it ran, on X11
    QVERIFY(!mapped("libQt6Quick.").isEmpty());
    // Mesa's drivers (the GL dispatch libraries that Qt links are small and stay).
    for (const char *mesa : {"libGLX_mesa", "libEGL_mesa", "/dri/", "libLLVM", "libgallium"})
        QVERIFY2(mapped(mesa).isEmpty(), qPrintable(mapped(mesa)));
    // No page was opened.
    QVERIFY2(mapped("libQt6WebEngineCore").isEmpty(), qPrintable(mapped("libQt6WebEngineCore")));
}

void tst_Launch::unknownDevice()
{
    QProcess app;
    app.start(TALVO_MOBILE, {"--device", "no-such-phone"});
    QVERIFY(app.waitForFinished(30000));
    QCOMPARE(app.exitCode(), 2);
    const QString err = QString::fromLocal8Bit(app.readAllStandardError());
    // Each name must be on standard error, so a table printed to standard output would fail.
    for (const DeviceFacts &d : DeviceTable::devices())
        QVERIFY2(err.contains(d.name), qPrintable(err));
}

QTEST_MAIN(tst_Launch)
#include "tst_launch.moc"
