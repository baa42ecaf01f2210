/*
 * Does the rectangle arithmetic of the map and carries extents to and from JSON and the bbox text
 * of requests. Each operation returns a new extent and leaves this one as it was. Coordinates are
 * never converted between spatial references: comparisons ignore the reference, and derived
 * extents keep this one's, so callers must bring both sides into the same reference first.
 */
#include "Extent.h"

#include <algorithm>
#include <cmath>

MapPoint Extent::center() const
{
    return MapPoint((m_xmin + m_xmax) / 2, (m_ymin + m_ymax) / 2, m_sr);
}

bool Extent::isValid() const
{
    // Besides NaN and infinity this turns down zero-sized extents and those whose edges are
    // swapped, as their width or height is not above 0.
    return std::isfinite(m_xmin) && std::isfinite(m_ymin) && std::isfinite(m_xmax) &&
           std::isfinite(m_ymax) && width() > 0 && height() > 0;
}

bool Extent::contains(const MapPoint &point) const
{
    return point.x() >= m_xmin && point.x() <= m_xmax && point.y() >= m_ymin && point.y() <= m_ymax;
}

bool Extent::contains(const Extent &other) const
{
    return other.m_xmin >= m_xmin && other.m_xmax <= m_xmax && other.m_ymin >= m_ymin &&
           other.m_ymax <= m_ymax;
}

bool Extent::intersects(const Extent &other) const
{
    // Edges count as inside, so two extents that merely touch do intersect.
    return other.m_xmin <= m_xmax && other.m_xmax >= m_xmin && other.m_ymin <= m_ymax &&
           other.m_ymax >= m_ymin;
}

Extent Extent::united(const Extent &other) const
{
    // An invalid side is skipped; otherwise the zeros of a default extent would stretch the union
    // to the origin.
    if (!isValid())
        return other;
    if (!other.isValid())
        return *this;
    return Extent(std::min(m_xmin, other.m_xmin), std::min(m_ymin, other.m_ymin),
                  std::max(m_xmax, other.m_xmax), std::max(m_ymax, other.m_ymax), m_sr);
}

Extent Extent::scaled(double factor) const
{
    // With factor 0.5 an extent from 0 to 10 becomes 2.5 to 7.5 on that axis.
    const MapPoint c = center();
    const double hw = width() * factor / 2;
    const double hh = height() * factor / 2;
    return Extent(c.x() - hw, c.y() - hh, c.x() + hw, c.y() + hh, m_sr);
}

Extent Extent::centeredAt(const MapPoint &point) const
{
    const double hw = width() / 2;
    const double hh = height() / 2;
    return Extent(point.x() - hw, point.y() - hh, point.x() + hw, point.y() + hh, m_sr);
}

Extent Extent::expandedToAspect(double aspect) const
{
    // Guards the divisions below; a flat extent or a non-positive aspect comes back unchanged.
    if (aspect <= 0 || height() <= 0)
        return *this;
    double w = width();
    double h = height();
    // One side grows and neither shrinks. For 200 by 100, aspect 4 widens it to 400 by 100, while
    // aspect 1 heightens it to 200 by 200.
    if (w / h < aspect)
        w = h * aspect;
    else
        h = w / aspect;
    const MapPoint c = center();
    return Extent(c.x() - w / 2, c.y() - h / 2, c.x() + w / 2, c.y() + h / 2, m_sr);
}

QString Extent::toBboxString() const
{
    // Fixed notation with six decimals keeps large coordinates from being written with an
    // exponent.
    return QStringLiteral("%1,%2,%3,%4")
        .arg(m_xmin, 0, 'f', 6)
        .arg(m_ymin, 0, 'f', 6)
        .arg(m_xmax, 0, 'f', 6)
        .arg(m_ymax, 0, 'f', 6);
}

QJsonObject Extent::toJson() const
{
    QJsonObject json{{QStringLiteral("xmin"), m_xmin},
                     {QStringLiteral("ymin"), m_ymin},
                     {QStringLiteral("xmax"), m_xmax},
                     {QStringLiteral("ymax"), m_ymax}};
    if (m_sr.isValid())
        json.insert(QStringLiteral("spatialReference"), m_sr.toJson());
    return json;
}

Extent Extent::fromJson(const QJsonObject &json, SpatialReference fallback)
{
    const auto srJson = json.value(QStringLiteral("spatialReference")).toObject();
    // The object's own reference wins over the fallback. Missing coordinates read as 0, so an
    // empty object gives an extent that isValid() turns down.
    const SpatialReference sr = srJson.isEmpty() ? fallback : SpatialReference::fromJson(srJson);
    return Extent(json.value(QStringLiteral("xmin")).toDouble(),
                  json.value(QStringLiteral("ymin")).toDouble(),
                  json.value(QStringLiteral("xmax")).toDouble(),
                  json.value(QStringLiteral("ymax")).toDouble(), sr);
}
