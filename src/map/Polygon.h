#pragma once

#include "Extent.h"
#include "MapPoint.h"
#include "SpatialReference.h"

#include <QJsonObject>
#include <QList>
#include <QPointF>

// A polygon as GeoServices sends it: rings of points, each ring closed by repeating its first
// point. Holes and islands are decided by the even-odd rule over all rings.
class Polygon
{
public:
    using Ring = QList<QPointF>;

    Polygon() = default;
    explicit Polygon(QList<Ring> rings, SpatialReference sr = {})
        : m_rings(std::move(rings)), m_sr(sr)
    {}

    const QList<Ring> &rings() const { return m_rings; }
    void setRings(QList<Ring> rings) { m_rings = std::move(rings); }
    void addRing(Ring ring) { m_rings.append(std::move(ring)); }
    SpatialReference spatialReference() const { return m_sr; }
    void setSpatialReference(SpatialReference sr) { m_sr = sr; }
    bool isEmpty() const;

    // The bounding extent of every ring; invalid for an empty polygon.
    Extent extent() const;
    // Even-odd test over all rings; a point on an edge may fall either side.
    bool contains(const MapPoint &point) const;

    QJsonObject toJson() const;
    static Polygon fromJson(const QJsonObject &json, SpatialReference fallback = {});

    friend bool operator==(const Polygon &, const Polygon &) = default;

private:
    QList<Ring> m_rings;
    SpatialReference m_sr;
};
