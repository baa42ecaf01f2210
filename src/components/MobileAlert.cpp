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
    QQmlComponent component(ctx->engine(),
                            QUrl(QStringLiteral("qrc:/qt/qml/Talvo/MobileAlert.qml")));
    QObject *object = component.createWithInitialProperties(
        {{QStringLiteral("alert"), QVariant::fromValue(static_cast<QObject *>(this))}});
    auto *layer = qobject_cast<QQuickItem *>(object);
    if (!layer) {
        for (const QQmlError &e : component.errors())
            qWarning("%s", qPrintable(e.toString()));
        delete object;
        return;
    }
    QQmlEngine::setObjectOwnership(layer, QQmlEngine::CppOwnership);
    QQuickItem *overlay = ctx->overlay();
    layer->setParentItem(overlay);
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
    m_box->setPosition(
        {over.center().x() - m_box->width() / 2, over.center().y() - m_box->height() / 2});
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
