#include "ImageServiceLayer.h"

#include "MapRequests.h"

#include <QNetworkReply>

ImageServiceLayer::ImageServiceLayer(const QUrl &url, QNetworkAccessManager *network,
                                     QObject *parent)
    : ExportLayer(url, network, parent)
{}

void ImageServiceLayer::startLoading()
{
    QNetworkReply *reply =
        MapRequests::get(network(), MapRequests::withQuery(url(), {{"f", "json"}}));
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        QJsonObject json;
        if (auto error = MapRequests::readJson(reply, &json)) {
            setLoadFailed(error->message);
            return;
        }
        const Extent extent = Extent::fromJson(json.value(QStringLiteral("extent")).toObject());
        const SpatialReference sr = extent.spatialReference();
        const QJsonObject full = json.value(QStringLiteral("fullExtent")).toObject();
        const QJsonObject initial = json.value(QStringLiteral("initialExtent")).toObject();
        setServiceExtents(sr, full.isEmpty() ? extent : Extent::fromJson(full, sr),
                          initial.isEmpty() ? extent : Extent::fromJson(initial, sr));
        setLoaded();
        emit contentChanged();
    });
}

QUrl ImageServiceLayer::exportUrl(const Extent &extent, const QSize &size) const
{
    if (!extent.isValid() || size.isEmpty())
        return {};
    const QString sr = QString::number(extent.spatialReference().wkid());
    return MapRequests::withQuery(
        MapRequests::appendPath(url(), QStringLiteral("exportImage")),
        {{"bbox", extent.toBboxString()},
         {"bboxSR", sr},
         {"imageSR", sr},
         {"size", QStringLiteral("%1,%2").arg(size.width()).arg(size.height())},
         {"format", "jpgpng"},
         {"f", "image"}});
}
