#pragma once

#include <QMetaType>
#include <QObject>

struct GeoFix
{
    double longitude = 0;          // degrees
    double latitude = 0;           // degrees
    double horizontalAccuracy = 0; // metres; 0 when unknown
};
Q_DECLARE_METATYPE(GeoFix)

// One location source: positions at an interval until stopped.
class GeolocationSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void start(int intervalMs) = 0;
    virtual void stop() = 0;
    // The user has refused the app access to the position.
    virtual bool isRefused() const = 0;

signals:
    void updated(const GeoFix &fix);
};

class Geolocation : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool isSupported() const = 0;
    // nullptr when the device has no geolocation.
    virtual GeolocationSource *createSource(QObject *parent) = 0;
};
