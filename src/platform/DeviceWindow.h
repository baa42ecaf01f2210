#pragma once

#include "AppLifecycle.h"
#include "DeviceFacts.h"
#include "OrientationControl.h"

#include <QQuickWindow>

// The desktop stand-in for a device: a window the size of the device's stage in pixels.
// Ctrl+R rotates it (unless rotation is locked), Escape is the hardware BACK key on Android
// devices, and Ctrl+B sends the app to the background and brings it back (Home stays the Home
// key of the device's keyboard).
class DeviceWindow : public QQuickWindow
{
    Q_OBJECT
public:
    explicit DeviceWindow(const DeviceFacts &device);

    const DeviceFacts &device() const { return m_device; }
    OrientationControl *orientationControl() const { return m_orientation; }
    AppLifecycle *lifecycle() const { return m_lifecycle; }

    void rotate();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    bool sendBack(QEvent::Type type);

    DeviceFacts m_device;
    OrientationControl *m_orientation;
    AppLifecycle *m_lifecycle;
};
