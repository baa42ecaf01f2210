#pragma once

#include "Platform.h"

#include <QList>
#include <QPointer>
#include <QUrl>
#include <functional>

// Fakes of every platform interface, for tests: time, positions, probes, network changes and
// the app's lifecycle move only when the test says so, and what the app asked for is recorded.

class FakeScheduler;

class FakeTimer : public Timer
{
    Q_OBJECT
public:
    FakeTimer(FakeScheduler *scheduler, QObject *parent);
    ~FakeTimer() override;
    void start(int ms) override;
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }
    int interval() const override { return m_interval; }
    void setSingleShot(bool s) override { m_singleShot = s; }

    qint64 due() const { return m_due; }
    void fire();

private:
    QPointer<FakeScheduler> m_scheduler;
    bool m_active = false;
    bool m_singleShot = false;
    int m_interval = 0;
    qint64 m_due = 0;
};

class FakeScheduler : public Scheduler
{
    Q_OBJECT
public:
    using Scheduler::Scheduler;
    Timer *createTimer(QObject *parent) override;
    void nextFrame(QObject *context, std::function<void()> fn) override;

    qint64 now() const { return m_now; }
    // Moves the clock on, firing every timer that falls due, in order.
    void advance(qint64 ms);
    // Runs what waits for the next frame (what that schedules waits for the one after).
    void runFrame();
    int pendingFrames() const { return int(m_frames.size()); }

private:
    friend class FakeTimer;
    qint64 m_now = 0;
    QList<FakeTimer *> m_timers;
    QList<std::pair<QPointer<QObject>, std::function<void()>>> m_frames;
};

class FakeGeolocationSource : public GeolocationSource
{
    Q_OBJECT
public:
    using GeolocationSource::GeolocationSource;
    void start(int ms) override
    {
        running = true;
        interval = ms;
    }
    void stop() override { running = false; }
    bool isRefused() const override { return refused; }
    // Delivers a position, as the device would while running.
    void deliver(double longitude, double latitude, double accuracy = 5);

    bool running = false;
    bool refused = false;
    int interval = 0;
};

class FakeGeolocation : public Geolocation
{
    Q_OBJECT
public:
    using Geolocation::Geolocation;
    bool isSupported() const override { return supported; }
    GeolocationSource *createSource(QObject *parent) override;
    FakeGeolocationSource *latest() const { return sources.isEmpty() ? nullptr : sources.last(); }

    bool supported = true;
    bool refused = false; // sources created from now on report the user's refusal
    QList<QPointer<FakeGeolocationSource>> sources;
};

class FakeWebViews;

class FakeNativeWebView : public NativeWebView
{
    Q_OBJECT
public:
    FakeNativeWebView(FakeWebViews *views, QObject *parent);
    ~FakeNativeWebView() override;
    void setViewPort(const QRect &r) override { m_rect = r; }
    QRect viewPort() const override { return m_rect; }
    void loadUrl(const QString &url) override;
    QString location() const override;
    bool canGoBack() const override { return m_index > 0; }
    bool canGoForward() const override { return m_index + 1 < m_history.size(); }
    void goBack() override;
    void goForward() override;

    // The user follows a link, or the page redirects: a new location, not asked for by the app.
    void followLink(const QString &url);
    // The server sends the page elsewhere: the current entry gets the new location.
    void redirectTo(const QString &url);

    QStringList loaded; // every address given to loadUrl

private:
    void push(const QString &url);

    QPointer<FakeWebViews> m_views;
    QRect m_rect;
    QStringList m_history;
    int m_index = -1;
};

class FakeWebViews : public WebViews
{
    Q_OBJECT
public:
    using WebViews::WebViews;
    bool isSupported() const override { return supported; }
    NativeWebView *create(QObject *parent) override;

    bool supported = true;
    QList<QPointer<FakeNativeWebView>> created;
    // The rectangle each view had when it was disposed of, in order.
    QList<QRect> disposedAt;
    int alive() const;
};

class FakeSystemBrowser : public SystemBrowser
{
    Q_OBJECT
public:
    using SystemBrowser::SystemBrowser;
    void openUrl(const QUrl &url) override { opened.append(url); }
    QList<QUrl> opened;
};

class FakeProbe : public ReachabilityProbe
{
    Q_OBJECT
public:
    FakeProbe(const QUrl &url, QObject *parent) : ReachabilityProbe(parent), url(url) {}
    void report(bool reachable) { emit status(reachable); }
    QUrl url;
};

class FakeProbeFactory : public ProbeFactory
{
    Q_OBJECT
public:
    using ProbeFactory::ProbeFactory;
    ReachabilityProbe *start(const QUrl &url, QObject *parent) override;
    // The probes started so far; a stopped (deleted) one reads as null.
    QList<QPointer<FakeProbe>> probes;
    FakeProbe *latest() const { return probes.isEmpty() ? nullptr : probes.last().data(); }
    int running() const;
};

class FakeNetworkChanges : public NetworkChanges
{
    Q_OBJECT
public:
    using NetworkChanges::NetworkChanges;
    void change() { emit changed(); }
};

class FakeAppLifecycle : public AppLifecycle
{
    Q_OBJECT
public:
    using AppLifecycle::AppLifecycle;
    bool isActive() const override { return m_active; }
    void setActive(bool active);

private:
    bool m_active = true;
};

class FakeOrientationControl : public OrientationControl
{
    Q_OBJECT
public:
    using OrientationControl::OrientationControl;
    void setAutoOrients(bool a) override { m_auto = a; }
    bool autoOrients() const override { return m_auto; }
    void setToDefaultOrientation() override { ++defaultOrientationCalls; }
    int defaultOrientationCalls = 0;

private:
    bool m_auto = true;
};

class FakePlatform : public Platform
{
    Q_OBJECT
public:
    // network: a real manager, so that tests can talk to servers on loopback.
    explicit FakePlatform(const DeviceFacts &device,
                          const Settings &settings = Settings::defaults());

    FakeScheduler *fakeScheduler;
    FakeGeolocation *fakeGeolocation;
    FakeWebViews *fakeWebViews;
    FakeSystemBrowser *fakeBrowser;
    FakeProbeFactory *fakeProbes;
    FakeNetworkChanges *fakeNetworkChanges;
    FakeAppLifecycle *fakeLifecycle;
    FakeOrientationControl *fakeOrientation;
};
