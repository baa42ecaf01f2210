#pragma once

#include <QPointer>
#include <QQuickPaintedItem>

class Map;

// Draws the graphics layers of a Map above its image layers. A painted item, so that it looks
// the same under the software and the hardware scene graph.
class GraphicsOverlay : public QQuickPaintedItem
{
    Q_OBJECT
public:
    explicit GraphicsOverlay(Map *map);

    void paint(QPainter *painter) override;

private:
    Map *m_map;
};
