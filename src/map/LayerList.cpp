/*
 * Keeps the layers in order and tells listeners of each insertion and removal. The list is changed
 * before the signals go out, so a handler that reads it sees the new state.
 */
#include "LayerList.h"

#include "Layer.h"

LayerList::LayerList(QObject *parent) : QObject(parent) {}

Layer *LayerList::at(int index) const
{
    return index >= 0 && index < m_layers.size() ? m_layers[index] : nullptr;
}

int LayerList::indexOf(const Layer *layer) const
{
    return int(m_layers.indexOf(layer));
}

Layer *LayerList::layerById(const QString &id) const
{
    for (Layer *layer : m_layers) {
        if (layer->id() == id)
            return layer;
    }
    return nullptr;
}

void LayerList::append(Layer *layer)
{
    insert(count(), layer);
}

void LayerList::insert(int index, Layer *layer)
{
    // Null and repeated layers are ignored, so a layer stands in the list at most once and one
    // search is enough to remove it.
    if (!layer || m_layers.contains(layer))
        return;
    index = std::clamp(index, 0, count());
    if (!layer->parent())
        layer->setParent(this);
    // A layer deleted elsewhere leaves the list.
    connect(layer, &QObject::destroyed, this, [this, layer] {
        const int i = int(m_layers.indexOf(layer));
        if (i >= 0) {
            Layer *gone = m_layers.takeAt(i);
            emit layerRemoved(i, gone);
            emit countChanged();
        }
    });
    m_layers.insert(index, layer);
    emit layerInserted(index, layer);
    emit countChanged();
}

Layer *LayerList::takeAt(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    Layer *layer = m_layers.takeAt(index);
    // Drops the destroyed handler, so a later deletion by the new owner does not reach this list.
    layer->disconnect(this);
    if (layer->parent() == this)
        layer->setParent(nullptr);
    emit layerRemoved(index, layer);
    emit countChanged();
    return layer;
}
