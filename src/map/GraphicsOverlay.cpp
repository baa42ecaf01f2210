/*
 * Paints the visible graphics layers of a Map straight onto the item, layer by layer and graphic
 * by graphic, so later ones cover earlier ones. Each geometry is converted from map to item
 * coordinates on every paint, then handed to its symbol as a point or as a path.
 */
#include "GraphicsOverlay.h"

#include "GraphicsLayer.h"
#include "LayerList.h"
#include "Map.h"

#include <QPainter>

namespace {

QPainterPath areaPath(const Map *map, const Geometry &geometry)
{
    QPainterPath path;
    // With odd-even filling a ring inside another one is a hole, whichever way its points run.
    path.setFillRule(Qt::OddEvenFill);
    if (geometry.type() == Geometry::Type::Envelope) {
        const Extent e = geometry.toExtent();
        path.addRect(QRectF(map->toItemPoint(MapPoint(e.xmin(), e.ymax())),
                            map->toItemPoint(MapPoint(e.xmax(), e.ymin())))
                         .normalized());
        return path;
    }
    for (const Polygon::Ring &ring : geometry.toPolygon().rings()) {
        if (ring.size() < 2)
            continue;
        QPolygonF points;
        points.reserve(ring.size());
        for (const QPointF &p : ring)
            points.append(map->toItemPoint(MapPoint(p.x(), p.y())));
        path.addPolygon(points);
        path.closeSubpath();
    }
    return path;
}

} // namespace

GraphicsOverlay::GraphicsOverlay(Map *map) : QQuickPaintedItem(map), m_map(map)
{
    // Mouse presses pass through to the items beneath.
    setAcceptedMouseButtons(Qt::NoButton);
}

void GraphicsOverlay::paint(QPainter *painter)
{
    const LayerList *layers = m_map->layers();
    // Without a valid extent there is no view to convert map coordinates into.
    if (!layers || !m_map->extent().isValid())
        return;
    // The margin keeps markers whose centre lies just outside: a point at x = -50 is still
    // painted, one at x = -70 is not.
    const QRectF visible = boundingRect().adjusted(-64, -64, 64, 64);
    for (Layer *layer : layers->layers()) {
        auto *graphics = qobject_cast<GraphicsLayer *>(layer);
        if (!graphics || !graphics->isVisible() || graphics->opacity() <= 0)
            continue;
        painter->setOpacity(graphics->opacity());
        for (const auto &graphic : graphics->graphics()) {
            const auto symbol = graphic->symbol();
            const Geometry geometry = graphic->geometry();
            if (!symbol || geometry.isNull())
                continue;
            if (geometry.type() == Geometry::Type::Point) {
                const QPointF p = m_map->toItemPoint(geometry.toPoint());
                if (visible.contains(p))
                    symbol->paintPoint(painter, p);
                continue;
            }
            const QPainterPath path = areaPath(m_map, geometry);
            // A path without rings has an empty bounding rectangle, which intersects nothing, so
            // it is skipped here too.
            if (path.boundingRect().intersects(visible))
                symbol->paintArea(painter, path);
        }
    }
}
