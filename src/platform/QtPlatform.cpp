// The Qt-backed implementations of the platform interfaces.
#include "Platform.h"
#include "QtWebViews.h"

#include <QDesktopServices>
#include <QFile>
#include <QGeoPositionInfoSource>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkInformation>
#include <QNetworkReply>
#include <QNmeaPositionInfoSource>
#include <QPointer>
#include <QQuickWindow>
#include <QTimer>

namespace {

constexpr double kNmeaRangeErrorMetres = 5.0;

class QtTimer : public Timer
{
public:
    explicit QtTimer(QObject *parent) : Timer(parent)
    {
        connect(&m_timer, &QTimer::timeout, this, &Timer::timeout);
    }
    void start(int ms) override { m_timer.start(ms); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }
    int interval() const override { return m_timer.interval(); }
    void setSingleShot(bool s) override { m_timer.setSingleShot(s); }

private:
    QTimer m_timer;
};

class QtScheduler : public Scheduler
{
public:
    QtScheduler(QQuickWindow *window, QObject *parent) : Scheduler(parent), m_window(window) {}
    Timer *createTimer(QObject *parent) override { return new QtTimer(parent); }
    // Runs fn once, after this call has returned: with an exposed window when its animations have
    // advanced for the next frame, otherwise on a later turn of the event loop. If context is null
    // or destroyed by then, fn is dropped.
    void nextFrame(QObject *context, std::function<void()> fn) override
    {
        QPointer<QObject> guard(context);
        auto run = [guard, fn = std::move(fn)] {
            if (guard)
                fn();
        };
        if (m_window && m_window->isExposed()) {
            // The connection hangs on this throwaway object: deleting it disconnects the lambda,
            // which would otherwise run again on later frames.
            auto *once = new QObject(this);
            connect(m_window, &QQuickWindow::afterAnimating, once, [once, run] {
                once->deleteLater();
                run();
            });
            // An idle scene draws no frames, so one has to be asked for or the signal might not
            // come.
            m_window->update();
        } else {
            QTimer::singleShot(0, this, run);
        }
    }

private:
    QPointer<QQuickWindow> m_window;
};

class QtGeolocationSource : public GeolocationSource
{
public:
    QtGeolocationSource(QGeoPositionInfoSource *source, QObject *parent)
        : GeolocationSource(parent), m_source(source)
    {
        // Takes ownership: createSource makes the source without a parent, so it now goes away
        // with this wrapper.
        m_source->setParent(this);
        connect(m_source, &QGeoPositionInfoSource::positionUpdated, this,
                [this](const QGeoPositionInfo &info) {
                    GeoFix fix;
                    fix.longitude = info.coordinate().longitude();
                    fix.latitude = info.coordinate().latitude();
                    // Without the attribute the accuracy stays 0, which GeoFix defines as unknown.
                    if (info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy))
                        fix.horizontalAccuracy =
                            info.attribute(QGeoPositionInfo::HorizontalAccuracy);
                    emit updated(fix);
                });
    }
    void start(int ms) override
    {
        m_source->setUpdateInterval(ms);
        m_source->startUpdates();
    }
    void stop() override { m_source->stopUpdates(); }
    bool isRefused() const override
    {
        return m_source->error() == QGeoPositionInfoSource::AccessError;
    }

private:
    QGeoPositionInfoSource *m_source;
};

class QtGeolocation : public Geolocation
{
public:
    QtGeolocation(bool deviceHasGps, QString nmeaFile, QObject *parent)
        : Geolocation(parent), m_deviceHasGps(deviceHasGps), m_nmeaFile(std::move(nmeaFile))
    {}
    // The device's own flag comes first: a device without GPS is unsupported even when a track is
    // given. A named track then decides alone, by existing, and the system's sources count only
    // when no track is named.
    bool isSupported() const override
    {
        if (!m_deviceHasGps)
            return false;
        if (!m_nmeaFile.isEmpty())
            return QFile::exists(m_nmeaFile);
        return !QGeoPositionInfoSource::availableSources().isEmpty();
    }
    // Can return nullptr even after isSupported() said yes: the track may exist yet fail to open,
    // and Qt may have no default source to give. Callers need to check the result.
    GeolocationSource *createSource(QObject *parent) override
    {
        if (!isSupported())
            return nullptr;
        QGeoPositionInfoSource *source = nullptr;
        if (!m_nmeaFile.isEmpty()) {
            auto *nmea = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::SimulationMode);
            // A recorded track carries dilution of precision, not metres: this gives the
            // horizontal accuracy of a typical receiver.
            nmea->setUserEquivalentRangeError(kNmeaRangeErrorMetres);
            // The file is a child of the source, so deleting nmea on failure frees both, and on
            // success the file lasts as long as the source reading it.
            auto *file = new QFile(m_nmeaFile, nmea);
            if (!file->open(QIODevice::ReadOnly)) {
                delete nmea;
                return nullptr;
            }
            nmea->setDevice(file);
            source = nmea;
        } else {
            source = QGeoPositionInfoSource::createDefaultSource(nullptr);
        }
        return source ? new QtGeolocationSource(source, parent) : nullptr;
    }

private:
    bool m_deviceHasGps;
    QString m_nmeaFile;
};

class DesktopSystemBrowser : public SystemBrowser
{
public:
    using SystemBrowser::SystemBrowser;
    void openUrl(const QUrl &url) override { QDesktopServices::openUrl(url); }
};

// A HEAD of the address now and then every interval; any HTTP answer counts as reachable.
class HttpReachabilityProbe : public ReachabilityProbe
{
public:
    // The first check waits for the event loop, which lets the caller connect to status before an
    // answer can arrive; the timer alone would leave the first 10 seconds without a check.
    HttpReachabilityProbe(QNetworkAccessManager *nam, const QUrl &url, QObject *parent)
        : ReachabilityProbe(parent), m_nam(nam), m_url(url)
    {
        connect(&m_timer, &QTimer::timeout, this, &HttpReachabilityProbe::check);
        m_timer.start(kIntervalMs);
        QTimer::singleShot(0, this, &HttpReachabilityProbe::check);
    }
    ~HttpReachabilityProbe() override
    {
        // A stopped probe reports nothing: the aborted check is no answer about the address.
        if (m_reply) {
            // abort() emits finished at once, so the disconnect has to come first; otherwise the
            // handler would run during destruction and could emit status.
            m_reply->disconnect(this);
            m_reply->abort();
            m_reply->deleteLater();
        }
    }

private:
    static constexpr int kIntervalMs = 10000;

    void check()
    {
        if (m_reply)
            return; // one check at a time
        QNetworkRequest request(m_url);
        // Gives up a request that has moved no data for 10 seconds. A stalled one would keep
        // m_reply set, and the guard above would then skip the later checks.
        request.setTransferTimeout(kIntervalMs);
        m_reply = m_nam->head(request);
        connect(m_reply, &QNetworkReply::finished, this, [this] {
            QNetworkReply *reply = m_reply;
            // Cleared before the signal below, so that a listener that deletes the probe leaves
            // the destructor no finished reply to abort.
            m_reply = nullptr;
            reply->deleteLater();
            const bool reachable =
                reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
            // Reports the first answer and after that just the changes. With a 200, a 404 and then
            // a timeout, listeners get true, nothing, false: the 404 carries a status code and so
            // counts as reachable. m_known lets a first answer of false through, although
            // m_reachable already starts as false.
            if (!m_known || reachable != m_reachable) {
                m_known = true;
                m_reachable = reachable;
                emit status(reachable);
            }
        });
    }

    QNetworkAccessManager *m_nam;
    QUrl m_url;
    QTimer m_timer;
    QPointer<QNetworkReply> m_reply;
    bool m_known = false;
    bool m_reachable = false;
};

class HttpProbeFactory : public ProbeFactory
{
public:
    HttpProbeFactory(QNetworkAccessManager *nam, QObject *parent) : ProbeFactory(parent), m_nam(nam)
    {}
    ReachabilityProbe *start(const QUrl &url, QObject *parent) override
    {
        return new HttpReachabilityProbe(m_nam, url, parent);
    }

private:
    QNetworkAccessManager *m_nam;
};

class QtNetworkChanges : public NetworkChanges
{
public:
    explicit QtNetworkChanges(QObject *parent) : NetworkChanges(parent)
    {
        // When no backend loads there is nothing to listen to, and this object then emits no
        // changes.
        if (QNetworkInformation::loadDefaultBackend()) {
            connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged,
                    this, &NetworkChanges::changed);
        }
    }
};

class QtAppLifecycle : public AppLifecycle
{
public:
    explicit QtAppLifecycle(QObject *parent) : AppLifecycle(parent)
    {
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) {
                    // Inactive, hidden and suspended all count as not active, so going from
                    // inactive to hidden emits nothing more.
                    const bool active = state == Qt::ApplicationActive;
                    if (active != m_active) {
                        m_active = active;
                        emit activeChanged(active);
                    }
                });
    }
    bool isActive() const override { return m_active; }

private:
    bool m_active = true;
};

// A desktop window without rotation: nothing to lock.
class FixedOrientation : public OrientationControl
{
public:
    using OrientationControl::OrientationControl;
    void setAutoOrients(bool a) override { m_auto = a; }
    bool autoOrients() const override { return m_auto; }
    void setToDefaultOrientation() override {}

private:
    bool m_auto = true;
};

} // namespace

std::unique_ptr<Platform> createQtPlatform(const Settings &settings, const DeviceFacts &device,
                                           const QtPlatformOptions &options)
{
    auto p = std::make_unique<Platform>();
    p->settings = settings;
    p->device = device;
    p->network = new QNetworkAccessManager(p.get());
    p->geolocation = new QtGeolocation(device.hasGeolocation, options.nmeaFile, p.get());
    p->webViews = QtWebViews::create(options.window, p.get());
    p->browser = new DesktopSystemBrowser(p.get());
    // Takes the manager's pointer as it is now, so p->network has to be set before this line.
    p->probes = new HttpProbeFactory(p->network, p.get());
    p->networkChanges = new QtNetworkChanges(p.get());
    // A lifecycle or orientation passed in is used as it is and not reparented, so its owner must
    // keep it alive while the bundle is in use. DeviceWindow's, for example, belong to the window.
    p->lifecycle = options.lifecycle ? options.lifecycle : new QtAppLifecycle(p.get());
    p->orientation = options.orientation ? options.orientation : new FixedOrientation(p.get());
    p->scheduler = new QtScheduler(options.window, p.get());
    return p;
}
