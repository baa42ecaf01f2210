#pragma once

#include "View.h"

// The result list: the left pane's first screen on tablets.
class ResultsView : public View
{
    Q_OBJECT
    QML_ELEMENT
public:
    Q_INVOKABLE explicit ResultsView(QQuickItem *parent = nullptr);

protected:
    void created() override;
};
