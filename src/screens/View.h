#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class Platform;
class ViewContext;
class ViewNavigator;

// A screen. Its logic lives in a subclass; its look is the QML file named after the subclass,
// which the view loads as its content and which reaches the view through its `view` property.
class View : public QQuickItem
{
    Q_OBJECT
    Q_MOC_INCLUDE("ViewNavigator.h")
    QML_ELEMENT
    QML_UNCREATABLE("Screens are pushed on a navigator")
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QVariantMap handOver READ handOver WRITE setHandOver NOTIFY handOverChanged)
    Q_PROPERTY(ViewNavigator *navigator READ navigator NOTIFY navigatorChanged)
    Q_PROPERTY(QString deviceState READ deviceState NOTIFY deviceStateChanged)
    Q_PROPERTY(bool isTablet READ isTablet NOTIFY deviceStateChanged)
    Q_PROPERTY(bool isPhone READ isPhone NOTIFY deviceStateChanged)
    Q_PROPERTY(bool isLandscape READ isLandscape NOTIFY deviceStateChanged)
    Q_PROPERTY(bool isAndroid READ isAndroid NOTIFY deviceStateChanged)
    Q_PROPERTY(bool isActive READ isActive NOTIFY isActiveChanged)
    Q_PROPERTY(QQuickItem *content READ content NOTIFY contentChanged)
    Q_PROPERTY(QQuickItem *navigationContent READ navigationContent WRITE setNavigationContent
                   NOTIFY navigationContentChanged)
    Q_PROPERTY(QQuickItem *actionContent READ actionContent WRITE setActionContent NOTIFY
                   actionContentChanged)
    Q_PROPERTY(bool actionBarVisible READ actionBarVisible WRITE setActionBarVisible NOTIFY
                   actionBarVisibleChanged)
public:
    explicit View(QQuickItem *parent = nullptr);
    ~View() override;

    QString title() const { return m_title; }
    void setTitle(const QString &title);

    // The hand-over data the screen was pushed with.
    QVariantMap handOver() const { return m_handOver; }
    void setHandOver(const QVariantMap &data);
    void removeHandOver(const QString &key);

    // None while the screen sits in a drop-down.
    ViewNavigator *navigator() const;
    ViewContext *context() const { return m_context; }
    Platform *platform() const;

    // The device state, following the app's (Model.appState).
    QString deviceState() const { return m_deviceState; }
    bool isTablet() const { return m_deviceState.contains(QLatin1String("TABLET")); }
    bool isPhone() const { return m_deviceState.contains(QLatin1String("PHONE")); }
    bool isLandscape() const { return m_deviceState.contains(QLatin1String("LANDSCAPE")); }
    bool isAndroid() const { return m_deviceState.contains(QLatin1String("ANDROID")); }

    bool isActive() const { return m_active; }

    // The root item of the screen's QML look; nullptr before setup or when it failed to load.
    QQuickItem *content() const { return m_content; }
    QQuickItem *navigationContent() const { return m_navigationContent; }
    void setNavigationContent(QQuickItem *item);
    QQuickItem *actionContent() const { return m_actionContent; }
    void setActionContent(QQuickItem *item);
    bool actionBarVisible() const { return m_actionBarVisible; }
    void setActionBarVisible(bool visible);

    // The unqualified class name, by which screens are pushed and compared.
    QString className() const;

    // Called by the holder (navigator or drop-down): loads the look, then runs created().
    void setup(ViewContext *context, ViewNavigator *navigator, const QVariantMap &handOver);
    // Lifecycle, driven by the holder.
    void activate(bool returnedByPop);
    void deactivate();
    void removeFromStage();
    // The back key while this screen is active: true when the screen claims the press.
    bool handleBackKey() { return backKeyPressed(); }

signals:
    void titleChanged();
    void handOverChanged();
    void navigatorChanged();
    void deviceStateChanged();
    void isActiveChanged();
    void contentChanged();
    void navigationContentChanged();
    void actionContentChanged();
    void actionBarVisibleChanged();
    void viewActivated(bool returnedByPop);
    void viewDeactivated();

protected:
    // Once, after the look has been created.
    virtual void created() {}
    // Each time the screen becomes the active one; returnedByPop when the one above was popped.
    virtual void activated(bool returnedByPop) { Q_UNUSED(returnedByPop) }
    virtual void deactivated() {}
    // The screen stops being shown: covered by another, popped, or its drop-down closed.
    virtual void removedFromStage() {}
    // Return true to claim the press (the app's own BACK rule then does nothing).
    virtual bool backKeyPressed() { return false; }
    // After deviceState changed.
    virtual void deviceStateChange() {}
    // The look: by default the file named after the class in the app's QML module.
    virtual QUrl contentUrl() const;

    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void loadContent();
    void followDeviceState();

    QString m_title;
    QVariantMap m_handOver;
    QPointer<ViewNavigator> m_navigator;
    ViewContext *m_context = nullptr;
    QString m_deviceState;
    bool m_active = false;
    QPointer<QQuickItem> m_content;
    QPointer<QQuickItem> m_navigationContent;
    QPointer<QQuickItem> m_actionContent;
    bool m_actionBarVisible = true;
};
