#pragma once

#include "MapPoint.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>

class Geolocation;
class GeolocationSource;
class Map;
struct GeoFix;

// Follows the device on the map: moves Model's position marker and accuracy circle with each
// fix, centres the map on the first fix and whenever the position leaves the view. A fix
// outside the county stops the tracking.
class GpsTracker : public QObject
{
    Q_OBJECT

public:
    GpsTracker(Map *map, QObject *parent);
    ~GpsTracker() override;

    // Starts listening; nothing without a supported geolocation or while listening.
    void turnOn(Geolocation *geolocation);
    // Stops listening and takes the marker and circle off the map.
    void turnOff();

    // Longitude/latitude in degrees to state-plane feet (spatial reference 2264).
    static MapPoint ddToSp(const MapPoint &lonLat);
    // The accuracy circle's ring around center: 22 points 16.2 degrees apart, then the first.
    static QList<QPointF> circleRing(const MapPoint &center, double radius);

signals:
    // Tracking has stopped because the fix lies outside the county.
    void outsideCounty();

private:
    void geolocationUpdateHandler(const GeoFix &fix);
    void addCircle(const MapPoint &center, double radius);
    void clearGraphics();

    Map *m_map;
    QPointer<GeolocationSource> m_geolocation;
    bool m_listening = false;
};
