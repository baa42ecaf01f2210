#pragma once

#include "View.h"

#include <QPointer>

class DynamicMapServiceLayer;
class ObservableList;

// The sub-layers of one dynamic layer (handed over as "layer"), each with a switch that adds
// it to or removes it from the layer's visible sub-layers. The service's layers are asked
// anew each time the screen becomes active.
class LayerDetailsView : public View
{
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("ObservableList.h")
    // Rows {id, name, type}: the service's layers in its order, annotation sub-layers left out.
    Q_PROPERTY(ObservableList *sublayers READ sublayers NOTIFY sublayersChanged)
public:
    Q_INVOKABLE explicit LayerDetailsView(QQuickItem *parent = nullptr);

    ObservableList *sublayers() const { return m_sublayers; }
    // The handed-over layer when it is a dynamic one.
    DynamicMapServiceLayer *layer() const;

    // Row handlers (LayerDetailsRenderer): the switch's position when the row is given its
    // sub-layer, and a change by the user.
    Q_INVOKABLE bool sublayerOn(int id) const;
    Q_INVOKABLE void sublayerSwitch_changeHandler(int id, bool on);
    Q_INVOKABLE void back_clickHandler();

signals:
    void sublayersChanged();

protected:
    void created() override;
    void activated(bool returnedByPop) override;

private:
    ObservableList *m_sublayers;
};
