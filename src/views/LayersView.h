#pragma once

#include "View.h"

#include <optional>

class Layer;
class ObservableList;

// The layers screen: the map's dynamic layers (all but the street labels) by name, each with a
// visibility switch, an opacity slider and a details icon that opens its sub-layers. Phones
// fill the list each time the screen becomes active, tablets once, when it is created.
class LayersView : public View
{
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("Layer.h")
    Q_MOC_INCLUDE("ObservableList.h")
    Q_PROPERTY(ObservableList *layers READ layers NOTIFY layersChanged)
    // The details picture for Model.runtimeDPI; empty when the density has no variant.
    Q_PROPERTY(QString detailsIcon READ detailsIcon CONSTANT)
public:
    Q_INVOKABLE explicit LayersView(QQuickItem *parent = nullptr);

    ObservableList *layers() const { return m_layers; }
    QString detailsIcon() const;
    static QString detailsIconFor(std::optional<int> runtimeDPI);

    // Fills the list from Model.map.
    void viewActivateHandler();

    // Row handlers (LayersRenderer).
    Q_INVOKABLE void layerSwitch_changeHandler(Layer *layer, bool on);
    Q_INVOKABLE void layerSlider_changeHandler(Layer *layer, double value);
    Q_INVOKABLE void detailsButton_clickHandler(Layer *layer);
    Q_INVOKABLE void back_clickHandler();

signals:
    void layersChanged();

protected:
    void created() override;
    void activated(bool returnedByPop) override;

private:
    ObservableList *m_layers;
};
