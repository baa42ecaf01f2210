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

QFuture<SparseImage> decodeSparse(QByteArray bytes)
{
    return QtConcurrent::run([bytes = std::move(bytes)] {
        QImage image = decoded(bytes);
        QList<QRect> parts = visibleParts(image);
        return SparseImage{std::move(image), std::move(parts)};
    });
}

QList<QRect> visibleParts(const QImage &image)
{
    if (image.isNull())
        return {};
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        return {image.rect()};
    // Blocks of this side are looked at; runs of visible blocks along a band become parts,
    // and a part grows downwards while the band below has a run of the same span. Fewer,
    // larger parts cost the scene graph less than they save in reading.
    constexpr int block = 64;
    const int columns = (image.width() + block - 1) / block;
    QList<QRect> parts;
    QList<QRect> growing; // parts that end at the band above
    QList<bool> visible(columns);
    for (int top = 0; top < image.height(); top += block) {
        const int bottom = std::min(top + block, image.height());
        visible.fill(false);
        for (int y = top; y < bottom; ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int column = 0; column < columns; ++column) {
                if (visible[column])
                    continue;
                const int end = std::min((column + 1) * block, image.width());
                for (int x = column * block; x < end; ++x) {
                    if (qAlpha(line[x]) != 0) {
                        visible[column] = true;
                        break;
                    }
                }
            }
        }
        QList<QRect> band;
        for (int column = 0; column < columns;) {
            if (!visible[column]) {
                ++column;
                continue;
            }
            const int first = column;
            while (column < columns && visible[column])
                ++column;
            const int left = first * block;
            const int right = std::min(column * block, image.width());
            QRect run(left, top, right - left, bottom - top);
            const auto above = std::find_if(growing.begin(), growing.end(), [&](const QRect &r) {
                return r.left() == run.left() && r.right() == run.right();
            });
            if (above != growing.end()) {
                run.setTop(above->top());
                growing.erase(above);
            }
            band.append(run);
        }
        parts += growing;
        growing = band;
    }
    parts += growing;
    return parts;
}

} // namespace ImageDecoding
