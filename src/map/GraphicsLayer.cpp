/*
 * Keeps the list of shared graphics and passes their changed() signals on as the layer's
 * contentChanged(), which is also emitted when the list itself changes. A graphic is connected
 * exactly while it is listed.
 */
#include "GraphicsLayer.h"

GraphicsLayer::GraphicsLayer(QObject *parent) : Layer({}, nullptr, parent) {}

void GraphicsLayer::add(std::shared_ptr<Graphic> graphic)
{
    if (!graphic || m_graphics.contains(graphic))
        return;
    // Must come before the move below, which leaves graphic empty.
    connect(graphic.get(), &Graphic::changed, this, &Layer::contentChanged);
    m_graphics.append(std::move(graphic));
    emit contentChanged();
}

void GraphicsLayer::remove(const Graphic *graphic)
{
    for (qsizetype i = 0; i < m_graphics.size(); ++i) {
        if (m_graphics[i].get() == graphic) {
            // Disconnected before the removal, since a graphic held elsewhere lives on and would
            // keep signalling this layer.
            m_graphics[i]->disconnect(this);
            m_graphics.removeAt(i);
            emit contentChanged();
            return;
        }
    }
}

void GraphicsLayer::clear()
{
    if (m_graphics.isEmpty())
        return;
    for (const auto &graphic : std::as_const(m_graphics))
        graphic->disconnect(this);
    m_graphics.clear();
    emit contentChanged();
}
