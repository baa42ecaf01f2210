#pragma once

#include "AppLifecycle.h"
#include "DeviceFacts.h"
#include "Geolocation.h"
#include "NativeWebView.h"
#include "NetworkChanges.h"
#include "OrientationControl.h"
#include "ReachabilityProbe.h"
#include "Scheduler.h"
#include "Settings.h"
#include "SystemBrowser.h"

#include <QObject>
#include <memory>

class QNetworkAccessManager;
class QQuickWindow;

// Everything the app reaches of the device, in one bundle. The parts are children of the
// bundle; the real one is made by createQtPlatform, tests use FakePlatform.
class Platform : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    Settings settings;
    DeviceFacts device;
    QNetworkAccessManager *network = nullptr;
    Geolocation *geolocation = nullptr;
    WebViews *webViews = nullptr;
    SystemBrowser *browser = nullptr;
    ProbeFactory *probes = nullptr;
    NetworkChanges *networkChanges = nullptr;
    AppLifecycle *lifecycle = nullptr;
    OrientationControl *orientation = nullptr;
    Scheduler *scheduler = nullptr;
};

struct QtPlatformOptions
{
    QString nmeaFile;                          // recorded GPS track; empty: the system's source
    QQuickWindow *window = nullptr;            // for "next frame"
    OrientationControl *orientation = nullptr; // the emulated device's, if any
    AppLifecycle *lifecycle = nullptr;         // the emulated device's, if any
};

std::unique_ptr<Platform> createQtPlatform(const Settings &settings, const DeviceFacts &device,
                                           const QtPlatformOptions &options = {});
