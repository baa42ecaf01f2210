#pragma once

#include "Graphic.h"
#include "Layer.h"

#include <QList>

#include <memory>

// Graphics drawn above the image layers, in the order added. Loaded as soon as it exists.
class GraphicsLayer : public Layer
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY contentChanged)
public:
    explicit GraphicsLayer(QObject *parent = nullptr);

    QList<std::shared_ptr<Graphic>> graphics() const { return m_graphics; }
    int count() const { return int(m_graphics.size()); }
    void add(std::shared_ptr<Graphic> graphic);
    void remove(const Graphic *graphic);
    void clear();

private:
    QList<std::shared_ptr<Graphic>> m_graphics;
};
