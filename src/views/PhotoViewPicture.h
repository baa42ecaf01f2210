#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// A photo of the photos screen drawn whole into the item: scaled with its proportions kept
// and centred, the free space on two sides left empty.
class PhotoViewPicture : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged)
    // Where the picture lands inside the item; empty without a picture.
    Q_PROPERTY(QRectF pictureRect READ pictureRect NOTIFY pictureRectChanged)
public:
    explicit PhotoViewPicture(QQuickItem *parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage &image);
    QRectF pictureRect() const;

    // The largest rectangle of the picture's proportions inside area, centred in it.
    static QRectF letterbox(const QSizeF &picture, const QRectF &area);

    void paint(QPainter *painter) override;

signals:
    void imageChanged();
    void pictureRectChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    QImage m_image;
};
