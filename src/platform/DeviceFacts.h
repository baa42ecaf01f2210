#pragma once

#include <QList>
#include <QSize>
#include <QString>

// What the app learns about the device it runs on. On the desktop these come from the
// emulated device; every device rule of the app works on them as on the device itself.
struct DeviceFacts
{
    QString name;        // table key, e.g. "ipad-pro-12.9"
    QSize screenPixels;  // the screen's resolution in its natural (portrait) orientation
    qreal dpi = 160;     // the screen's dots per inch as the device reports them
    QString osName;      // e.g. "iPad", "iPhone", "Android"
    QString versionText; // the runtime's version text, e.g. "IOS 16,1,0,0" or "AND 13,0,0,0"
    bool startsLandscape = false;
    bool hasGeolocation = true;
    bool hasWebView = false;

    bool isAndroid() const { return versionText.contains(QLatin1String("AND")); }
    // The stage in pixels in the orientation the device starts in.
    QSize initialStage() const;
};

// The devices the desktop build can emulate.
namespace DeviceTable {
const QList<DeviceFacts> &devices();
// nullptr when the name is unknown.
const DeviceFacts *find(const QString &name);
QString names(); // one line per device, for the usage text
} // namespace DeviceTable
