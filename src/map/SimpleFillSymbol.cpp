/*
 * Fills and outlines an area; a point is turned into a small square and takes the same path.
 */
#include "SimpleFillSymbol.h"

#include <QPainter>

SimpleFillSymbol::SimpleFillSymbol(Style style, const QColor &fill, const Outline &outline)
    : m_style(style), m_fill(fill), m_outline(outline)
{}

void SimpleFillSymbol::paintArea(QPainter *painter, const QPainterPath &area) const
{
    // Keeps the antialiasing hint from reaching what the caller paints next.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (m_style == Style::Solid)
        painter->fillPath(area, m_fill);
    if (m_outline.style != Qt::NoPen && m_outline.width > 0) {
        QColor color = m_outline.color;
        // The two opacities multiply: a colour at 0.5 with an outline alpha of 0.5 is drawn at
        // 0.25.
        color.setAlphaF(float(color.alphaF() * m_outline.alpha));
        QPen pen(color, m_outline.width, m_outline.style);
        pen.setJoinStyle(Qt::RoundJoin);
        painter->strokePath(area, pen);
    }
    painter->restore();
}

void SimpleFillSymbol::paintPoint(QPainter *painter, const QPointF &point) const
{
    QPainterPath square;
    square.addRect(QRectF(point.x() - 4, point.y() - 4, 8, 8));
    paintArea(painter, square);
}
