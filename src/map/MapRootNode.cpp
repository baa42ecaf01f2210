/*
 * Brings a retained scene graph into line with the groups of one frame instead of building it
 * anew. Each sync walks the opacity nodes in step with the groups, and the image nodes of each in
 * step with its rectangles: nodes are reused by position, created where the walk runs out and
 * deleted where it ends early. Textures live beside the nodes in a hash and are stamped with the
 * frame number when used. Those left with an older stamp are deleted last, once no node points to
 * them.
 */
#include "MapRootNode.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGOpacityNode>
#include <QSGTexture>

#include <cmath>

MapRootNode::~MapRootNode()
{
    // The children go first: they use the textures.
    removeAllChildNodes();
    for (const Texture &texture : std::as_const(m_textures))
        delete texture.texture;
}

void MapRootNode::sync(QQuickWindow *window, const QMatrix4x4 &sceneMatrix,
                       const QTransform &itemToDevice, const QList<MapDrawGroup> &groups)
{
    // Advanced before any drawing, so that every stamp in m_textures is out of date until this
    // frame renews it.
    ++m_frame;
    setCombinedMatrix(sceneMatrix);
    QSGNode *groupNode = firstChild();
    for (const MapDrawGroup &group : groups) {
        const bool freshGroup = !groupNode;
        // The cast holds because sync appends nothing but opacity nodes to the root, and nothing
        // but image nodes to those.
        auto *opacity = freshGroup ? new QSGOpacityNode : static_cast<QSGOpacityNode *>(groupNode);
        opacity->setOpacity(group.opacity);
        QSGNode *imageNode = opacity->firstChild();
        // One image node for this rectangle of the image, the next one of the group.
        const auto place = [&](const Texture &texture, const QRectF &target, const QRectF &source,
                               QSGTexture::Filtering filtering) {
            const bool fresh = !imageNode;
            auto *node = fresh ? window->createImageNode() : static_cast<QSGImageNode *>(imageNode);
            // Setters are called only for a change: each marks the node, and a marked node
            // is drawn again with every image it overlaps.
            if (node->texture() != texture.texture)
                node->setTexture(texture.texture);
            if (fresh || node->filtering() != filtering)
                node->setFiltering(filtering);
            if (fresh || node->rect() != target)
                node->setRect(target);
            if (fresh || node->sourceRect() != source) {
                node->setSourceRect(source);
                // The software image node does not mark itself for a new source rectangle.
                node->markDirty(DirtyMaterial);
            }
            // Added once complete: the software renderer reads a node when it is added.
            if (fresh)
                opacity->appendChildNode(node);
            // A node just appended is the last child, so this becomes null and the next rectangle
            // gets a new node too.
            imageNode = node->nextSibling();
        };
        for (const MapDrawImage &image : group.images) {
            auto texture = m_textures.find(image.image.cacheKey());
            if (texture == m_textures.end())
                texture = m_textures.insert(image.image.cacheKey(),
                                            {window->createTextureFromImage(image.image), 0});
            texture->frame = m_frame;
            const QRectF source = image.source.isNull() ? QRectF(image.image.rect()) : image.source;
            // A scaled or shifted image is drawn whole and smoothed; its parts are ignored.
            if (!drawnOneToOne(itemToDevice, image.target, source)) {
                place(*texture, image.target, source, QSGTexture::Linear);
                continue;
            }
            if (image.parts.isEmpty()) {
                place(*texture, image.target, source, QSGTexture::Nearest);
                continue;
            }
            // Pixel for pixel, the parts land exactly where the whole would.
            const double sx = image.target.width() / source.width();
            const double sy = image.target.height() / source.height();
            // With 256 source pixels on a target 128 wide, sx is 0.5: a part at x 64, 32 wide,
            // lands 32 right of the target's left edge and is 16 wide.
            for (const QRect &part : image.parts) {
                const QRectF target(image.target.x() + (part.x() - source.x()) * sx,
                                    image.target.y() + (part.y() - source.y()) * sy,
                                    part.width() * sx, part.height() * sy);
                place(*texture, target, QRectF(part), QSGTexture::Nearest);
            }
        }
        // Whatever the walk did not reach is left from an earlier frame; for a group without
        // images that is every child.
        removeFrom(opacity, imageNode);
        if (freshGroup)
            appendChildNode(opacity);
        groupNode = opacity->nextSibling();
    }
    removeFrom(this, groupNode);
    // The image nodes do not own their textures. This runs after the nodes were given new textures
    // or deleted, since a node must not keep a deleted one.
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        if (it->frame != m_frame) {
            delete it->texture;
            it = m_textures.erase(it);
        } else {
            ++it;
        }
    }
}

// At scale 2 a target at x 10.5, 128 wide, starts at device pixel 21 and covers 256 pixels, so a
// 256 pixel source passes; at scale 1.5 it would start at 15.75 and fail.
bool MapRootNode::drawnOneToOne(const QTransform &itemToDevice, const QRectF &target,
                                const QRectF &source)
{
    // Mirroring has to be refused here, because mapRect returns a normalized rectangle that no
    // longer shows it.
    if (itemToDevice.type() > QTransform::TxScale || itemToDevice.m11() <= 0 ||
        itemToDevice.m22() <= 0)
        return false;
    const QRectF device = itemToDevice.mapRect(target);
    const auto near = [](qreal a, qreal b) { return std::abs(a - b) < 1e-6; };
    const auto whole = [near](qreal v) { return near(v, std::round(v)); };
    return whole(device.x()) && whole(device.y()) && whole(source.x()) && whole(source.y()) &&
           near(device.width(), source.width()) && near(device.height(), source.height());
}

void MapRootNode::removeFrom(QSGNode *parent, QSGNode *first)
{
    while (first) {
        // Read before the removal, which cuts the node's link to its siblings.
        QSGNode *next = first->nextSibling();
        parent->removeChildNode(first);
        delete first;
        first = next;
    }
}
