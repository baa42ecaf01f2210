#pragma once

#include <QJsonObject>
#include <QList>
#include <QPolygonF>
#include <QRectF>
#include <QString>

// GeoServices geometry JSON and the few planar operations the county's services need.
namespace CountyGeometry {

struct Shape
{
    enum Type
    {
        None,
        Point,
        Multipoint,
        Envelope,
        Polyline,
        Polygon
    };
    Type type = None;
    QList<QPolygonF> parts; // point: one part of one point; envelope: one closed ring
    int wkid = 0;           // 0: not given

    QRectF bounds() const;
    bool isValid() const { return type != None && !parts.isEmpty(); }
};

// Reads "x,y", "xmin,ymin,xmax,ymax" or geometry JSON; `typeHint` is the geometryType parameter.
Shape parse(const QString &text, const QString &typeHint = {});
// The geometries of a geometry-service parameter: {"geometryType":…,"geometries":[…]} or [...].
QList<Shape> parseList(const QString &text, QString *geometryType = nullptr);
// A spatial reference parameter: "2264" or {"wkid":2264}; 0 when absent or unreadable.
int parseWkid(const QString &text);

QJsonObject toJson(const Shape &shape, bool withSpatialReference = true);
QJsonObject envelopeJson(const QRectF &r, int wkid = 2264);
QString typeName(Shape::Type type);

// Whether a feature (ring polygon, or polyline when !closed) meets the search shape.
bool intersects(const Shape &search, const QPolygonF &feature, bool closed);
bool ringsContain(const QList<QPolygonF> &rings, const QPointF &p);
// Closed rectangles meet (QRectF::intersects needs an area of overlap; points and lines have none).
inline bool overlaps(const QRectF &a, const QRectF &b)
{
    const QRectF x = a.normalized(), y = b.normalized();
    return x.left() <= y.right() && y.left() <= x.right() && x.top() <= y.bottom() &&
           y.top() <= x.bottom();
}

Shape project(const Shape &shape, int fromWkid, int toWkid, bool *ok);
// Buffer of every vertex's convex hull by `distance` (exact for convex shapes such as parcels).
QPolygonF buffer(const QList<QPolygonF> &parts, double distance);
} // namespace CountyGeometry
