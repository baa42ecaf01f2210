#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// One layer of the layer configuration file, as the map is to build it.
struct LayerDef
{
    enum class Kind
    {
        Tiled,
        Image,
        Dynamic
    };

    Kind kind = Kind::Tiled;
    QString url;
    QString id;
    QString name;
    bool visible = false;
    double opacity = 1.0;
    // Dynamic layers only: the sub-layers shown at start, when the file names them; otherwise
    // the service's own default visibility holds.
    std::optional<QList<int>> visibleLayers;

    bool operator==(const LayerDef &) const = default;
};

// The layer configuration file read into the layers it asks for: the first base entry, always
// tiled; the imagery entries of the types imagery may have, always opaque; the operational
// entries of the types overlays may have. Entries of other types, and entries whose address is
// not http or https, are dropped here, silently.
class LayerConfig
{
public:
    LayerConfig() = default;
    explicit LayerConfig(const QJsonObject &config);

    const std::optional<LayerDef> &baseLayer() const { return m_base; }
    const QList<LayerDef> &imageLayers() const { return m_image; }
    const QList<LayerDef> &operationalLayers() const { return m_operational; }

private:
    std::optional<LayerDef> m_base;
    QList<LayerDef> m_image;
    QList<LayerDef> m_operational;
};
