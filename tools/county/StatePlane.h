#pragma once

#include <QPointF>

// The county's state-plane coordinates (wkid 2264, feet) and longitude/latitude (wkid 4326):
// the ellipsoidal Lambert conformal conic with the constants the app uses, and its exact
// inverse, so that a point projected here and back by the app lands where it started.
namespace StatePlane {
constexpr int Wkid = 2264;
constexpr int GeographicWkid = 4326;

// x = longitude, y = latitude, in degrees -> feet.
QPointF fromLonLat(QPointF lonLat);
// feet -> x = longitude, y = latitude, in degrees.
QPointF toLonLat(QPointF statePlane);
} // namespace StatePlane
