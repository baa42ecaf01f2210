#pragma once

#include "MapPoint.h"
#include "SpatialReference.h"

#include <QJsonObject>
#include <QRectF>

// An axis-aligned rectangle in map coordinates (y grows northwards).
class Extent
{
public:
    Extent() = default;
    Extent(double xmin, double ymin, double xmax, double ymax, SpatialReference sr = {})
        : m_xmin(xmin), m_ymin(ymin), m_xmax(xmax), m_ymax(ymax), m_sr(sr)
    {}

    double xmin() const { return m_xmin; }
    double ymin() const { return m_ymin; }
    double xmax() const { return m_xmax; }
    double ymax() const { return m_ymax; }
    double width() const { return m_xmax - m_xmin; }
    double height() const { return m_ymax - m_ymin; }
    MapPoint center() const;
    SpatialReference spatialReference() const { return m_sr; }
    void setSpatialReference(SpatialReference sr) { m_sr = sr; }

    // Valid when it has a finite area; a default-constructed extent is not.
    bool isValid() const;
    bool contains(const MapPoint &point) const;
    bool contains(const Extent &other) const;
    bool intersects(const Extent &other) const;
    Extent united(const Extent &other) const;

    // The same centre, width and height times factor.
    Extent scaled(double factor) const;
    // The same size, moved so that its centre is at point.
    Extent centeredAt(const MapPoint &point) const;
    // The smallest extent with this centre that holds this one and has width/height = aspect.
    Extent expandedToAspect(double aspect) const;

    // "xmin,ymin,xmax,ymax" as the bbox and mapExtent parameters want it.
    QString toBboxString() const;
    QJsonObject toJson() const;
    static Extent fromJson(const QJsonObject &json, SpatialReference fallback = {});

    friend bool operator==(const Extent &, const Extent &) = default;

private:
    double m_xmin = 0;
    double m_ymin = 0;
    double m_xmax = 0;
    double m_ymax = 0;
    SpatialReference m_sr;
};
