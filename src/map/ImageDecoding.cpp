#include "ImageDecoding.h"

#include <QtConcurrent/QtConcurrentRun>

namespace ImageDecoding {
namespace {

bool everyPixelOpaque(const QImage &premultiplied)
{
    for (int y = 0; y < premultiplied.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(premultiplied.constScanLine(y));
        for (int x = 0; x < premultiplied.width(); ++x) {
            if (qAlpha(line[x]) != 255)
                return false;
        }
    }
    return true;
}

QImage decoded(const QByteArray &bytes)
{
    QImage image;
    if (!image.loadFromData(bytes))
        return QImage();
    if (!image.hasAlphaChannel())
        return std::move(image).convertToFormat(QImage::Format_RGB32);
    QImage premultiplied = std::move(image).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // PNG tiles carry an alpha channel that most never use. Here, not on the UI thread where
    // the scene graph would look for it again on every new texture.
    if (everyPixelOpaque(premultiplied))
        premultiplied.reinterpretAsFormat(QImage::Format_RGB32);
    return premultiplied;
}

} // namespace

QFuture<QImage> decode(QByteArray bytes)
{
    return QtConcurrent::run([bytes = std::move(bytes)] { return decoded(bytes); });
}

} // namespace ImageDecoding
