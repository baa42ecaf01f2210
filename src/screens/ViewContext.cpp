/*
 * Holds what the screens share and does their common work: it passes on device state changes,
 * turns a class name into the URL of its look and makes items from QML files. of() finds the
 * context for an item by walking up its visual parents.
 */
#include "ViewContext.h"

#include "Callout.h"
#include "View.h"
#include "ViewNavigator.h"

#include <QQmlComponent>
#include <QQmlEngine>

ViewContext::ViewContext(QQmlEngine *engine, Platform *platform, QObject *parent)
    : QObject(parent), m_engine(engine), m_platform(platform),
      m_contentBase(QStringLiteral("qrc:/qt/qml/Talvo/"))
{}

void ViewContext::setDeviceState(const QString &state)
{
    if (state == m_deviceState)
        return;
    m_deviceState = state;
    emit deviceStateChanged();
}

// With the default base, "Foo" gives qrc:/qt/qml/Talvo/FooLook.qml. The base must end in a slash,
// or resolving replaces its last segment.
QUrl ViewContext::contentUrl(const QString &className) const
{
    // Looks are named apart from their classes, so that QML tooling sees one type per name.
    return m_contentBase.resolved(QUrl(className + QStringLiteral("Look.qml")));
}

QQuickItem *ViewContext::createItem(QQmlEngine *engine, const QUrl &url, QQuickItem *parent,
                                    const QVariantMap &initialProperties)
{
    if (!engine)
        return nullptr;
    // Local files are loaded before the constructor returns, so the error check and the creation
    // can follow directly.
    QQmlComponent component(engine, url, QQmlComponent::PreferSynchronous);
    QObject *object =
        component.isError() ? nullptr : component.createWithInitialProperties(initialProperties);
    auto *item = qobject_cast<QQuickItem *>(object);
    // This also catches a file whose root is not a QQuickItem: its object is deleted and the
    // caller gets nullptr.
    if (!item) {
        for (const QQmlError &e : component.errors())
            qWarning("%s", qPrintable(e.toString()));
        delete object;
        return nullptr;
    }
    // Keeps the JavaScript garbage collector from deleting the item. Its lifetime then hangs on
    // the object parent; with a null parent the caller must delete it.
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    item->setParent(parent);
    item->setParentItem(parent);
    return item;
}

ViewContext *ViewContext::of(const QQuickItem *item)
{
    // Starts at the item itself, and the nearest holder with a context wins; one without is passed
    // over. A callout's visual parent is the overlay, so its context is looked up through its
    // owner.
    for (const QQuickItem *i = item; i; i = i->parentItem()) {
        if (auto *view = qobject_cast<const View *>(i); view && view->context())
            return view->context();
        if (auto *nav = qobject_cast<const ViewNavigator *>(i); nav && nav->context())
            return nav->context();
        if (auto *callout = qobject_cast<const Callout *>(i); callout && callout->context())
            return callout->context();
    }
    return nullptr;
}
