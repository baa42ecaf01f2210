#pragma once

#include <QJsonObject>

// A coordinate system named by its well-known id (2264 state-plane feet, 4326 degrees).
// wkid 0 means "not given".
class SpatialReference
{
public:
    SpatialReference() = default;
    explicit SpatialReference(int wkid) : m_wkid(wkid) {}

    int wkid() const { return m_wkid; }
    bool isValid() const { return m_wkid > 0; }

    QJsonObject toJson() const { return QJsonObject{{QStringLiteral("wkid"), m_wkid}}; }
    static SpatialReference fromJson(const QJsonObject &json)
    {
        // Servers also send latestWkid; wkid is the one every server has.
        const int wkid = json.value(QStringLiteral("wkid")).toInt();
        return SpatialReference(wkid > 0 ? wkid : json.value(QStringLiteral("latestWkid")).toInt());
    }

    friend bool operator==(const SpatialReference &, const SpatialReference &) = default;

private:
    int m_wkid = 0;
};
