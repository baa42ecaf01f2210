#pragma once

#include <QPainterPath>
#include <QPointF>

class QPainter;

// How a graphic is drawn. Symbols are immutable and shared between graphics.
class Symbol
{
public:
    virtual ~Symbol() = default;
    // An area (polygon or extent) in item coordinates.
    virtual void paintArea(QPainter *painter, const QPainterPath &area) const;
    // A point in item coordinates.
    virtual void paintPoint(QPainter *painter, const QPointF &point) const;
};
