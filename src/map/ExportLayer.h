#pragma once

#include "Layer.h"

#include <QSize>
#include <QUrl>

// A layer that the server draws on request, one image per view: the Map asks for an image when
// its view settles and draws it at the extent that it was made for.
class ExportLayer : public Layer
{
    Q_OBJECT
public:
    using Layer::Layer;

    // The request for an image of extent at size pixels, or an empty URL when there is nothing
    // to draw. pixelRatio is device pixels per interface unit: a server that draws lines and
    // labels draws them that much larger, so that they keep their size on a denser screen.
    virtual QUrl exportUrl(const Extent &extent, const QSize &size, qreal pixelRatio = 1) const = 0;

protected:
    // bbox, bboxSR, imageSR and size, as both export operations take them.
    static QList<QPair<QString, QString>> imageParameters(const Extent &extent, const QSize &size);
};
