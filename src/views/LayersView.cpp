/*
 * Lists the map's dynamic layers by name and passes each row's switch, slider and details button
 * on to its layer. viewActivateHandler() builds a new list every time it runs; the device class
 * decides whether creation or activation calls it. The rows hold the layers themselves, so changes
 * act on the map's own objects.
 */
#include "LayersView.h"

#include "DynamicMapServiceLayer.h"
#include "Map.h"
#include "Model.h"
#include "ObservableList.h"
#include "Units.h"
#include "ViewNavigator.h"
#include "ViewRegistry.h"

#include <algorithm>

TALVO_REGISTER_VIEW(LayersView)

LayersView::LayersView(QQuickItem *parent) : View(parent), m_layers(new ObservableList(this)) {}

void LayersView::created()
{
    setTitle(QStringLiteral("Layers"));
    if (isTablet())
        viewActivateHandler();
}

void LayersView::activated(bool returnedByPop)
{
    Q_UNUSED(returnedByPop)
    if (isPhone())
        viewActivateHandler();
}

void LayersView::viewActivateHandler()
{
    QList<Layer *> listed;
    if (Map *map = Model::getInstance()->map()) {
        for (Layer *layer : map->layers()->layers()) {
            // The street labels stay on; "labels" in another case is a layer like any other.
            if (qobject_cast<DynamicMapServiceLayer *>(layer) &&
                layer->name() != QLatin1String("Labels"))
                listed.append(layer);
        }
    }
    // Names compare without regard to case, and layers whose names then match, such as "Roads" and
    // "roads", keep the map's order.
    std::stable_sort(listed.begin(), listed.end(), [](const Layer *a, const Layer *b) {
        return QString::compare(a->name(), b->name(), Qt::CaseInsensitive) < 0;
    });
    QVariantList items;
    for (Layer *layer : listed)
        items.append(QVariant::fromValue(static_cast<QObject *>(layer)));
    ObservableList *previous = m_layers;
    m_layers = new ObservableList(items, this);
    // Announced before the old list goes, so bindings already read the new one.
    emit layersChanged();
    previous->deleteLater();
}

QString LayersView::detailsIcon() const
{
    return detailsIconFor(Model::getInstance()->runtimeDPI());
}

QString LayersView::detailsIconFor(std::optional<int> runtimeDPI)
{
    // Pictures are named only for these three densities: 240 gives a picture, while 200 or an
    // unknown density gives an empty name.
    if (!runtimeDPI || (*runtimeDPI != 160 && *runtimeDPI != 240 && *runtimeDPI != 320))
        return QString();
    return Units::pictureFor(QStringLiteral("details"), *runtimeDPI);
}

void LayersView::layerSwitch_changeHandler(Layer *layer, bool on)
{
    if (layer)
        layer->setVisible(on);
}

void LayersView::layerSlider_changeHandler(Layer *layer, double value)
{
    // The slider value is in percent: 45 becomes an opacity of 0.45.
    if (layer)
        layer->setOpacity(value / 100.0);
}

void LayersView::detailsButton_clickHandler(Layer *layer)
{
    if (navigator() && layer)
        navigator()->pushView(QStringLiteral("LayerDetailsView"),
                              {{QStringLiteral("layer"), QVariant::fromValue<QObject *>(layer)}});
}

void LayersView::back_clickHandler()
{
    if (navigator())
        navigator()->popView();
}
