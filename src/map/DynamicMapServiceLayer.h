#pragma once

#include "ExportLayer.h"

#include <QList>
#include <optional>

// One sub-layer of a map service as its root description lists it.
struct LayerInfo
{
    int id = 0;
    QString name;
    int parentLayerId = -1;
    bool defaultVisibility = true;
    QList<int> subLayerIds; // empty on leaves
};

// A map service drawn on request through {url}/export. visibleLayers is either absent (the
// service draws its sub-layers by their default visibility) or exactly the sub-layers drawn;
// an empty list draws nothing.
class DynamicMapServiceLayer : public ExportLayer
{
    Q_OBJECT
public:
    explicit DynamicMapServiceLayer(const QUrl &url, QNetworkAccessManager *network = nullptr,
                                    QObject *parent = nullptr);

    bool hasVisibleLayers() const { return m_visibleLayers.has_value(); }
    QList<int> visibleLayers() const { return m_visibleLayers.value_or(QList<int>()); }
    void setVisibleLayers(const QList<int> &ids);
    void clearVisibleLayers();

    // The service's sub-layers with their default visibility, once loaded.
    QList<LayerInfo> layerInfos() const { return m_layerInfos; }
    std::optional<LayerInfo> layerInfo(int id) const;

    QUrl exportUrl(const Extent &extent, const QSize &size, qreal pixelRatio = 1) const override;

signals:
    void visibleLayersChanged();

protected:
    void startLoading() override;

private:
    std::optional<QList<int>> m_visibleLayers;
    QList<LayerInfo> m_layerInfos;
};
