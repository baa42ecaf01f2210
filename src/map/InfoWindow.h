#pragma once

#include "MapPoint.h"

#include <QColor>
#include <QPointer>
#include <QQuickPaintedItem>

// A window that a Map shows above a map point: a label, a content item and a close button,
// on a background of a colour and opacity. The Map keeps it at its anchor as the view moves.
class InfoWindow : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY labelChanged)
    Q_PROPERTY(QQuickItem *content READ content WRITE setContent NOTIFY contentChanged)
    Q_PROPERTY(
        QQuickItem *closeButton READ closeButton WRITE setCloseButton NOTIFY closeButtonChanged)
    Q_PROPERTY(
        QColor backgroundColor READ backgroundColor WRITE setBackgroundColor NOTIFY lookChanged)
    Q_PROPERTY(
        double backgroundAlpha READ backgroundAlpha WRITE setBackgroundAlpha NOTIFY lookChanged)
    Q_PROPERTY(QColor labelColor READ labelColor WRITE setLabelColor NOTIFY lookChanged)
    Q_PROPERTY(
        double contentMinWidth READ contentMinWidth WRITE setContentMinWidth NOTIFY lookChanged)
    Q_PROPERTY(
        double contentMaxHeight READ contentMaxHeight WRITE setContentMaxHeight NOTIFY lookChanged)
    Q_PROPERTY(bool shown READ isShown NOTIFY shownChanged)

public:
    explicit InfoWindow(QQuickItem *parent = nullptr);

    QString label() const { return m_label; }
    void setLabel(const QString &label);
    QQuickItem *content() const { return m_content; }
    // The window shows the item (reparented into it) until another content replaces it.
    void setContent(QQuickItem *content);
    // The close button; the window places it at its top right and closes on a click in it.
    // Setting another item replaces the default cross.
    QQuickItem *closeButton() const { return m_closeButton; }
    void setCloseButton(QQuickItem *button);

    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor &color);
    double backgroundAlpha() const { return m_backgroundAlpha; }
    void setBackgroundAlpha(double alpha);
    QColor labelColor() const { return m_labelColor; }
    void setLabelColor(const QColor &color);
    double contentMinWidth() const { return m_minWidth; }
    void setContentMinWidth(double width);
    double contentMaxHeight() const { return m_maxHeight; }
    void setContentMaxHeight(double height);

    bool isShown() const { return m_shown; }
    MapPoint anchor() const { return m_anchor; }
    Q_INVOKABLE void show(const MapPoint &anchor);
    Q_INVOKABLE void hide();

    // The map point's place in the parent's coordinates; the window's tip sits there.
    void placeAt(const QPointF &tip);

    void paint(QPainter *painter) override;

signals:
    void labelChanged();
    void contentChanged();
    void closeButtonChanged();
    void lookChanged();
    void shownChanged();
    void anchorChanged();
    void closed();

protected:
    bool childMouseEventFilter(QQuickItem *item, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void relayout();
    bool inCloseButton(const QPointF &scenePos) const;

    QString m_label;
    QPointer<QQuickItem> m_content;
    QPointer<QQuickItem> m_closeButton;
    QColor m_background = Qt::white;
    QColor m_labelColor = Qt::black;
    double m_backgroundAlpha = 1.0;
    double m_minWidth = 0;
    double m_maxHeight = 0;
    MapPoint m_anchor;
    QPointF m_tip;
    bool m_shown = false;
    bool m_pressInClose = false;
};
