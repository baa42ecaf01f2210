#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSGTransformNode>

class QQuickWindow;
class QSGTexture;

// The drawn images, one opacity node per layer, kept from frame to frame and changed where
// the picture changed: a node whose image, place and filtering stay is not marked, so that the
// software renderer draws again only what changed. Textures are shared by QImage::cacheKey;
// one not drawn in a frame is released. The root is a transform node that carries the item's
// place in the window: the software scene graph of Qt 6.4 places a node added under an item
// already on screen by the nearest transform node's combined matrix, which it does not keep up
// to date itself.
struct MapDrawImage
{
    QImage image;
    QRectF target;
    QRectF source; // null: the whole image
    // Of the whole image, the parts to draw alone when it is drawn one to one; none: the whole.
    QList<QRect> parts;
};

struct MapDrawGroup
{
    double opacity = 1;
    QList<MapDrawImage> images;
};

class MapRootNode : public QSGTransformNode
{
public:
    ~MapRootNode() override;

    // sceneMatrix: item to window coordinates; itemToDevice: item to device pixels.
    void sync(QQuickWindow *window, const QMatrix4x4 &sceneMatrix, const QTransform &itemToDevice,
              const QList<MapDrawGroup> &groups);

    // True when source maps pixel for pixel onto whole device pixels at target, so that
    // smoothing would change nothing (and only cost the raster engine its fast path).
    static bool drawnOneToOne(const QTransform &itemToDevice, const QRectF &target,
                              const QRectF &source);

private:
    struct Texture
    {
        QSGTexture *texture = nullptr;
        quint64 frame = 0; // the last frame that drew it
    };

    // Removes and deletes first and the siblings after it.
    static void removeFrom(QSGNode *parent, QSGNode *first);

    QHash<qint64, Texture> m_textures;
    quint64 m_frame = 0;
};
