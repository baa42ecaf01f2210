/*
 * Paints the graphics layers of a Map into an image no larger than the part of the view they
 * cover. A first pass converts each graphic to item coordinates, drops what cannot be seen or
 * drawn, and unites the bounds of the rest. The second pass paints the collected items in the same
 * order into an image of that size. The image's position goes back with it, so that the caller can
 * place it.
 */
#include "GraphicsPainter.h"

#include "GraphicsLayer.h"
#include "LayerList.h"
#include "Map.h"
#include "PictureMarkerSymbol.h"

#include <QPainter>

#include <cmath>

namespace GraphicsPainter {
namespace {

// Room around a shape for its outline and around a point for its marker.
constexpr int strokeMargin = 8;
constexpr int markerMargin = 64;

QPainterPath areaPath(const Map &map, const Geometry &geometry)
{
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    if (geometry.type() == Geometry::Type::Envelope) {
        const Extent e = geometry.toExtent();
        path.addRect(QRectF(map.toItemPoint(MapPoint(e.xmin(), e.ymax())),
                            map.toItemPoint(MapPoint(e.xmax(), e.ymin())))
                         .normalized());
        return path;
    }
    const Polygon polygon = geometry.toPolygon(); // rings() refers into it
    for (const Polygon::Ring &ring : polygon.rings()) {
        if (ring.size() < 2)
            continue;
        QPolygonF points;
        points.reserve(ring.size());
        for (const QPointF &p : ring) {
            // One coordinate that is not finite drops the whole shape, not just its ring.
            if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
                return {}; // not drawable
            points.append(map.toItemPoint(MapPoint(p.x(), p.y())));
        }
        path.addPolygon(points);
        path.closeSubpath();
    }
    return path;
}

struct Item
{
    // Borrowed: the graphic keeps its symbol alive, so no symbol may be replaced between
    // collecting the items and painting them.
    const Symbol *symbol;
    double opacity;
    QPainterPath area; // empty for a point
    QPointF point;
};

} // namespace

Picture paint(const Map &map)
{
    const LayerList *layers = map.layers();
    if (!layers || !map.extent().isValid())
        return {};
    // Rounded up, so that a view 800.5 wide also covers its last, partial pixel.
    const QRect view(0, 0, int(std::ceil(map.width())), int(std::ceil(map.height())));
    QList<Item> items;
    QRect bounds;
    for (Layer *layer : layers->layers()) {
        auto *graphics = qobject_cast<GraphicsLayer *>(layer);
        if (!graphics || !graphics->isVisible() || graphics->opacity() <= 0)
            continue;
        for (const auto &graphic : graphics->graphics()) {
            const auto symbol = graphic->symbol();
            const Geometry geometry = graphic->geometry();
            if (!symbol || geometry.isNull())
                continue;
            Item item{symbol.get(), graphics->opacity(), {}, {}};
            // Bounds are cut to the view before they become whole pixels: a shape far
            // outside it, or not finite, must not overflow an int.
            QRectF itemBounds;
            if (geometry.type() == Geometry::Type::Point) {
                item.point = map.toItemPoint(geometry.toPoint());
                if (!std::isfinite(item.point.x()) || !std::isfinite(item.point.y()))
                    continue;
                itemBounds =
                    QRectF(item.point, QSizeF(0, 0))
                        .adjusted(-markerMargin, -markerMargin, markerMargin, markerMargin);
            } else {
                item.area = areaPath(map, geometry);
                if (item.area.isEmpty())
                    continue; // nothing to outline (a polygon without rings)
                itemBounds = item.area.boundingRect().adjusted(-strokeMargin, -strokeMargin,
                                                               strokeMargin, strokeMargin);
            }
            // In a view 800 wide, a point at x = -50 has bounds from -114 to 14, cut to 0 to 14,
            // and is kept; one at x = -64 ends at 0, leaves nothing and is skipped.
            itemBounds &= QRectF(view);
            if (itemBounds.isEmpty())
                continue;
            // toAlignedRect rounds outwards, so 10.4 to 20.2 becomes 10 to 21 and no edge pixel is
            // lost. The first item sets the bounds, as uniting with a null rectangle gives the
            // other one.
            bounds |= itemBounds.toAlignedRect() & view;
            items.append(item);
        }
    }
    if (items.isEmpty())
        return {};

    // At device pixels, so that outlines are as sharp as the app's own drawing.
    const qreal ratio = map.pixelRatio();
    // Bounds of 100 by 50 at a ratio of 2 give an image of 200 by 100 pixels. With the ratio set
    // on the image, the painter still works in item units.
    Picture picture{QImage(bounds.size() * ratio, QImage::Format_ARGB32_Premultiplied),
                    bounds.topLeft()};
    picture.image.setDevicePixelRatio(ratio);
    // A new QImage holds uninitialised pixels.
    picture.image.fill(Qt::transparent);
    QPainter painter(&picture.image);
    // Moves the corner of the bounds to the image's origin, so that the items can be painted with
    // their item coordinates.
    painter.translate(-bounds.topLeft());
    for (const Item &item : std::as_const(items)) {
        painter.setOpacity(item.opacity);
        // An empty area marks a point here, because shapes with an empty path were dropped in the
        // first pass.
        if (item.area.isEmpty())
            item.symbol->paintPoint(&painter, item.point);
        else
            item.symbol->paintArea(&painter, item.area);
    }
    return picture;
}

} // namespace GraphicsPainter
