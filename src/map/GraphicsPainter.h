#pragma once

#include <QImage>
#include <QPoint>

class Map;

// Paints the graphics layers of a Map into one picture that the Map draws above its image
// layers, so that they look the same under the software and the hardware scene graph.
namespace GraphicsPainter {

struct Picture
{
    QImage image;   // empty when no graphic is in view
    QPoint topLeft; // in item coordinates
};

Picture paint(const Map &map);

} // namespace GraphicsPainter
