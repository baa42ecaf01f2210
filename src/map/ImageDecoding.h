#pragma once

#include <QByteArray>
#include <QFuture>
#include <QImage>

// Decodes image bytes on the thread pool, ready for the scene graph (premultiplied ARGB).
namespace ImageDecoding {
QFuture<QImage> decode(QByteArray bytes);
}
