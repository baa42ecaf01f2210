/*
 * Holds the geometry of ringed areas: bounds, hit test and conversion to and from JSON. All of it
 * works on the plain list of rings, with no ring marked as hole or island.
 */
#include "Polygon.h"

#include <QJsonArray>

#include <algorithm>
#include <limits>

bool Polygon::isEmpty() const
{
    // True for no rings at all as well as for rings without points.
    return std::all_of(m_rings.begin(), m_rings.end(), [](const Ring &r) { return r.isEmpty(); });
}

Extent Polygon::extent() const
{
    // The bounds start inside out, so that the first point sets all four.
    double xmin = std::numeric_limits<double>::max();
    double ymin = xmin;
    double xmax = std::numeric_limits<double>::lowest();
    double ymax = xmax;
    bool any = false;
    for (const Ring &ring : m_rings) {
        for (const QPointF &p : ring) {
            xmin = std::min(xmin, p.x());
            ymin = std::min(ymin, p.y());
            xmax = std::max(xmax, p.x());
            ymax = std::max(ymax, p.y());
            any = true;
        }
    }
    return any ? Extent(xmin, ymin, xmax, ymax, m_sr) : Extent();
}

bool Polygon::contains(const MapPoint &point) const
{
    // Counts the edges crossed by a ray from the point towards greater x; an odd number is inside.
    // In a square from 0 to 10 with a hole from 4 to 6, (5, 5) crosses at 6 and 10 and is outside,
    // while (2, 5) crosses at 4, 6 and 10 and is inside. The point's spatial reference is not
    // compared, so it must match the polygon's.
    const double x = point.x();
    const double y = point.y();
    bool inside = false;
    for (const Ring &ring : m_rings) {
        const qsizetype n = ring.size();
        for (qsizetype i = 0, j = n - 1; i < n; j = i++) {
            const QPointF &a = ring[i];
            const QPointF &b = ring[j];
            // One end must lie above y and the other not. This skips horizontal edges, which would
            // divide by zero, and counts a shared vertex once where the outline passes through it.
            if ((a.y() > y) != (b.y() > y) &&
                x < (b.x() - a.x()) * (y - a.y()) / (b.y() - a.y()) + a.x())
                inside = !inside;
        }
    }
    return inside;
}

QJsonObject Polygon::toJson() const
{
    QJsonArray rings;
    for (const Ring &ring : m_rings) {
        QJsonArray points;
        for (const QPointF &p : ring)
            points.append(QJsonArray{p.x(), p.y()});
        rings.append(points);
    }
    QJsonObject json{{QStringLiteral("rings"), rings}};
    if (m_sr.isValid())
        json.insert(QStringLiteral("spatialReference"), m_sr.toJson());
    return json;
}

Polygon Polygon::fromJson(const QJsonObject &json, SpatialReference fallback)
{
    const auto srJson = json.value(QStringLiteral("spatialReference")).toObject();
    // The fallback serves only when the JSON has no spatial reference or an empty one.
    Polygon polygon({}, srJson.isEmpty() ? fallback : SpatialReference::fromJson(srJson));
    const QJsonArray rings = json.value(QStringLiteral("rings")).toArray();
    for (const QJsonValue &ringValue : rings) {
        Ring ring;
        const QJsonArray points = ringValue.toArray();
        ring.reserve(points.size());
        for (const QJsonValue &pointValue : points) {
            const QJsonArray xy = pointValue.toArray();
            // Points may carry z and m after x and y; only x and y matter here.
            if (xy.size() >= 2)
                ring.append(QPointF(xy.at(0).toDouble(), xy.at(1).toDouble()));
        }
        polygon.addRing(std::move(ring));
    }
    return polygon;
}
