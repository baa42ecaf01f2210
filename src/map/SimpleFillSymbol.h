#pragma once

#include "Symbol.h"

#include <QColor>

// An area filled with a colour or not at all, with an outline of a colour, opacity and width.
class SimpleFillSymbol : public Symbol
{
public:
    enum class Style
    {
        Solid,
        Null
    };
    struct Outline
    {
        Qt::PenStyle style = Qt::SolidLine;
        QColor color = Qt::black;
        double alpha = 1.0; // outline opacity, 0..1
        double width = 1.0; // in item pixels
    };

    SimpleFillSymbol(Style style, const QColor &fill, const Outline &outline);

    Style style() const { return m_style; }
    QColor fillColor() const { return m_fill; }
    Outline outline() const { return m_outline; }

    void paintArea(QPainter *painter, const QPainterPath &area) const override;
    // A point shows as a small square of the same look.
    void paintPoint(QPainter *painter, const QPointF &point) const override;

private:
    Style m_style;
    QColor m_fill;
    Outline m_outline;
};
