/*
 * Draws a map service by building one export URL per requested image, and reads the service's root
 * description into the sub-layer list and the layer's extents. The choice of sub-layers is an
 * optional list: absent leaves the matter to the service, present is sent with the request.
 * Changing that choice emits visibleLayersChanged() for those who show it and contentChanged()
 * because images already drawn no longer match.
 */
#include "DynamicMapServiceLayer.h"

#include "MapRequests.h"

#include <QJsonArray>
#include <QNetworkReply>

#include <cmath>

DynamicMapServiceLayer::DynamicMapServiceLayer(const QUrl &url, QNetworkAccessManager *network,
                                               QObject *parent)
    : ExportLayer(url, network, parent)
{}

void DynamicMapServiceLayer::setVisibleLayers(const QList<int> &ids)
{
    // An absent list differs from an empty one, so setting an empty list on a fresh layer still
    // counts as a change and signals.
    if (m_visibleLayers == ids)
        return;
    m_visibleLayers = ids;
    emit visibleLayersChanged();
    emit contentChanged();
}

void DynamicMapServiceLayer::clearVisibleLayers()
{
    if (!m_visibleLayers)
        return;
    // Back to absent, not to an empty list, which would hide every sub-layer.
    m_visibleLayers.reset();
    emit visibleLayersChanged();
    emit contentChanged();
}

std::optional<LayerInfo> DynamicMapServiceLayer::layerInfo(int id) const
{
    for (const LayerInfo &info : m_layerInfos) {
        if (info.id == id)
            return info;
    }
    return std::nullopt;
}

void DynamicMapServiceLayer::startLoading()
{
    loadServiceDescription([this](const QJsonObject &json) {
        // Cleared first so that a repeated load replaces the list instead of doubling it.
        m_layerInfos.clear();
        for (const QJsonValue &value : json.value(QStringLiteral("layers")).toArray()) {
            const QJsonObject layer = value.toObject();
            LayerInfo info;
            info.id = layer.value(QStringLiteral("id")).toInt();
            info.name = layer.value(QStringLiteral("name")).toString();
            // A missing parent reads as -1, since 0 is a possible sub-layer id.
            info.parentLayerId = layer.value(QStringLiteral("parentLayerId")).toInt(-1);
            info.defaultVisibility = layer.value(QStringLiteral("defaultVisibility")).toBool(true);
            for (const QJsonValue &sub : layer.value(QStringLiteral("subLayerIds")).toArray())
                info.subLayerIds.append(sub.toInt());
            m_layerInfos.append(info);
        }
        // Read before the extents, which fall back to it when they carry no reference of their
        // own.
        const SpatialReference sr =
            SpatialReference::fromJson(json.value(QStringLiteral("spatialReference")).toObject());
        setServiceExtents(
            sr, Extent::fromJson(json.value(QStringLiteral("fullExtent")).toObject(), sr),
            Extent::fromJson(json.value(QStringLiteral("initialExtent")).toObject(), sr));
        return QString();
    });
}

QUrl DynamicMapServiceLayer::exportUrl(const Extent &extent, const QSize &size,
                                       qreal pixelRatio) const
{
    if (!extent.isValid() || size.isEmpty())
        return {};
    // The dpi grows with pixelRatio, so at 1.5 the request asks for 96 * 1.5 = 144, rounded to a
    // whole number.
    MapRequests::Parameters parameters = imageParameters(extent, size);
    parameters += MapRequests::Parameters{
        {"dpi", QString::number(std::lround(96 * pixelRatio))},
        {"format", "png32"},
        {"transparent", "true"},
    };
    // For the ids 2 and 5 this adds layers=show:2,5. With no list set the parameter is left out
    // altogether, and the service's default visibility holds.
    if (m_visibleLayers) {
        // No sub-layer to show: the protocol's way to say so is show:-1.
        QStringList ids;
        for (int id : *m_visibleLayers)
            ids.append(QString::number(id));
        parameters.append(MapRequests::Parameter{
            "layers",
            QStringLiteral("show:") + (ids.isEmpty() ? QStringLiteral("-1") : ids.join(','))});
    }
    parameters.append(MapRequests::Parameter{"f", "image"});
    return MapRequests::withQuery(MapRequests::appendPath(url(), QStringLiteral("export")),
                                  parameters);
}
