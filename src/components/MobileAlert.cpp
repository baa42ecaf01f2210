#include "MobileAlert.h"

#include "ViewContext.h"

#include <QQmlComponent>
#include <QQmlEngine>

MobileAlert::MobileAlert(QObject *parent) : QObject(parent) {}

MobileAlert::~MobileAlert()
{
    // The look goes first, while its `alert` still points at a live box.
    delete m_look.data();
}

void MobileAlert::setMessage(const QString &message)
{
    if (message == m_message)
        return;
    m_message = message;
    emit messageChanged();
}

void MobileAlert::show(QQuickItem *parent, bool modal, const QString &title)
{
    Q_UNUSED(modal) // always modal
    if (m_layer || !parent)
        return;
    m_title = title;
    emit titleChanged();
    ViewContext *ctx = ViewContext::of(parent);
    if (!ctx || !ctx->engine() || !ctx->overlay()) {
        qWarning("MobileAlert: %s is not inside a screen", parent->metaObject()->className());
        return;
    }
    QQuickItem *overlay = ctx->overlay();
    QQuickItem *layer = ctx->createItem(
        QUrl(QStringLiteral("qrc:/qt/qml/Talvo/MobileAlert.qml")), overlay,
        {{QStringLiteral("alert"), QVariant::fromValue(static_cast<QObject *>(this))}});
    if (!layer)
        return;
    layer->setZ(1000);
    m_layer = layer;
    m_look = layer;
    m_box = layer->property("box").value<QQuickItem *>();
    m_parent = parent;
    // Every resize of the stage (a rotation) centres the box again.
    connect(overlay, &QQuickItem::widthChanged, this, &MobileAlert::centre);
    connect(overlay, &QQuickItem::heightChanged, this, &MobileAlert::centre);
    connect(parent, &QQuickItem::widthChanged, this, &MobileAlert::centre);
    connect(parent, &QQuickItem::heightChanged, this, &MobileAlert::centre);
    if (m_box) {
        connect(m_box, &QQuickItem::widthChanged, this, &MobileAlert::centre);
        connect(m_box, &QQuickItem::heightChanged, this, &MobileAlert::centre);
    }
    centre();
}

void MobileAlert::centre()
{
    if (!m_layer || !m_box)
        return;
    QQuickItem *overlay = m_layer->parentItem();
    m_layer->setPosition({0, 0});
    m_layer->setSize(overlay->size());
    m_box->setWidth(overlay->width() * 0.7); // 70% of the app's width
    QRectF over(QPointF(0, 0), overlay->size());
    if (m_parent)
        over =
            m_parent->mapRectToItem(overlay, QRectF(0, 0, m_parent->width(), m_parent->height()));
    // Centred over the parent, but never past the stage's edges: a box 70% of the app wide
    // over a narrower pane would otherwise hang off the screen.
    const qreal x = over.center().x() - m_box->width() / 2;
    const qreal y = over.center().y() - m_box->height() / 2;
    m_box->setPosition({qBound<qreal>(0, x, qMax<qreal>(0, overlay->width() - m_box->width())),
                        qBound<qreal>(0, y, qMax<qreal>(0, overlay->height() - m_box->height()))});
}

void MobileAlert::close()
{
    if (!m_layer)
        return;
    // Deleted with the box, not here: a button of the look is still handling its click.
    m_layer->setVisible(false);
    m_layer->setEnabled(false);
    m_layer = nullptr;
    m_box = nullptr;
    emit closed();
    deleteLater();
}
