#pragma once

#include "View.h"

// The search form: in the map screen's search drop-down on tablets, the first screen of the
// stack on phones.
class SearchView : public View
{
    Q_OBJECT
    QML_ELEMENT
public:
    Q_INVOKABLE explicit SearchView(QQuickItem *parent = nullptr);

protected:
    void created() override;
};
