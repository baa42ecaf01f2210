/*
 * Turns the geometry parameters of a request into Shape values, tests and transforms them, and
 * writes them back as JSON. Text enters through parse() or parseList(), and JSON objects from both
 * end in fromObject(), which picks the type from the keys it finds. Unreadable input yields a
 * Shape of type None, which isValid() rejects. The later functions rely on the layout set here: a
 * point is one part of one point, an envelope is one closed ring. Coordinates are map coordinates
 * with y growing northwards, so the top() of a QRectF is the southern edge.
 */
#include "CountyGeometry.h"

#include "StatePlane.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLineF>

#include <algorithm>
#include <cmath>

namespace CountyGeometry {
namespace {

// Keeps the first two numbers of an entry and skips entries with fewer: [[1,2,9],[3]] gives the
// single point (1,2).
QPolygonF readPath(const QJsonArray &coords)
{
    QPolygonF path;
    for (const QJsonValue &c : coords) {
        const QJsonArray xy = c.toArray();
        if (xy.size() >= 2)
            path << QPointF(xy[0].toDouble(), xy[1].toDouble());
    }
    return path;
}

QJsonArray writePath(const QPolygonF &path)
{
    QJsonArray a;
    for (const QPointF &p : path)
        a << QJsonArray{p.x(), p.y()};
    return a;
}

// The keys are tested in order and the first match decides. With none of them the type stays None,
// and a missing spatialReference leaves wkid at 0.
Shape fromObject(const QJsonObject &o, const QString &typeHint)
{
    Shape s;
    s.wkid = o.value("spatialReference").toObject().value("wkid").toInt();
    if (o.contains("x") && o.contains("y")) {
        s.type = Shape::Point;
        s.parts << QPolygonF({QPointF(o.value("x").toDouble(), o.value("y").toDouble())});
    } else if (o.contains("xmin")) {
        s.type = Shape::Envelope;
        const QRectF r(QPointF(o.value("xmin").toDouble(), o.value("ymin").toDouble()),
                       QPointF(o.value("xmax").toDouble(), o.value("ymax").toDouble()));
        // normalized() swaps corners given in the wrong order. QPolygonF built from a rectangle
        // repeats its first corner, and the edge loops in intersects() need that closing point.
        s.parts << QPolygonF(r.normalized());
    } else if (o.contains("rings")) {
        s.type = Shape::Polygon;
        for (const QJsonValue &ring : o.value("rings").toArray())
            s.parts << readPath(ring.toArray());
    } else if (o.contains("paths")) {
        s.type = Shape::Polyline;
        for (const QJsonValue &path : o.value("paths").toArray())
            s.parts << readPath(path.toArray());
    } else if (o.contains("points")) {
        s.type = Shape::Multipoint;
        s.parts << readPath(o.value("points").toArray());
    }
    Q_UNUSED(typeHint);
    return s;
}

// Projects p onto the line through a and b and clamps the position t to the segment. For p (5,4),
// a (0,0), b (2,0), t is 10/4 = 2.5, clamped to 1, so the nearest point is (2,0) and the distance
// is 5.
double segmentDistance(const QPointF &p, const QPointF &a, const QPointF &b)
{
    const QPointF ab = b - a;
    const double len2 = QPointF::dotProduct(ab, ab);
    // A segment of zero length would divide by zero; t = 0 then measures the distance to a.
    const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / len2, 0.0, 1.0) : 0.0;
    const QPointF q = a + t * ab;
    return std::hypot(p.x() - q.x(), p.y() - q.y());
}

// BoundedIntersection means the meeting point lies within both segments, not merely on their
// extensions. Parallel segments report no intersection.
bool segmentsCross(const QPointF &a, const QPointF &b, const QPointF &c, const QPointF &d)
{
    QPointF at;
    return QLineF(a, b).intersects(QLineF(c, d), &at) == QLineF::BoundedIntersection;
}

// Monotone chain: after sorting by x, then y, one pass builds the lower chain and a second,
// backwards, the upper one. Fewer than three points come back sorted but otherwise unchanged.
QList<QPointF> convexHull(QList<QPointF> pts)
{
    std::sort(pts.begin(), pts.end(), [](const QPointF &a, const QPointF &b) {
        return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
    });
    if (pts.size() < 3)
        return pts;
    auto cross = [](const QPointF &o, const QPointF &a, const QPointF &b) {
        return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
    };
    QList<QPointF> hull(2 * pts.size());
    qsizetype k = 0;
    for (qsizetype i = 0; i < pts.size(); ++i) {
        // A cross product of zero or less means the last point makes no left turn. Dropping it
        // also removes duplicates and points in the middle of a straight edge.
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0)
            --k;
        hull[k++] = pts[i];
    }
    // t keeps the second pass from popping points of the finished lower chain.
    for (qsizetype i = pts.size() - 2, t = k + 1; i >= 0; --i) {
        while (k >= t && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0)
            --k;
        hull[k++] = pts[i];
    }
    // The second pass ends on the starting point again, so the last entry is cut. The unit square
    // leaves k at 5 and a hull of four corners.
    hull.resize(k - 1);
    return hull; // counter-clockwise
}

} // namespace

// A single point gives a rectangle of zero size at its place, and a shape without parts gives a
// null rectangle.
QRectF Shape::bounds() const
{
    QRectF r;
    bool first = true;
    for (const QPolygonF &p : parts) {
        const QRectF b = p.boundingRect();
        r = first ? b : r.united(b);
        first = false;
    }
    return r;
}

// Text that starts with a brace is read as JSON, other text as a list of numbers whose count picks
// the type: two make a point, four an envelope, other counts an invalid shape. "10,20,5,8" becomes
// x 5 to 10 and y 8 to 20. The list form carries no wkid, so it stays 0.
Shape parse(const QString &text, const QString &typeHint)
{
    const QString t = text.trimmed();
    if (t.startsWith('{')) {
        const QJsonDocument doc = QJsonDocument::fromJson(t.toUtf8());
        return doc.isObject() ? fromObject(doc.object(), typeHint) : Shape{};
    }
    const QStringList nums = t.split(',', Qt::SkipEmptyParts);
    QList<double> v;
    for (const QString &n : nums) {
        bool ok = false;
        v << n.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v.last()))
            return {};
    }
    Shape s;
    if (v.size() == 2) {
        s.type = Shape::Point;
        s.parts << QPolygonF({QPointF(v[0], v[1])});
    } else if (v.size() == 4) {
        s.type = Shape::Envelope;
        s.parts << QPolygonF(QRectF(QPointF(v[0], v[1]), QPointF(v[2], v[3])).normalized());
    }
    return s;
}

// The geometry type is written only when the text is a JSON object; otherwise the caller's string
// keeps its value.
QList<Shape> parseList(const QString &text, QString *geometryType)
{
    QList<Shape> list;
    const QJsonDocument doc = QJsonDocument::fromJson(text.trimmed().toUtf8());
    QJsonArray items;
    if (doc.isObject()) {
        items = doc.object().value("geometries").toArray();
        if (geometryType)
            *geometryType = doc.object().value("geometryType").toString();
    } else if (doc.isArray()) {
        items = doc.array();
    } else {
        // "x1,y1,x2,y2,…": points
        const QStringList nums = text.split(',', Qt::SkipEmptyParts);
        // Numbers are taken in pairs, and an odd one at the end is ignored: "1,2,3" gives one
        // point.
        for (int i = 0; i + 1 < nums.size(); i += 2) {
            if (!std::isfinite(nums[i].toDouble()) || !std::isfinite(nums[i + 1].toDouble()))
                return {};
            Shape s;
            s.type = Shape::Point;
            s.parts << QPolygonF({QPointF(nums[i].toDouble(), nums[i + 1].toDouble())});
            list << s;
        }
        return list;
    }
    for (const QJsonValue &v : items) {
        const Shape s = fromObject(v.toObject(), {});
        // Entries without a usable geometry are dropped, so the result can be shorter than the
        // input and positions can shift.
        if (s.isValid())
            list << s;
    }
    return list;
}

int parseWkid(const QString &text)
{
    const QString t = text.trimmed();
    if (t.startsWith('{')) {
        const QJsonObject o = QJsonDocument::fromJson(t.toUtf8()).object();
        const int latest = o.value("latestWkid").toInt();
        // latestWkid serves as the fallback when wkid is missing or not an integer.
        return o.value("wkid").toInt(latest);
    }
    return t.toInt();
}

QString typeName(Shape::Type type)
{
    switch (type) {
    case Shape::Point:
        return "esriGeometryPoint";
    case Shape::Multipoint:
        return "esriGeometryMultipoint";
    case Shape::Envelope:
        return "esriGeometryEnvelope";
    case Shape::Polyline:
        return "esriGeometryPolyline";
    case Shape::Polygon:
        return "esriGeometryPolygon";
    case Shape::None:
        break;
    }
    return {};
}

// top() is the smaller y of a QRectF and therefore ymin here, although the name suggests the
// opposite.
QJsonObject envelopeJson(const QRectF &r, int wkid)
{
    return {{"xmin", r.left()},
            {"ymin", r.top()},
            {"xmax", r.right()},
            {"ymax", r.bottom()},
            {"spatialReference", QJsonObject{{"wkid", wkid}}}};
}

// A point is read from parts[0][0] without a check, so pass shapes that are valid.
QJsonObject toJson(const Shape &shape, bool withSpatialReference)
{
    QJsonObject o;
    switch (shape.type) {
    case Shape::Point:
        o = {{"x", shape.parts[0][0].x()}, {"y", shape.parts[0][0].y()}};
        break;
    case Shape::Envelope:
        o = envelopeJson(shape.bounds(), shape.wkid);
        // envelopeJson() always adds the reference; it is removed so that the condition at the end
        // decides for this type too.
        o.remove("spatialReference");
        break;
    case Shape::Polygon:
    case Shape::Polyline: {
        QJsonArray parts;
        for (const QPolygonF &p : shape.parts)
            parts << writePath(p);
        o.insert(shape.type == Shape::Polygon ? "rings" : "paths", parts);
        break;
    }
    case Shape::Multipoint:
        o.insert("points", writePath(shape.parts.value(0)));
        break;
    case Shape::None:
        return {};
    }
    if (withSpatialReference && shape.wkid)
        o.insert("spatialReference", QJsonObject{{"wkid", shape.wkid}});
    return o;
}

// The direction of the rings does not matter. A point in a hole flips twice and ends outside; one
// on an island within that hole flips three times and ends inside.
bool ringsContain(const QList<QPolygonF> &rings, const QPointF &p)
{
    // Even-odd over all rings, so holes count as outside.
    bool inside = false;
    for (const QPolygonF &r : rings)
        if (r.containsPoint(p, Qt::OddEvenFill))
            inside = !inside;
    return inside;
}

// For a closed feature, the ring must repeat its first point, since the edges are taken from
// neighbouring points.
bool intersects(const Shape &search, const QPolygonF &feature, bool closed)
{
    if (!search.isValid() || feature.isEmpty())
        return false;
    if (search.type == Shape::Point || search.type == Shape::Multipoint) {
        for (const QPointF &p : search.parts[0]) {
            if (closed && feature.containsPoint(p, Qt::OddEvenFill))
                return true;
            // A point on an edge or on a line counts as a hit; the distance must be exactly zero,
            // with no tolerance.
            for (int i = 0; i + 1 < feature.size(); ++i)
                if (segmentDistance(p, feature[i], feature[i + 1]) == 0)
                    return true;
        }
        return false;
    }
    const bool searchArea = search.type == Shape::Polygon || search.type == Shape::Envelope;
    // The cheap rectangle test spares distant features the edge loops, which compare each search
    // edge with each feature edge.
    if (!overlaps(search.bounds(), feature.boundingRect()))
        return false;
    // A vertex of one inside the other, or two edges crossing.
    if (searchArea)
        for (const QPointF &p : feature)
            if (ringsContain(search.parts, p))
                return true;
    // Needed for a search shape lying wholly inside the feature: no feature vertex is in it and no
    // edges cross.
    if (closed)
        for (const QPolygonF &part : search.parts)
            for (const QPointF &p : part)
                if (feature.containsPoint(p, Qt::OddEvenFill))
                    return true;
    // Needed for shapes that cross like a plus sign, such as 0..10 by 4..6 and 4..6 by 0..10,
    // where neither has a vertex inside the other.
    for (const QPolygonF &part : search.parts)
        for (int i = 0; i + 1 < part.size(); ++i)
            for (int k = 0; k + 1 < feature.size(); ++k)
                if (segmentsCross(part[i], part[i + 1], feature[k], feature[k + 1]))
                    return true;
    return false;
}

// `ok` is always written, so it must not be null. Check it before using the result: on failure the
// coordinates are unconverted although wkid already names the target.
Shape project(const Shape &shape, int fromWkid, int toWkid, bool *ok)
{
    const auto known = [](int w) {
        return w == StatePlane::Wkid || w == StatePlane::GeographicWkid;
    };
    *ok = known(fromWkid) && known(toWkid);
    Shape out = shape;
    out.wkid = toWkid;
    if (!*ok || fromWkid == toWkid)
        return out;
    for (QPolygonF &part : out.parts)
        for (QPointF &p : part)
            p = toWkid == StatePlane::GeographicWkid ? StatePlane::toLonLat(p)
                                                     : StatePlane::fromLonLat(p);
    return out;
}

// Puts 32 points on a circle around each vertex and takes the hull of them all, so several parts
// merge into one ring. The flat sides between circle points lie slightly inside the true circle:
// at distance 100, about 99.5 from the vertex. No vertices give an empty ring.
QPolygonF buffer(const QList<QPolygonF> &parts, double distance)
{
    QList<QPointF> pts;
    constexpr int Steps = 32;
    for (const QPolygonF &part : parts)
        for (const QPointF &v : part)
            for (int k = 0; k < Steps; ++k) {
                const double a = 2 * M_PI * k / Steps;
                pts << QPointF(v.x() + distance * std::cos(a), v.y() + distance * std::sin(a));
            }
    QList<QPointF> hull = convexHull(pts);
    std::reverse(hull.begin(), hull.end()); // outer rings run clockwise
    QPolygonF ring(hull);
    if (!ring.isEmpty())
        ring << ring.first();
    return ring;
}

} // namespace CountyGeometry
