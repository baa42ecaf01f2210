/*
 * Turns the layer configuration into the run's shared layer list, in steps tied to the base
 * layer's load. build() adds the base layer and stops; its loadedChanged signal leads to
 * baseLoaded(), which sets the map's extent and then runs the remaining steps, each calling the
 * next. Until then the configuration and m_baseLayer hold the waiting state, which passOnBuild()
 * can hand to another screen's builder.
 */
#include "MapBuilder.h"

#include "DynamicMapServiceLayer.h"
#include "Graphic.h"
#include "GraphicsLayer.h"
#include "ImageServiceLayer.h"
#include "Map.h"
#include "MapView.h"
#include "Model.h"
#include "ObservableList.h"
#include "PictureMarkerSymbol.h"
#include "SimpleFillSymbol.h"
#include "TiledMapServiceLayer.h"

#include <QNetworkAccessManager>
#include <QPainter>
#include <QQuickWindow>

namespace {

// The GPS position picture: a blue dot in a white ring, in the circle's colour.
std::shared_ptr<const Symbol> positionSymbol()
{
    // Drawn once, at the first call, and shared from then on.
    static const auto symbol = [] {
        QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 6));
        p.setBrush(QColor(0x195CFF));
        // The 6 pixel pen straddles the edge of the 36 pixel circle, so the ring reaches from 3 to
        // 45 and stays inside the 48 pixel image.
        p.drawEllipse(QRectF(6, 6, 36, 36));
        p.end();
        return std::make_shared<PictureMarkerSymbol>(image, QSizeF(20, 20));
    }();
    return symbol;
}

void appendLayer(Layer *layer)
{
    // Stored as a QObject pointer, the type that MapView::mirrorLayers() reads back.
    Model::getInstance()->mapLayers()->appendValue(static_cast<QObject *>(layer));
}

} // namespace

MapBuilder::MapBuilder(Map *map, QObject *parent)
    : QObject(parent), m_map(map), m_model(Model::getInstance())
{}

std::shared_ptr<const Symbol> MapBuilder::outlineSymbol(QRgb color, double width)
{
    // QColor ignores the alpha bits of a QRgb, so a value such as 0x195CFF, which has none set,
    // still gives an opaque colour.
    return std::make_shared<SimpleFillSymbol>(
        SimpleFillSymbol::Style::Null, QColor(Qt::transparent),
        SimpleFillSymbol::Outline{Qt::SolidLine, QColor(color), 1.0, width});
}

void MapBuilder::build(const QJsonObject &config, QNetworkAccessManager *network)
{
    if (config.isEmpty() || !Model::getInstance()->mapLayers()->isEmpty())
        return;
    m_network = network;
    m_config = LayerConfig(config);
    addBaseMap();
}

void MapBuilder::passOnBuild()
{
    // m_baseLayer is set only while the build waits for it, so a finished build or one never
    // started has nothing to pass on.
    if (!m_baseLayer || !m_model)
        return;
    Layer *base = m_baseLayer;
    Model *model = m_model;
    // The relay outlives this builder but not the base layer. It waits for both a loaded base
    // layer and a registered map screen, in whichever order they come.
    auto *relay = new QObject(base);
    auto resume = [relay, base, model, config = m_config, network = m_network] {
        auto *next = qobject_cast<MapView *>(model->mapView());
        if (!base->isLoaded() || !next)
            return;
        // Both connections go before the build resumes, so it cannot resume twice; the captured
        // copies stand in for this builder, which may be gone.
        QObject::disconnect(base, nullptr, relay, nullptr);
        QObject::disconnect(model, nullptr, relay, nullptr);
        relay->deleteLater();
        MapBuilder *builder = next->mapBuilder();
        builder->m_config = config;
        builder->m_network = network;
        builder->m_baseLayer = base;
        builder->baseLoaded();
    };
    connect(base, &Layer::loadedChanged, relay, resume);
    connect(model, &Model::mapViewChanged, relay, resume);
}

void MapBuilder::addBaseMap()
{
    const std::optional<LayerDef> &def = m_config.baseLayer();
    if (!def)
        return;
    Layer *base = newLayer(*def);
    m_baseLayer = base;
    // Connected before the layer joins the list, so that a load cannot finish unheard.
    connect(base, &Layer::loadedChanged, this, &MapBuilder::baseLoaded);
    appendLayer(base);
}

void MapBuilder::baseLoaded()
{
    if (!m_baseLayer || !m_baseLayer->isLoaded())
        return;
    // A later change of the loaded state must not add the remaining layers again.
    m_baseLayer->disconnect(this);
    m_baseLayer = nullptr;
    m_map->setExtent(Model::getInstance()->mapExtent());
    addImageLayers();
}

Layer *MapBuilder::newLayer(const LayerDef &def) const
{
    // The layers belong to the run, not to the screen that happened to build them.
    ObservableList *mapLayers = Model::getInstance()->mapLayers();
    Layer *layer = nullptr;
    switch (def.kind) {
    case LayerDef::Kind::Dynamic: {
        auto *dynamic = new DynamicMapServiceLayer(QUrl(def.url), m_network, mapLayers);
        if (def.visibleLayers)
            dynamic->setVisibleLayers(*def.visibleLayers);
        layer = dynamic;
        break;
    }
    case LayerDef::Kind::Tiled: {
        // For the cache limit, a 400 by 800 window at a device pixel ratio of 3 and a map pixel
        // ratio of 2 counts as 600 by 1200.
        auto *tiled = new TiledMapServiceLayer(QUrl(def.url), m_network, mapLayers);
        // Its cache holds a few of this device's screens of tiles, whichever way it is turned.
        // A tile pixel is drawn over one of the map's units (magnified on a dense screen), so
        // a screen is measured in those units, not in device pixels.
        if (const QQuickWindow *window = m_map->window())
            tiled->setCacheLimit(TiledMapServiceLayer::cacheLimitFor(
                (QSizeF(window->size()) * window->devicePixelRatio() / m_map->pixelRatio())
                    .toSize()));
        layer = tiled;
        break;
    }
    case LayerDef::Kind::Image:
        layer = new ImageServiceLayer(QUrl(def.url), m_network, mapLayers);
        break;
    }
    layer->setId(def.id);
    layer->setName(def.name);
    layer->setVisible(def.visible);
    layer->setOpacity(def.opacity);
    return layer;
}

void MapBuilder::addImageLayers()
{
    for (const LayerDef &def : m_config.imageLayers())
        appendLayer(newLayer(def));
    addOpLayers();
}

void MapBuilder::addOpLayers()
{
    for (const LayerDef &def : m_config.operationalLayers())
        appendLayer(newLayer(def));
    addGLayers();
}

void MapBuilder::addGLayers()
{
    Model *model = Model::getInstance();
    ObservableList *mapLayers = model->mapLayers();
    auto *propGl = new GraphicsLayer(mapLayers);
    propGl->setId(QStringLiteral("propGl"));
    model->setPropGl(propGl);
    appendLayer(propGl);

    auto *gpsGl = new GraphicsLayer(mapLayers);
    gpsGl->setId(QStringLiteral("gpsGl"));
    // Both start without a shape. Model gets bare pointers, so the graphics must stay in gpsGl
    // while Model refers to them.
    auto marker = std::make_shared<Graphic>(Geometry(), QVariantMap(), positionSymbol());
    auto circle = std::make_shared<Graphic>(Geometry(), QVariantMap(), outlineSymbol(0x195CFF, 2));
    gpsGl->add(marker);
    gpsGl->add(circle);
    model->setGpsGraphic(marker.get());
    model->setGpsBuffGraphic(circle.get());
    model->setGpsGl(gpsGl);
    appendLayer(gpsGl);
    m_config = LayerConfig();
}
