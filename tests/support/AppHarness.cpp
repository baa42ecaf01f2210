/*
 * Assembles the app in an emulated window over fake platform services and resets the shared Model
 * on both sides of its life, so that one case doesn't inherit another's data. The window is shown
 * and its content item sized before the app is built inside it. start() must come next: it plays
 * one frame and then the splash time on the fake scheduler, without real waiting.
 */
#include "AppHarness.h"

#include "DeviceFacts.h"
#include "Model.h"
#include "ViewContext.h"

#include <QDir>
#include <QTest>

AppHarness::AppHarness(const DeviceFacts &device, const Settings &settings)
    : platform(device, settings), window(device)
{
    Model::resetInstanceForTesting();
    window.show();
    window.contentItem()->setSize(window.size());
    app = std::make_unique<TalvoMobile>(&platform, &engine, window.contentItem());
    app->context()->setAnimations(false);
}

AppHarness::~AppHarness()
{
    // The app goes before the Model is reset, so it isn't left running on a replaced instance.
    app.reset();
    Model::resetInstanceForTesting();
}

void AppHarness::start()
{
    app->start();
    platform.fakeScheduler->runFrame();
    platform.fakeScheduler->advance(TalvoMobile::kSplashMs);
}

void AppHarness::rotate()
{
    window.rotate();
    window.contentItem()->setSize(window.size());
}

QString AppHarness::snapshot(const QString &name)
{
    const QString dir = qEnvironmentVariable("TALVO_SNAPSHOT_DIR");
    if (dir.isEmpty())
        return {};
    QDir().mkpath(dir);
    // Let pictures load and the scene settle before grabbing it.
    QTest::qWait(50);
    const QString file = QDir(dir).filePath(name + QStringLiteral(".png"));
    if (!window.grabWindow().save(file))
        qWarning("could not write %s", qPrintable(file));
    return file;
}

DeviceFacts AppHarness::device(const QString &name)
{
    const DeviceFacts *d = DeviceTable::find(name);
    Q_ASSERT(d);
    return *d;
}
