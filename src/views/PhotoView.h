#pragma once

#include "View.h"

// Placeholder of the screen that shows the building photos of the account (Model.photos): opened
// from the details screen by name; it returns there and shows the title only.
class PhotoView : public View
{
    Q_OBJECT
    QML_ELEMENT
public:
    Q_INVOKABLE explicit PhotoView(QQuickItem *parent = nullptr) : View(parent) {}

    Q_INVOKABLE void goBack();

protected:
    void created() override { setTitle(QStringLiteral("Photos")); }
};
