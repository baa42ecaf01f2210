/*
 * Supplies what ExportLayer needs for an image service: the extents read from the service's
 * description, and the URL that asks for a picture of a given extent and size.
 */
#include "ImageServiceLayer.h"

#include "MapRequests.h"

#include <QNetworkReply>

ImageServiceLayer::ImageServiceLayer(const QUrl &url, QNetworkAccessManager *network,
                                     QObject *parent)
    : ExportLayer(url, network, parent)
{}

void ImageServiceLayer::startLoading()
{
    loadServiceDescription([this](const QJsonObject &json) {
        const Extent extent = Extent::fromJson(json.value(QStringLiteral("extent")).toObject());
        const SpatialReference sr = extent.spatialReference();
        const QJsonObject full = json.value(QStringLiteral("fullExtent")).toObject();
        const QJsonObject initial = json.value(QStringLiteral("initialExtent")).toObject();
        // "extent" stands in for a full or initial extent that the description lacks, and its
        // spatial reference is handed on for reading the two others.
        setServiceExtents(sr, full.isEmpty() ? extent : Extent::fromJson(full, sr),
                          initial.isEmpty() ? extent : Extent::fromJson(initial, sr));
        return QString();
    });
}

// The pixel ratio does not enter the URL. An invalid extent or an empty size gives an empty URL.
QUrl ImageServiceLayer::exportUrl(const Extent &extent, const QSize &size, qreal) const
{
    if (!extent.isValid() || size.isEmpty())
        return {};
    MapRequests::Parameters parameters = imageParameters(extent, size);
    // f=image asks for the picture itself instead of JSON that describes it.
    parameters += MapRequests::Parameters{{"format", "jpgpng"}, {"f", "image"}};
    return MapRequests::withQuery(MapRequests::appendPath(url(), QStringLiteral("exportImage")),
                                  parameters);
}
