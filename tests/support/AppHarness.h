#pragma once

#include "DeviceWindow.h"
#include "FakePlatform.h"
#include "TalvoMobile.h"

#include <QQmlEngine>
#include <QQuickWindow>
#include <memory>

// The whole app on an emulated device, offscreen, with fake platform services and a fresh
// Model: what a screen or start-up test drives.
class AppHarness
{
public:
    explicit AppHarness(const DeviceFacts &device, const Settings &settings = Settings::defaults());
    ~AppHarness();

    // Creates the children and runs init, then lets the drop-down opened at start close and
    // the splash go.
    void start();
    void rotate();
    // With TALVO_SNAPSHOT_DIR set, saves the window as DIR/name.png; returns the file or "".
    QString snapshot(const QString &name);

    static DeviceFacts device(const QString &name);

    FakePlatform platform;
    DeviceWindow window; // the emulated device: Ctrl+R, Escape, Ctrl+B and Home work on it
    QQmlEngine engine;
    std::unique_ptr<TalvoMobile> app;
};
