#pragma once

#include "Extent.h"
#include "MapPoint.h"
#include "Polygon.h"
#include "SpatialReference.h"

#include <QJsonObject>
#include <QString>

#include <variant>

// Any one geometry: none, a point, an extent (envelope) or a polygon.
class Geometry
{
public:
    enum class Type
    {
        None,
        Point,
        Envelope,
        Polygon
    };

    Geometry() = default;
    Geometry(const MapPoint &point) : m_value(point) {}
    Geometry(const Extent &extent) : m_value(extent) {}
    Geometry(const Polygon &polygon) : m_value(polygon) {}

    Type type() const { return static_cast<Type>(m_value.index()); }
    bool isNull() const { return type() == Type::None; }

    // Each returns a default value when the geometry is of another type.
    MapPoint toPoint() const;
    Extent toExtent() const;
    Polygon toPolygon() const;

    SpatialReference spatialReference() const;
    void setSpatialReference(SpatialReference sr);
    // The bounding extent; for a point an extent of zero size at it.
    Extent extent() const;

    // "esriGeometryPoint", "esriGeometryEnvelope", "esriGeometryPolygon"; empty for none.
    QString esriType() const;

    QJsonObject toJson() const;
    // Reads a point, envelope or polygon by its keys; an object of none of them gives none.
    static Geometry fromJson(const QJsonObject &json, SpatialReference fallback = {});

    friend bool operator==(const Geometry &, const Geometry &) = default;

private:
    std::variant<std::monostate, MapPoint, Extent, Polygon> m_value;
};
