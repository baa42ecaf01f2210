#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class ViewNavigator;
class ViewContext;

// Two pane navigators, side by side or one above the other. The first pane has a fixed width
// (side by side) or height (one above the other); the second takes the rest.
class SplitViewNavigator : public QQuickItem
{
    Q_OBJECT
    Q_MOC_INCLUDE("ViewNavigator.h")
    QML_ELEMENT
    QML_UNCREATABLE("Made by the app")
    Q_PROPERTY(bool vertical READ isVertical WRITE setVertical NOTIFY verticalChanged)
    Q_PROPERTY(ViewNavigator *first READ first CONSTANT)
    Q_PROPERTY(ViewNavigator *second READ second CONSTANT)
public:
    static constexpr qreal kGap = 5;

    explicit SplitViewNavigator(QQuickItem *parent = nullptr);
    void setContext(ViewContext *context);

    ViewNavigator *first() const { return m_first; }
    ViewNavigator *second() const { return m_second; }

    bool isVertical() const { return m_vertical; }
    void setVertical(bool vertical);
    void setFirstPaneWidth(qreal w);
    void setFirstPaneHeight(qreal h);

signals:
    void verticalChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void layoutPanes();

    ViewNavigator *m_first;
    ViewNavigator *m_second;
    bool m_vertical = false;
    qreal m_firstWidth = 360;
    qreal m_firstHeight = 420;
};
