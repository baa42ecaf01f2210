#pragma once

#include "Symbol.h"

#include <QImage>
#include <QSizeF>

// A picture centred on a point (moved by the offset, y upwards), drawn at size in item pixels;
// an empty size draws the picture at its own size.
class PictureMarkerSymbol : public Symbol
{
public:
    explicit PictureMarkerSymbol(const QImage &image, const QSizeF &size = {},
                                 const QPointF &offset = {});
    // Loads the picture from a file or resource path (":/…").
    explicit PictureMarkerSymbol(const QString &path, const QSizeF &size = {},
                                 const QPointF &offset = {});

    QImage image() const { return m_image; }
    QSizeF size() const { return m_size; }
    QPointF offset() const { return m_offset; }

    void paintPoint(QPainter *painter, const QPointF &point) const override;

private:
    QImage m_image;
    QSizeF m_size;
    QPointF m_offset;
};
