#pragma once

#include <QList>
#include <QObject>
#include <QString>

class Layer;

// The ordered layers of a map, bottom first. Several Map items may show one list. A layer
// without a parent is adopted by the list when added.
class LayerList : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    explicit LayerList(QObject *parent = nullptr);

    int count() const { return int(m_layers.size()); }
    bool isEmpty() const { return m_layers.isEmpty(); }
    Q_INVOKABLE Layer *at(int index) const;
    QList<Layer *> layers() const { return m_layers; }
    int indexOf(const Layer *layer) const;
    // The first layer with this id, or null.
    Q_INVOKABLE Layer *layerById(const QString &id) const;

    void append(Layer *layer);
    void insert(int index, Layer *layer);
    // Removes the layer from the list; a layer the list adopted is given back without parent.
    Layer *takeAt(int index);

signals:
    void layerInserted(int index, Layer *layer);
    void layerRemoved(int index, Layer *layer);
    void countChanged();

private:
    QList<Layer *> m_layers;
};
