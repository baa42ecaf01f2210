#pragma once

#include "View.h"

// Placeholder of the screen that shows the city's address points on the parcel (hand-over "list"):
// opened from the details screen by name; it returns there and shows the title only.
class BrisvelAddressView : public View
{
    Q_OBJECT
    QML_ELEMENT
public:
    Q_INVOKABLE explicit BrisvelAddressView(QQuickItem *parent = nullptr) : View(parent) {}

    Q_INVOKABLE void goBack();

protected:
    void created() override { setTitle(QStringLiteral("Addresses")); }
};
