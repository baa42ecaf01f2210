/*
 * Paints one image, centred and in proportion, into a Quick item; a new image or a new item size
 * moves the target rectangle that paint() draws into.
 */
#include "PhotoViewPicture.h"

#include <QPainter>

PhotoViewPicture::PhotoViewPicture(QQuickItem *parent) : QQuickPaintedItem(parent) {}

void PhotoViewPicture::setImage(const QImage &image)
{
    // Copies that share pixel data have the same key, so setting the same image again costs no
    // repaint.
    if (image.cacheKey() == m_image.cacheKey())
        return;
    m_image = image;
    emit imageChanged();
    emit pictureRectChanged();
    update();
}

QRectF PhotoViewPicture::letterbox(const QSizeF &picture, const QRectF &area)
{
    if (picture.isEmpty() || area.isEmpty())
        return {};
    // A 400 x 300 picture in a 200 x 200 area becomes 200 x 150, placed 25 down.
    const QSizeF fitted = picture.scaled(area.size(), Qt::KeepAspectRatio);
    return QRectF(area.x() + (area.width() - fitted.width()) / 2,
                  area.y() + (area.height() - fitted.height()) / 2, fitted.width(),
                  fitted.height());
}

QRectF PhotoViewPicture::pictureRect() const
{
    return m_image.isNull() ? QRectF() : letterbox(m_image.size(), QRectF(0, 0, width(), height()));
}

void PhotoViewPicture::paint(QPainter *painter)
{
    const QRectF target = pictureRect();
    if (target.isEmpty())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(target, m_image);
}

void PhotoViewPicture::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // The rectangle is in the item's own coordinates, so a mere move leaves it unchanged.
    if (newGeometry.size() != oldGeometry.size())
        emit pictureRectChanged();
}
