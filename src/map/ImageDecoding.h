#pragma once

#include <QByteArray>
#include <QFuture>
#include <QImage>

// Decodes image bytes on the thread pool, ready for the scene graph: an opaque picture as RGB32
// (drawn by copying, without blending), one with transparent pixels as premultiplied ARGB.
namespace ImageDecoding {
QFuture<QImage> decode(QByteArray bytes);
}
