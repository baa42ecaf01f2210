/*
 * Holds one of several geometry kinds in a variant and forwards each request to the kind it holds.
 * type() is the variant's index cast to the enum, so the enum's order must match the order of the
 * variant's alternatives, or the switches here would pick the wrong branch. With no geometry held,
 * each method answers with an empty or default value.
 */
#include "Geometry.h"

MapPoint Geometry::toPoint() const
{
    const auto *p = std::get_if<MapPoint>(&m_value);
    return p ? *p : MapPoint();
}

Extent Geometry::toExtent() const
{
    const auto *e = std::get_if<Extent>(&m_value);
    return e ? *e : Extent();
}

Polygon Geometry::toPolygon() const
{
    const auto *p = std::get_if<Polygon>(&m_value);
    return p ? *p : Polygon();
}

SpatialReference Geometry::spatialReference() const
{
    return std::visit(
        [](const auto &g) -> SpatialReference {
            // std::monostate has no spatialReference(), so this must be decided at compile time;
            // an ordinary if would not compile.
            if constexpr (std::is_same_v<std::decay_t<decltype(g)>, std::monostate>)
                return {};
            else
                return g.spatialReference();
        },
        m_value);
}

void Geometry::setSpatialReference(SpatialReference sr)
{
    std::visit(
        [sr](auto &g) {
            // With no geometry there is nowhere to keep the reference, and the call does nothing.
            if constexpr (!std::is_same_v<std::decay_t<decltype(g)>, std::monostate>)
                g.setSpatialReference(sr);
        },
        m_value);
}

Extent Geometry::extent() const
{
    switch (type()) {
    case Type::Point: {
        const MapPoint p = toPoint();
        // Zero width and height make this extent invalid by isValid(), so Extent::united() passes
        // over it. Pad it before uniting points.
        return Extent(p.x(), p.y(), p.x(), p.y(), p.spatialReference());
    }
    case Type::Envelope:
        return toExtent();
    case Type::Polygon:
        return toPolygon().extent();
    case Type::None:
        break;
    }
    return {};
}

QString Geometry::esriType() const
{
    switch (type()) {
    case Type::Point:
        return QStringLiteral("esriGeometryPoint");
    case Type::Envelope:
        return QStringLiteral("esriGeometryEnvelope");
    case Type::Polygon:
        return QStringLiteral("esriGeometryPolygon");
    case Type::None:
        break;
    }
    return {};
}

QJsonObject Geometry::toJson() const
{
    switch (type()) {
    case Type::Point:
        return toPoint().toJson();
    case Type::Envelope:
        return toExtent().toJson();
    case Type::Polygon:
        return toPolygon().toJson();
    case Type::None:
        break;
    }
    // An empty object, which fromJson() reads back as no geometry.
    return {};
}

Geometry Geometry::fromJson(const QJsonObject &json, SpatialReference fallback)
{
    // The keys decide the kind, not a type name, and the first match wins: an object with both
    // rings and xmin is read as a polygon.
    if (json.contains(QStringLiteral("rings")))
        return Polygon::fromJson(json, fallback);
    if (json.contains(QStringLiteral("xmin")))
        return Extent::fromJson(json, fallback);
    // A point with x null is the empty point of the protocol.
    if (json.value(QStringLiteral("x")).isDouble() && json.value(QStringLiteral("y")).isDouble())
        return MapPoint::fromJson(json, fallback);
    return {};
}
