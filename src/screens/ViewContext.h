#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QUrl>
#include <QVariantMap>

class Platform;
class QQmlEngine;

// What every screen, navigator and drop-down of one app shares: the QML engine that loads the
// screens' looks, the platform bundle, the popup layer and the device state they follow.
class ViewContext : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString deviceState READ deviceState NOTIFY deviceStateChanged)
public:
    ViewContext(QQmlEngine *engine, Platform *platform, QObject *parent = nullptr);

    QQmlEngine *engine() const { return m_engine; }
    Platform *platform() const { return m_platform; }

    // Where drop-downs and message boxes open: an item over the screens, in app units.
    QQuickItem *overlay() const { return m_overlay; }
    void setOverlay(QQuickItem *overlay) { m_overlay = overlay; }

    QString deviceState() const { return m_deviceState; }
    void setDeviceState(const QString &state);

    // The look of a screen class: base + ClassName + ".qml".
    QUrl contentUrl(const QString &className) const;
    void setContentBase(const QUrl &base) { m_contentBase = base; }

    // Transitions animate unless switched off (tests and snapshots want the end state at once).
    bool animations() const { return m_animations; }
    void setAnimations(bool on) { m_animations = on; }

    // Makes the item of a QML file, a child of parent (object and visual), owned by C++; warns
    // with the file's errors and returns nullptr when it cannot be made.
    static QQuickItem *createItem(QQmlEngine *engine, const QUrl &url, QQuickItem *parent,
                                  const QVariantMap &initialProperties = {});
    QQuickItem *createItem(const QUrl &url, QQuickItem *parent,
                           const QVariantMap &initialProperties = {}) const
    {
        return createItem(m_engine, url, parent, initialProperties);
    }

    // The context of the screen, navigator or drop-down that holds item.
    static ViewContext *of(const QQuickItem *item);

signals:
    void deviceStateChanged();

private:
    QQmlEngine *m_engine;
    Platform *m_platform;
    QPointer<QQuickItem> m_overlay;
    QString m_deviceState;
    QUrl m_contentBase;
    bool m_animations = true;
};
