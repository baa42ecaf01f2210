#pragma once

#include "View.h"

// Placeholder of the screen that shows the county's addresses of the account (hand-over "list"):
// opened from the details screen by name; it returns there and shows the title only.
class TarvAddressView : public View
{
    Q_OBJECT
    QML_ELEMENT
public:
    Q_INVOKABLE explicit TarvAddressView(QQuickItem *parent = nullptr) : View(parent) {}

    Q_INVOKABLE void goBack();

protected:
    void created() override { setTitle(QStringLiteral("Addresses")); }
};
