#pragma once

#include "View.h"

// Placeholder for the map's layers screen: pushed by name from the map screen's options.
class LayersView : public View
{
    Q_OBJECT
    QML_ELEMENT
public:
    Q_INVOKABLE explicit LayersView(QQuickItem *parent = nullptr);

protected:
    void created() override;
};
