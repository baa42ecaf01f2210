#pragma once

#include "View.h"

#include <QPointer>

class IdentifyContent;

// The phone's identify screen: the identify panel over the results of the last tap, with a
// back button that pops it.
class IdentifyView : public View
{
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("IdentifyContent.h")
    Q_PROPERTY(IdentifyContent *content READ panel CONSTANT)
    // Where the look wants the panel.
    Q_PROPERTY(QQuickItem *panelArea READ panelArea WRITE setPanelArea NOTIFY panelAreaChanged)
public:
    Q_INVOKABLE explicit IdentifyView(QQuickItem *parent = nullptr);

    IdentifyContent *panel() const { return m_content; }
    QQuickItem *panelArea() const { return m_panelArea; }
    void setPanelArea(QQuickItem *area);

    Q_INVOKABLE void back_clickHandler();

signals:
    void panelAreaChanged();

protected:
    void created() override;

private:
    void placePanel();

    IdentifyContent *m_content;
    QPointer<QQuickItem> m_panelArea;
};
