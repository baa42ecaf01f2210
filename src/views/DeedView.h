#pragma once

#include "View.h"

// Placeholder of the screen that shows the deeds of the account (Model.deeds): opened from the
// details screen by name; it returns there and shows the title only.
class DeedView : public View
{
    Q_OBJECT
    QML_ELEMENT
public:
    Q_INVOKABLE explicit DeedView(QQuickItem *parent = nullptr) : View(parent) {}

    Q_INVOKABLE void goBack();

protected:
    void created() override { setTitle(QStringLiteral("Deeds")); }
};
