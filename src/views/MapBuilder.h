#pragma once

#include "LayerConfig.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QRgb>

#include <memory>

class Layer;
class Map;
class Model;
class QNetworkAccessManager;
class Symbol;

// Builds the run's layer list (Model.mapLayers) from the layer configuration: the base layer
// now, the image and operational layers once it has loaded, then the parcel and GPS graphics
// layers. The layers belong to the run; the map screen that builds them may go first.
class MapBuilder : public QObject
{
    Q_OBJECT

public:
    MapBuilder(Map *map, QObject *parent);

    // Nothing without a configuration or when the list is already built.
    void build(const QJsonObject &config, QNetworkAccessManager *network);
    // Called as the map screen goes: a build still waiting for its base layer is finished by
    // the map screen registered once the base layer has loaded.
    void passOnBuild();

    // A line around a shape, no fill.
    static std::shared_ptr<const Symbol> outlineSymbol(QRgb color, double width);

private:
    // A layer of the configuration, owned by the run's layer list but not yet in it.
    Layer *newLayer(const LayerDef &def) const;
    void addBaseMap();
    void baseLoaded();
    void addImageLayers();
    void addOpLayers();
    void addGLayers();

    Map *m_map;
    QPointer<Model> m_model;
    QPointer<QNetworkAccessManager> m_network;
    // Held while the map is being built.
    LayerConfig m_config;
    QPointer<Layer> m_baseLayer;
};
