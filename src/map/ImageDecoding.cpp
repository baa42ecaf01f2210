#include "ImageDecoding.h"

#include <QtConcurrent/QtConcurrentRun>

namespace ImageDecoding {

QFuture<QImage> decode(QByteArray bytes)
{
    return QtConcurrent::run([bytes = std::move(bytes)] {
        QImage image;
        if (!image.loadFromData(bytes))
            return QImage();
        return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    });
}

} // namespace ImageDecoding
