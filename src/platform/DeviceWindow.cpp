/*
 * Emulates a device in a desktop window whose size is the orientation. The window owns the
 * orientation and lifecycle objects it hands out as its children. The key handlers turn shortcuts
 * into rotation, a BACK key or a change of lifecycle, and pass the other keys on to QQuickWindow.
 */
#include "DeviceWindow.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace {

class EmulatedOrientation : public OrientationControl
{
public:
    explicit EmulatedOrientation(DeviceWindow *window)
        : OrientationControl(window), m_window(window)
    {}
    void setAutoOrients(bool a) override { m_auto = a; }
    bool autoOrients() const override { return m_auto; }
    void setToDefaultOrientation() override
    {
        // Compares the present shape with the starting one and rotates at most once, whatever the
        // rotation lock says. A 768x1024 window of a device that starts in landscape becomes
        // 1024x768.
        const bool landscape = m_window->width() > m_window->height();
        if (landscape != m_window->device().startsLandscape)
            m_window->rotate();
    }

private:
    DeviceWindow *m_window;
    bool m_auto = true;
};

class EmulatedLifecycle : public AppLifecycle
{
public:
    using AppLifecycle::AppLifecycle;
    bool isActive() const override { return m_active; }
    void toggle()
    {
        m_active = !m_active;
        emit activeChanged(m_active);
    }

private:
    bool m_active = true;
};

} // namespace

DeviceWindow::DeviceWindow(const DeviceFacts &device)
    : m_device(device), m_orientation(new EmulatedOrientation(this)),
      m_lifecycle(new EmulatedLifecycle(this))
{
    resize(device.initialStage());
    setTitle(QStringLiteral("TALVO Mobile - %1").arg(device.name));
}

void DeviceWindow::rotate()
{
    resize(height(), width());
}

bool DeviceWindow::sendBack(QEvent::Type type)
{
    // The new event comes back through this window's key handlers, where Key_Back matches no
    // shortcut and goes on to QQuickWindow, so it does not loop.
    QKeyEvent back(type, Qt::Key_Back, Qt::NoModifier);
    return QCoreApplication::sendEvent(this, &back);
}

void DeviceWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_R && (event->modifiers() & Qt::ControlModifier)) {
        if (m_orientation->autoOrients())
            rotate();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape && m_device.isAndroid()) {
        sendBack(QEvent::KeyPress);
        event->accept();
        return;
    }
    // Not Home: that is a key of the device's keyboard, which screens may take.
    if (event->key() == Qt::Key_B && (event->modifiers() & Qt::ControlModifier)) {
        // The cast holds because the constructor sets m_lifecycle to an EmulatedLifecycle.
        static_cast<EmulatedLifecycle *>(m_lifecycle)->toggle();
        event->accept();
        return;
    }
    QQuickWindow::keyPressEvent(event);
}

void DeviceWindow::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && m_device.isAndroid()) {
        sendBack(QEvent::KeyRelease);
        event->accept();
        return;
    }
    QQuickWindow::keyReleaseEvent(event);
}
