/*
 * Draws an image centred on a point, scaled to the wanted size.
 */
#include "PictureMarkerSymbol.h"

#include <QPainter>

PictureMarkerSymbol::PictureMarkerSymbol(const QImage &image, const QSizeF &size,
                                         const QPointF &offset)
    : m_image(image), m_size(size), m_offset(offset)
{}

PictureMarkerSymbol::PictureMarkerSymbol(const QString &path, const QSizeF &size,
                                         const QPointF &offset)
    : PictureMarkerSymbol(QImage(path), size, offset)
{}

void PictureMarkerSymbol::paintPoint(QPainter *painter, const QPointF &point) const
{
    // A path that could not be loaded gives a null image, which draws nothing.
    if (m_image.isNull())
        return;
    const QSizeF size = m_size.isEmpty() ? QSizeF(m_image.size()) : m_size;
    // Item y runs downwards, so the offset's y is subtracted: an offset of 10 moves a point at y
    // 100 to 90.
    const QPointF center(point.x() + m_offset.x(), point.y() - m_offset.y());
    const QRectF target(center.x() - size.width() / 2, center.y() - size.height() / 2, size.width(),
                        size.height());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(target, m_image);
}
