#pragma once

#include "View.h"

// Placeholder of the screen that shows the public services at the parcel: opened from the details
// screen by name; it returns there and shows the title only.
class ServicesView : public View
{
    Q_OBJECT
    QML_ELEMENT
public:
    Q_INVOKABLE explicit ServicesView(QQuickItem *parent = nullptr) : View(parent) {}

    Q_INVOKABLE void goBack();

protected:
    void created() override { setTitle(QStringLiteral("Services")); }
};
