#include "MapRootNode.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGOpacityNode>
#include <QSGTexture>
#include <QSet>

MapRootNode::~MapRootNode()
{
    // The children go first: they use the textures.
    removeAllChildNodes();
    qDeleteAll(m_textures);
}

void MapRootNode::sync(QQuickWindow *window, const QMatrix4x4 &sceneMatrix,
                       const QList<MapDrawGroup> &groups)
{
    setCombinedMatrix(sceneMatrix);
    QSet<qint64> used;
    QSGNode *groupNode = firstChild();
    for (const MapDrawGroup &group : groups) {
        const bool freshGroup = !groupNode;
        auto *opacity = freshGroup ? new QSGOpacityNode : static_cast<QSGOpacityNode *>(groupNode);
        opacity->setOpacity(group.opacity);
        QSGNode *imageNode = opacity->firstChild();
        for (const MapDrawImage &image : group.images) {
            const bool fresh = !imageNode;
            auto *node = fresh ? window->createImageNode() : static_cast<QSGImageNode *>(imageNode);
            const qint64 key = image.image.cacheKey();
            used.insert(key);
            QSGTexture *texture = m_textures.value(key);
            if (!texture) {
                texture = window->createTextureFromImage(image.image);
                m_textures.insert(key, texture);
            }
            if (node->texture() != texture)
                node->setTexture(texture);
            node->setFiltering(QSGTexture::Linear);
            node->setRect(image.target);
            node->setSourceRect(image.source.isNull() ? QRectF(image.image.rect()) : image.source);
            // Added once complete: the software renderer reads a node when it is added.
            if (fresh)
                opacity->appendChildNode(node);
            imageNode = node->nextSibling();
        }
        removeFrom(opacity, imageNode);
        if (freshGroup)
            appendChildNode(opacity);
        groupNode = opacity->nextSibling();
    }
    removeFrom(this, groupNode);
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        if (!used.contains(it.key())) {
            delete it.value();
            it = m_textures.erase(it);
        } else {
            ++it;
        }
    }
}

void MapRootNode::removeFrom(QSGNode *parent, QSGNode *first)
{
    while (first) {
        QSGNode *next = first->nextSibling();
        parent->removeChildNode(first);
        delete first;
        first = next;
    }
}
