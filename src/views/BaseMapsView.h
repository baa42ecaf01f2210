#pragma once

#include "View.h"

// Placeholder for the map's base maps screen: pushed by name from the map screen's options.
class BaseMapsView : public View
{
    Q_OBJECT
    QML_ELEMENT
public:
    Q_INVOKABLE explicit BaseMapsView(QQuickItem *parent = nullptr);

protected:
    void created() override;
};
