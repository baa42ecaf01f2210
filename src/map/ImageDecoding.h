#pragma once

#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QList>
#include <QRect>

// Decodes image bytes on the thread pool, ready for the scene graph: an opaque picture as RGB32
// (drawn by copying, without blending), one with transparent pixels as premultiplied ARGB.
namespace ImageDecoding {
QFuture<QImage> decode(QByteArray bytes);

// A picture and the rectangles of it that hold any pixel not wholly transparent (the whole
// picture when it is opaque). Drawn part by part, its empty stretches are not even read: an
// export image of lines and labels is mostly empty.
struct SparseImage
{
    QImage image;
    QList<QRect> parts;
};
QFuture<SparseImage> decodeSparse(QByteArray bytes);
QList<QRect> visibleParts(const QImage &image);
} // namespace ImageDecoding
