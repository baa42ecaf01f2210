/*
 * Keeps a screen's state, loads its QML look and reports the lifecycle to the subclass through
 * virtual hooks. The holder calls setup() first, then activate() and deactivate() as the screen
 * comes and goes. setup() stores the context, hand-over data and device state before it loads the
 * look, and runs created() last, so that hook can use content(). The property setters emit only on
 * a real change.
 */
#include "View.h"

#include "ViewContext.h"
#include "ViewNavigator.h"

#include <QQmlComponent>
#include <QQmlEngine>

View::View(QQuickItem *parent) : QQuickItem(parent)
{
    setClip(true);
}

View::~View()
{
    // The look goes first, while its `view` still points at a live screen.
    delete m_content.data();
}

void View::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    emit titleChanged();
}

void View::setHandOver(const QVariantMap &data)
{
    if (data == m_handOver)
        return;
    m_handOver = data;
    emit handOverChanged();
}

void View::removeHandOver(const QString &key)
{
    if (m_handOver.remove(key) > 0)
        emit handOverChanged();
}

ViewNavigator *View::navigator() const
{
    return m_navigator;
}

Platform *View::platform() const
{
    return m_context ? m_context->platform() : nullptr;
}

void View::setNavigationContent(QQuickItem *item)
{
    if (item == m_navigationContent)
        return;
    m_navigationContent = item;
    emit navigationContentChanged();
}

void View::setActionContent(QQuickItem *item)
{
    if (item == m_actionContent)
        return;
    m_actionContent = item;
    emit actionContentChanged();
}

void View::setActionBarVisible(bool visible)
{
    if (visible == m_actionBarVisible)
        return;
    m_actionBarVisible = visible;
    emit actionBarVisibleChanged();
}

QString View::className() const
{
    // metaObject() is virtual, so this is the subclass's name, provided the subclass has Q_OBJECT;
    // otherwise it is that of the nearest base that does. "A::B" becomes "B".
    const QString name = QString::fromLatin1(metaObject()->className());
    const int colons = name.lastIndexOf(QLatin1String("::"));
    return colons < 0 ? name : name.mid(colons + 2);
}

void View::setup(ViewContext *context, ViewNavigator *navigator, const QVariantMap &handOver)
{
    m_context = context;
    m_navigator = navigator;
    m_handOver = handOver;
    if (m_context) {
        connect(m_context, &ViewContext::deviceStateChanged, this, &View::followDeviceState);
        // Copied without a signal, before the look loads, so the look reads the right state from
        // the start.
        m_deviceState = m_context->deviceState();
    }
    loadContent();
    created();
}

void View::followDeviceState()
{
    const QString state = m_context->deviceState();
    if (state == m_deviceState)
        return;
    // Stored before the signal and the hook, so both see the new state.
    m_deviceState = state;
    emit deviceStateChanged();
    deviceStateChange();
}

void View::loadContent()
{
    if (!m_context || !m_context->engine())
        return;
    // The view goes in as an initial property, so the look can reach it while it is being created.
    QQuickItem *item = m_context->createItem(
        contentUrl(), this,
        {{QStringLiteral("view"), QVariant::fromValue(static_cast<QObject *>(this))}});
    if (!item)
        return;
    item->setSize(size());
    m_content = item;
    // A look may declare the action-bar content it brings.
    if (!m_navigationContent)
        setNavigationContent(item->property("navigationContent").value<QQuickItem *>());
    // Content set earlier, for example in the subclass's constructor, wins over the look's. If the
    // look declares none, the value is null and the setter does nothing.
    if (!m_actionContent)
        setActionContent(item->property("actionContent").value<QQuickItem *>());
    emit contentChanged();
}

QUrl View::contentUrl() const
{
    return m_context ? m_context->contentUrl(className()) : QUrl();
}

void View::activate(bool returnedByPop)
{
    // There is no guard as in deactivate(): each call runs the hook and sends the signals. The
    // hook comes before viewActivated, so listeners find the subclass's work done.
    m_active = true;
    emit isActiveChanged();
    activated(returnedByPop);
    emit viewActivated(returnedByPop);
}

void View::deactivate()
{
    // A screen that was never active, or has already been deactivated, gets no second hook.
    if (!m_active)
        return;
    m_active = false;
    emit isActiveChanged();
    deactivated();
    emit viewDeactivated();
}

void View::removeFromStage()
{
    removedFromStage();
}

void View::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // The look has no binding to the view's size from here, so each resize is passed on by hand.
    if (m_content)
        m_content->setSize(newGeometry.size());
}
