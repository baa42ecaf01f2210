#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class View;
class ViewContext;

// A drop-down that opens under its button, over everything, and closes on a press outside it.
// It holds a screen (created at the first opening and kept alive afterwards; it has no
// navigator) or any other item.
class Callout : public QQuickItem
{
    Q_OBJECT
    Q_MOC_INCLUDE("View.h")
    QML_ELEMENT
    QML_UNCREATABLE("Drop-downs are made by their screens")
    Q_PROPERTY(bool opened READ isOpen NOTIFY openedChanged)
    Q_PROPERTY(QQuickItem *anchorItem READ anchorItem WRITE setAnchorItem NOTIFY anchorItemChanged)
    Q_PROPERTY(View *view READ view NOTIFY viewChanged)
    Q_PROPERTY(qreal contentWidth READ contentWidth WRITE setContentWidth NOTIFY contentSizeChanged)
    Q_PROPERTY(
        qreal contentHeight READ contentHeight WRITE setContentHeight NOTIFY contentSizeChanged)
    Q_PROPERTY(QQuickItem *frame READ frame NOTIFY openedChanged)
public:
    // owner: the screen (or item) whose context the drop-down takes; it owns the drop-down.
    explicit Callout(QQuickItem *owner = nullptr);
    ~Callout() override;

    ViewContext *context() const;

    void setViewClass(const QString &className, const QVariantMap &handOver = {});
    void setContentItem(QQuickItem *item);
    View *view() const;

    QQuickItem *anchorItem() const { return m_anchor; }
    void setAnchorItem(QQuickItem *item);

    qreal contentWidth() const { return m_contentWidth; }
    void setContentWidth(qreal w);
    qreal contentHeight() const { return m_contentHeight; }
    void setContentHeight(qreal h);

    bool isOpen() const { return m_open; }
    QQuickItem *frame() const { return m_frame; }

    Q_INVOKABLE void open();
    Q_INVOKABLE void close();

signals:
    void openedChanged();
    void anchorItemChanged();
    void viewChanged();
    void contentSizeChanged();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void touchEvent(QTouchEvent *event) override;

private:
    void ensureFrame();
    void place();

    QPointer<QQuickItem> m_owner;
    QPointer<QQuickItem> m_anchor;
    QPointer<QQuickItem> m_frame;
    QPointer<QQuickItem> m_contentArea;
    QPointer<View> m_view;
    QPointer<QQuickItem> m_item;
    QString m_viewClass;
    QVariantMap m_viewHandOver;
    qreal m_contentWidth = 360;
    qreal m_contentHeight = 420;
    bool m_open = false;
    QMetaObject::Connection m_follow;
};
