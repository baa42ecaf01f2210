/*
 * Plugs an image service into ExportLayer by overriding two steps: reading the service's
 * description and building the URL of an export request.
 */
#pragma once

#include "ExportLayer.h"

// An image service drawn on request through {url}/exportImage.
class ImageServiceLayer : public ExportLayer
{
    Q_OBJECT
public:
    explicit ImageServiceLayer(const QUrl &url, QNetworkAccessManager *network = nullptr,
                               QObject *parent = nullptr);

    QUrl exportUrl(const Extent &extent, const QSize &size, qreal pixelRatio = 1) const override;

protected:
    void startLoading() override;
};
