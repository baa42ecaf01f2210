/*
 * Converts a point to and from JSON; coordinates that are missing or not numbers are read as 0.
 */
#include "MapPoint.h"

QJsonObject MapPoint::toJson() const
{
    QJsonObject json{{QStringLiteral("x"), m_x}, {QStringLiteral("y"), m_y}};
    if (m_sr.isValid())
        json.insert(QStringLiteral("spatialReference"), m_sr.toJson());
    return json;
}

MapPoint MapPoint::fromJson(const QJsonObject &json, SpatialReference fallback)
{
    const auto srJson = json.value(QStringLiteral("spatialReference")).toObject();
    // An absent, empty or non-object reference gives an empty object here, so each takes the
    // fallback.
    const SpatialReference sr = srJson.isEmpty() ? fallback : SpatialReference::fromJson(srJson);
    return MapPoint(json.value(QStringLiteral("x")).toDouble(),
                    json.value(QStringLiteral("y")).toDouble(), sr);
}
