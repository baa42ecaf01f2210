/*
 * Feeds position fixes into the marker and accuracy circle that Model holds, and moves the map to
 * keep the position in view. turnOn() creates the source once and connects it; each fix is then
 * converted to state-plane coordinates, checked against the county and drawn. The marker's
 * geometry doubles as state: null means that the next fix is the first, so turnOff() must clear it
 * for a later turnOn() to centre and zoom again.
 */
#include "GpsTracker.h"

#include "CountyGps.h"
#include "Geolocation.h"
#include "Graphic.h"
#include "Map.h"
#include "Model.h"
#include "Polygon.h"

#include <cmath>
#include <numbers>

namespace {

const SpatialReference kStatePlane(CountyGps::wkid);
constexpr int kGpsIntervalMs = 6000;
constexpr int kPointLevel = 10;
constexpr double kFeetPerMetre = 3.2808399;

} // namespace

GpsTracker::GpsTracker(Map *map, QObject *parent) : QObject(parent), m_map(map) {}

GpsTracker::~GpsTracker()
{
    if (m_geolocation)
        m_geolocation->stop();
}

MapPoint GpsTracker::ddToSp(const MapPoint &lonLat)
{
    const QPointF p = CountyGps::ddToSp(lonLat.toPointF());
    return MapPoint(p.x(), p.y(), kStatePlane);
}

void GpsTracker::turnOn(Geolocation *geolocation)
{
    if (!geolocation || !geolocation->isSupported())
        return;
    // The source is kept after turnOff() and reused, so turning tracking on again creates no
    // second one.
    if (!m_geolocation)
        m_geolocation = geolocation->createSource(this);
    if (!m_geolocation || m_listening)
        return;
    if (m_geolocation->isRefused())
        clearGraphics();
    m_listening = true;
    connect(m_geolocation, &GeolocationSource::updated, this,
            &GpsTracker::geolocationUpdateHandler);
    m_geolocation->start(kGpsIntervalMs);
}

void GpsTracker::clearGraphics()
{
    Model *model = Model::getInstance();
    if (Graphic *marker = model->gpsGraphic())
        marker->setGeometry(Geometry());
    if (Graphic *circle = model->gpsBuffGraphic())
        circle->setGeometry(Geometry());
}

void GpsTracker::turnOff()
{
    if (!m_geolocation)
        return;
    clearGraphics();
    m_geolocation->stop();
    // Without this, the next turnOn() would connect a second time and each fix would be handled
    // twice.
    disconnect(m_geolocation, &GeolocationSource::updated, this,
               &GpsTracker::geolocationUpdateHandler);
    m_listening = false;
}

void GpsTracker::geolocationUpdateHandler(const GeoFix &fix)
{
    const MapPoint p = ddToSp(MapPoint(fix.longitude, fix.latitude));
    if (!CountyGps::insideCounty(p.toPointF())) {
        // Tracking stops before the signal goes out, so a receiver finds the marker cleared and
        // may call turnOn() again.
        turnOff();
        emit outsideCounty();
        return;
    }
    Graphic *marker = Model::getInstance()->gpsGraphic();
    if (!marker)
        return;
    // Only the first fix sets the zoom level; later ones leave the user's zoom alone.
    if (marker->geometry().isNull()) {
        marker->setGeometry(p);
        m_map->centerAt(p);
        m_map->setLevel(kPointLevel);
    } else {
        marker->setGeometry(p);
    }
    const Extent shown = m_map->extent();
    // An invalid extent is skipped, as it cannot tell whether the point is in view.
    if (shown.isValid() && !shown.contains(p))
        m_map->centerAt(p);
    // The accuracy comes in metres, the map works in feet: 10 m becomes a radius of about 32.8.
    addCircle(p, fix.horizontalAccuracy * kFeetPerMetre);
}

QList<QPointF> GpsTracker::circleRing(const MapPoint &center, double radius)
{
    QList<QPointF> ring;
    ring.reserve(23);
    for (int k = 1; k <= 22; ++k) {
        // The angle is in radians: k = 1 gives about 0.283 (16.2 degrees) and k = 22 about 6.22
        // (356.4 degrees). The closing point is a copy of the first, so the ring ends exactly
        // where it began.
        const double a = k * (360.0 / 40.0) * std::numbers::pi / 100.0;
        ring.append({center.x() + radius * std::cos(a), center.y() + radius * std::sin(a)});
    }
    ring.append(ring.first());
    return ring;
}

void GpsTracker::addCircle(const MapPoint &center, double radius)
{
    if (Graphic *circle = Model::getInstance()->gpsBuffGraphic())
        circle->setGeometry(Polygon({circleRing(center, radius)}, kStatePlane));
}
