/*
 * A small value type that pairs two coordinates with the spatial reference they are given in.
 */
#pragma once

#include "SpatialReference.h"

#include <QJsonObject>
#include <QPointF>

// A point in map coordinates.
class MapPoint
{
public:
    MapPoint() = default;
    MapPoint(double x, double y, SpatialReference sr = {}) : m_x(x), m_y(y), m_sr(sr) {}

    double x() const { return m_x; }
    double y() const { return m_y; }
    void setX(double x) { m_x = x; }
    void setY(double y) { m_y = y; }
    SpatialReference spatialReference() const { return m_sr; }
    // Only relabels the point: x and y keep their values and are not reprojected.
    void setSpatialReference(SpatialReference sr) { m_sr = sr; }
    QPointF toPointF() const { return {m_x, m_y}; }

    // {"x":…,"y":…,"spatialReference":{…}}; the reference is left out when not given.
    QJsonObject toJson() const;
    static MapPoint fromJson(const QJsonObject &json, SpatialReference fallback = {});

    // Coordinates compare exactly, with no tolerance, and the references must be equal too.
    friend bool operator==(const MapPoint &, const MapPoint &) = default;

private:
    double m_x = 0;
    double m_y = 0;
    SpatialReference m_sr;
};
