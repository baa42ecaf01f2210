#include "TalvoMobile.h"

#include "CustomRuntimeDPIProvider.h"
#include "Map.h"
#include "MapRequests.h"
#include "MapView.h"
#include "Model.h"
#include "Platform.h"
#include "ServerAddresses.h"
#include "SplashImage.h"
#include "SplitViewNavigator.h"
#include "Units.h"
#include "ViewContext.h"
#include "ViewNavigator.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

Q_LOGGING_CATEGORY(lcApp, "talvo.app", QtWarningMsg)

TalvoMobile::TalvoMobile(Platform *platform, QQmlEngine *engine, QQuickItem *parent)
    : QQuickItem(parent), m_platform(platform), m_engine(engine),
      m_context(new ViewContext(engine, platform, this)), m_model(Model::getInstance()),
      m_toolkitDPI(CustomRuntimeDPIProvider::runtimeDPI(platform->device)),
      m_strULRMonitor(platform->settings.probeUrl), m_overlay(new QQuickItem(this))
{
    // The app is laid out for 160 dpi and scaled as a whole by the toolkit's density class.
    Units::instance()->setDensityClass(m_toolkitDPI);
    setTransformOrigin(TopLeft);
    setScale(m_toolkitDPI / qreal(kApplicationDPI));
    m_overlay->setZ(20);
    m_context->setOverlay(m_overlay);
    m_context->setDeviceState(m_state);
    connect(m_model, &Model::appStateChanged, m_context,
            [this] { m_context->setDeviceState(m_model->appState()); });
    connect(m_model, &Model::busyVisibleChanged, this, [this] {
        if (m_busy)
            m_busy->setVisible(m_model->busyVisible());
    });
    if (parent && parent->window())
        parent->window()->setColor(QColor(0x12, 0x1a, 0x22)); // shows between the panes
    if (parent) {
        connect(parent, &QQuickItem::widthChanged, this, &TalvoMobile::followStage);
        connect(parent, &QQuickItem::heightChanged, this, &TalvoMobile::followStage);
    }
    followStage();

    // Every request of the app times out: calls through the manager's default, map requests
    // by their kind.
    m_platform->network->setTransferTimeout(m_platform->settings.callTimeoutMs);
    MapRequests::setTimeouts(m_platform->settings.callTimeoutMs,
                             m_platform->settings.imageTimeoutMs);

    // Pre-initialisation: every network change starts a new probe.
    connect(m_platform->networkChanges, &NetworkChanges::changed, this,
            &TalvoMobile::monitorConnection);
    monitorConnection();
}

TalvoMobile::~TalvoMobile()
{
    if (m_backKeyInstalled && qApp)
        qApp->removeEventFilter(this);
    if (m_configRequest)
        m_configRequest->abort();
    // The screens go before the context they were made with.
    delete m_vn.data();
    delete m_svn.data();
    delete m_chrome.data();
}

QSizeF TalvoMobile::stageSize() const
{
    return parentItem() ? parentItem()->size() : size() * scale();
}

void TalvoMobile::followStage()
{
    if (!parentItem())
        return;
    setSize(parentItem()->size() / scale());
}

void TalvoMobile::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    m_overlay->setSize(newGeometry.size());
    if (m_chrome)
        m_chrome->setSize(newGeometry.size());
    if (m_svn)
        m_svn->setSize(newGeometry.size());
    if (m_vn)
        m_vn->setSize(newGeometry.size());
    if (m_initialised && newGeometry.size() != oldGeometry.size())
        resizeHandler();
}

void TalvoMobile::start()
{
    createChildren();
    init();
}

void TalvoMobile::createChildren()
{
    if (m_svn)
        return;
    // The navigators come first, so that the busy indicator lies over them.
    m_svn = new SplitViewNavigator(this);
    m_svn->setFirstPaneWidth(kLeftPaneWidth);
    m_svn->setFirstPaneHeight(kLeftPaneHeight);
    m_svn->setSize(size());
    m_svn->setContext(m_context);
    m_leftNav = m_svn->first();
    m_rightNav = m_svn->second();
    m_model->setLeftNav(m_leftNav);
    m_model->setRightNav(m_rightNav);
    m_leftNav->setFirstView(QStringLiteral("ResultsView"));
    m_rightNav->setFirstView(QStringLiteral("MapView"));
    loadChrome();
    applyLayout();
}

void TalvoMobile::loadChrome()
{
    QQuickItem *chrome = m_context->createItem(
        QUrl(QStringLiteral("qrc:/qt/qml/Talvo/TalvoMobile.qml")), this,
        {{QStringLiteral("app"), QVariant::fromValue(static_cast<QObject *>(this))},
         {QStringLiteral("splashSource"), SplashImage::urlFor(stageSize().toSize())}});
    if (!chrome)
        return;
    chrome->setZ(30); // over the screens and the drop-downs
    chrome->setSize(size());
    m_chrome = chrome;
    if (m_busy)
        m_busy->setVisible(m_model->busyVisible());
    if (m_splash)
        m_splash->setVisible(true);
}

void TalvoMobile::init()
{
    if (m_initialised)
        return;
    m_initialised = true;
    m_model->setTablet(CheckTablet());
    m_model->setOs(GetOS());
    m_model->setOrientation(GetOrientation());
    m_model->setRuntimeDPI(GetRuntimeDPI());
    SetState();
    // Resizes are followed from here on (geometryChange).
    if (m_state.contains(QLatin1String("TABLET"))) {
        // Opening the search drop-down creates the search form, which registers itself, so
        // that a parcel tapped on the map can reach it before the user ever opened it.
        if (auto *map = qobject_cast<MapView *>(m_model->mapView())) {
            map->searchCallout()->open();
            m_platform->scheduler->nextFrame(map, [map] { map->searchCallout()->close(); });
        }
    }
    addButtonEventListener();
    if (m_splash) {
        // The splash goes once the first screen can be seen, at the latest after kSplashMs:
        // on tablets when the map shows its base tiles, on phones once the search form is
        // laid out, which is by the next frame.
        QPointer<QQuickItem> splash = m_splash;
        const auto hide = [splash] {
            if (splash)
                splash->setVisible(false);
        };
        m_platform->scheduler->singleShot(kSplashMs, this, hide);
        auto *mapView = qobject_cast<MapView *>(m_model->mapView());
        if (m_state.contains(QLatin1String("TABLET")) && mapView && mapView->map())
            connect(mapView->map(), &Map::baseTilesDrawn, m_splash, hide, Qt::SingleShotConnection);
        else if (m_state.contains(QLatin1String("PHONE")))
            m_platform->scheduler->nextFrame(m_splash, hide);
    }
}

QString TalvoMobile::CheckTablet() const
{
    const QSizeF stage = stageSize();
    const qreal inches = qMax(stage.width(), stage.height()) / m_platform->device.dpi;
    return inches >= 5 ? QStringLiteral("TABLET") : QStringLiteral("PHONE");
}

QString TalvoMobile::GetOS() const
{
    const QString &version = m_platform->device.versionText;
    if (version.contains(QLatin1String("IOS")))
        return QStringLiteral("IOS");
    if (version.contains(QLatin1String("AND")))
        return QStringLiteral("ANDROID");
    return QString(QLatin1String(""));
}

QString TalvoMobile::GetOrientation() const
{
    return width() > height() ? QStringLiteral("LANDSCAPE") : QStringLiteral("PORTRAIT");
}

int TalvoMobile::GetRuntimeDPI() const
{
    const DeviceFacts &d = m_platform->device;
    if (d.dpi == 240 && d.screenPixels.width() == 600 && d.screenPixels.height() == 1024)
        return 160;
    if (d.dpi < 200)
        return 160;
    if (d.dpi <= 280)
        return 240;
    return 320;
}

void TalvoMobile::SetState()
{
    const QString state = m_model->os() + QLatin1Char('_') + m_model->tablet() + QLatin1Char('_') +
                          m_model->orientation();
    if (state != m_state) {
        m_state = state;
        applyLayout();
        emit currentStateChanged();
    }
    m_model->setAppState(state);
}

void TalvoMobile::applyLayout()
{
    const bool tablet = m_state.contains(QLatin1String("TABLET"));
    const bool phone = m_state.contains(QLatin1String("PHONE"));
    if (m_svn) {
        m_svn->setVisible(tablet);
        m_svn->setVertical(m_state.contains(QLatin1String("PORTRAIT")));
    }
    if (phone && !m_vn) {
        m_vn = new ViewNavigator(this);
        m_vn->setSize(size());
        m_vn->setContext(m_context);
        m_vn->stackBefore(m_overlay);
        m_vn->setFirstView(QStringLiteral("SearchView"));
    }
    if (m_vn)
        m_vn->setVisible(phone);
}

void TalvoMobile::resizeHandler()
{
    m_model->setOrientation(GetOrientation());
    SetState();
}

void TalvoMobile::addButtonEventListener()
{
    if (m_backKeyInstalled || !m_state.contains(QLatin1String("ANDROID")))
        return;
    qApp->installEventFilter(this);
    m_backKeyInstalled = true;
}

bool TalvoMobile::eventFilter(QObject *watched, QEvent *event)
{
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Back) {
        handleButtons(static_cast<QKeyEvent *>(event));
        return true; // the system's BACK, which would leave the app, never runs
    }
    return QQuickItem::eventFilter(watched, event);
}

void TalvoMobile::handleButtons(QKeyEvent *event)
{
    event->accept();
    if (event->type() != QEvent::KeyPress || event->isAutoRepeat())
        return;
    ViewNavigator *nav = nullptr;
    if (m_state.contains(QLatin1String("TABLET")))
        nav = m_leftNav;
    else if (m_state.contains(QLatin1String("PHONE")))
        nav = m_vn;
    if (!nav)
        return;
    View *active = nav->activeView();
    if (active && active->handleBackKey())
        return; // the screen's own rule acted
    if (!nav->activeViewIsFirstViewClass())
        nav->popView();
}

void TalvoMobile::monitorConnection()
{
    // One probe at a time: the new one replaces (and so stops) the previous one.
    delete m_probe;
    m_probe = m_platform->probes->start(m_strULRMonitor, this);
    connect(m_probe, &ReachabilityProbe::status, this, &TalvoMobile::announceStatus);
}

void TalvoMobile::announceStatus(bool reachable)
{
    if (!reachable || m_model->layersLoaded())
        return;
    m_model->setLayersLoaded(true);
    QNetworkRequest request(ServerAddresses::configuration(m_platform->settings));
    request.setRawHeader("Accept", "text/plain");
    m_configRequest = m_platform->network->get(request);
    QNetworkReply *reply = m_configRequest;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { loaderComplete(reply); });
}

void TalvoMobile::loaderComplete(QNetworkReply *reply)
{
    reply->deleteLater();
    m_configRequest = nullptr;
    // A failed, empty or non-JSON reply leaves the map without layers: no message, no retry.
    if (reply->error() != QNetworkReply::NoError) {
        qCDebug(lcApp) << "configuration failed at" << reply->url() << reply->errorString();
        return;
    }
    const QByteArray text = reply->readAll();
    if (text.trimmed().isEmpty()) {
        qCDebug(lcApp) << "configuration is empty at" << reply->url();
        return;
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        qCDebug(lcApp) << "configuration is no JSON object at" << reply->url()
                       << error.errorString();
        return;
    }
    m_model->setLayersJson(doc.object());
    // With the map already there it builds at once; otherwise the map screen builds from
    // layersJson when it is created.
    if (m_model->map() && m_model->mapView()) {
        QMetaObject::invokeMethod(m_model->mapView(), "CreateMap",
                                  Q_ARG(QJsonObject, doc.object()));
    }
}
