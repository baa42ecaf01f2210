#pragma once

#include "Callout.h"
#include "View.h"

#include <QJsonObject>

// The map screen: the right pane's screen on tablets, a screen of the stack on phones.
class MapView : public View
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Callout *searchCallout READ searchCallout CONSTANT)
public:
    Q_INVOKABLE explicit MapView(QQuickItem *parent = nullptr);

    // The tablet search drop-down, holding the search form.
    Callout *searchCallout() const { return m_searchCallout; }

protected:
    void created() override;

private:
    Callout *m_searchCallout;
};
