#pragma once

#include "SplitViewNavigator.h"
#include "ViewNavigator.h"

#include <QPointer>
#include <QQuickItem>
#include <QUrl>

class Model;
class Platform;
class QNetworkReply;
class QQmlEngine;
class ReachabilityProbe;
class ViewContext;

// The app object: the root of the screen tree. It lays the screens out for the device (two
// panes on tablets, one stack on phones), keeps the device state, watches the network and
// fetches the layer configuration once per run, shows the busy indicator and the splash, and
// takes the Android BACK key. Sizes inside are in 160-dpi units: the item scales itself by the
// density class / 160 and follows its parent item's size (the window's stage in pixels).
class TalvoMobile : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(QString currentState READ currentState NOTIFY currentStateChanged)
    // The chrome hands over its busy indicator and splash screen.
    Q_PROPERTY(QQuickItem *busy READ busy WRITE setBusy)
    Q_PROPERTY(QQuickItem *splash READ splash WRITE setSplash)
public:
    static constexpr int kApplicationDPI = 160;
    static inline const QString kInitialState = QStringLiteral("IOS_TABLET_LANDSCAPE");
    static constexpr qreal kLeftPaneWidth = 360;  // landscape
    static constexpr qreal kLeftPaneHeight = 420; // portrait
    static constexpr int kSplashMs = 1000;

    // Construction and pre-initialisation: the network is watched from here on.
    TalvoMobile(Platform *platform, QQmlEngine *engine, QQuickItem *parent);
    ~TalvoMobile() override;

    // Creates the children in the initial state, then runs init: what the app does when it
    // has been created.
    void start();
    void createChildren();
    void init();

    QString CheckTablet() const;
    QString GetOS() const;
    QString GetOrientation() const;
    int GetRuntimeDPI() const;
    void SetState();
    void resizeHandler();
    void addButtonEventListener();
    // The BACK key, down or up: every one is consumed.
    void handleButtons(QKeyEvent *event);
    void monitorConnection();
    void announceStatus(bool reachable);
    void loaderComplete(QNetworkReply *reply);

    QString currentState() const { return m_state; }
    // The density class the toolkit scales the app by (CustomRuntimeDPIProvider).
    int toolkitDPI() const { return m_toolkitDPI; }
    QSizeF stageSize() const; // pixels
    ViewContext *context() const { return m_context; }
    Platform *platform() const { return m_platform; }

    SplitViewNavigator *svn() const { return m_svn; }
    ViewNavigator *leftNav() const { return m_leftNav; }
    ViewNavigator *rightNav() const { return m_rightNav; }
    ViewNavigator *vn() const { return m_vn; }
    QQuickItem *busy() const { return m_busy; }
    void setBusy(QQuickItem *item) { m_busy = item; }
    QQuickItem *splash() const { return m_splash; }
    void setSplash(QQuickItem *item) { m_splash = item; }
    QQuickItem *overlay() const { return m_overlay; }
    QUrl strULRMonitor() const { return m_strULRMonitor; }
    bool backKeyInstalled() const { return m_backKeyInstalled; }

signals:
    void currentStateChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void followStage();
    void applyLayout();
    void loadChrome();

    Platform *m_platform;
    QQmlEngine *m_engine;
    ViewContext *m_context;
    Model *m_model;
    int m_toolkitDPI;
    QString m_state = kInitialState;
    QUrl m_strULRMonitor;
    QPointer<ReachabilityProbe> m_probe;
    QPointer<QNetworkReply> m_configRequest;
    QPointer<SplitViewNavigator> m_svn;
    QPointer<ViewNavigator> m_leftNav;
    QPointer<ViewNavigator> m_rightNav;
    QPointer<ViewNavigator> m_vn;
    QPointer<QQuickItem> m_chrome;
    QPointer<QQuickItem> m_busy;
    QPointer<QQuickItem> m_splash;
    QQuickItem *m_overlay;
    bool m_initialised = false;
    bool m_backKeyInstalled = false;
};
