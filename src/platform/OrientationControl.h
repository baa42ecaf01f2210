#pragma once

#include <QObject>

// Rotation lock and the device's default orientation.
class OrientationControl : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void setAutoOrients(bool autoOrients) = 0;
    virtual bool autoOrients() const = 0;
    // Turns the display to the device's default orientation.
    virtual void setToDefaultOrientation() = 0;
};
