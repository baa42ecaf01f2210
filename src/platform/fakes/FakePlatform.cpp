/*
 * Stands in for the platform with objects that tests drive by hand. Timers register with their
 * scheduler, whose clock moves only in advance(); frame callbacks queue until runFrame(). Web
 * views keep a history of locations in memory, and factories keep guarded pointers to what they
 * made, so a deleted object reads as null. FakePlatform wires one fake of each kind to the
 * settings and device facts it is given.
 */
#include "FakePlatform.h"

#include <QNetworkAccessManager>
#include <algorithm>

FakeTimer::FakeTimer(FakeScheduler *scheduler, QObject *parent)
    : Timer(parent), m_scheduler(scheduler)
{
    scheduler->m_timers.append(this);
}

FakeTimer::~FakeTimer()
{
    // The guarded pointer is null when the scheduler went first; otherwise the timer must leave
    // the list, which holds raw pointers.
    if (m_scheduler)
        m_scheduler->m_timers.removeAll(this);
}

void FakeTimer::start(int ms)
{
    m_interval = ms;
    m_active = true;
    // Due times are absolute: 100 ms started at clock 250 falls due at 350.
    m_due = (m_scheduler ? m_scheduler->now() : 0) + ms;
}

void FakeTimer::fire()
{
    // The state changes before the signal, so a slot that stops or restarts the timer has the last
    // word. The next due time counts from the previous one, and the step of at least 1 keeps a
    // zero interval from holding advance() in its loop forever.
    if (m_singleShot)
        m_active = false;
    else
        m_due += qMax(1, m_interval);
    emit timeout();
}

Timer *FakeScheduler::createTimer(QObject *parent)
{
    return new FakeTimer(this, parent);
}

void FakeScheduler::nextFrame(QObject *context, std::function<void()> fn)
{
    // The guarded pointer lets runFrame() skip the callback once context is deleted.
    m_frames.append({QPointer<QObject>(context), std::move(fn)});
}

void FakeScheduler::advance(qint64 ms)
{
    const qint64 end = m_now + ms;
    // Looks for the earliest timer afresh each round, since a slot may create, stop or delete
    // timers. With a repeating 100 ms timer started at 0, advance(250) fires at 100 and 200 and
    // leaves the clock at 250.
    for (;;) {
        FakeTimer *next = nullptr;
        for (FakeTimer *t : std::as_const(m_timers)) {
            // The strict comparison lets the timer created first win a tie.
            if (t->isActive() && t->due() <= end && (!next || t->due() < next->due()))
                next = t;
        }
        if (!next)
            break;
        // Slots see the clock at the due time, so a timer they start counts from there and may
        // still fire within this call.
        m_now = next->due();
        next->fire();
    }
    m_now = end;
}

void FakeScheduler::runFrame()
{
    // Empties the queue first, so that callbacks added meanwhile land in a fresh list and the
    // loop's own list stays unchanged.
    const auto frames = std::exchange(m_frames, {});
    for (const auto &[context, fn] : frames) {
        if (context)
            fn();
    }
}

void FakeGeolocationSource::deliver(double longitude, double latitude, double accuracy)
{
    if (running)
        emit updated(GeoFix{longitude, latitude, accuracy});
}

GeolocationSource *FakeGeolocation::createSource(QObject *parent)
{
    if (!supported)
        return nullptr;
    auto *source = new FakeGeolocationSource(parent);
    // Copied at creation: changing the factory's flag later leaves existing sources as they are.
    source->refused = refused;
    sources.append(source);
    return source;
}

FakeNativeWebView::FakeNativeWebView(FakeWebViews *views, QObject *parent)
    : NativeWebView(parent), m_views(views)
{}

FakeNativeWebView::~FakeNativeWebView()
{
    if (m_views)
        m_views->disposedAt.append(m_rect);
}

void FakeNativeWebView::loadUrl(const QString &url)
{
    loaded.append(url);
    push(url);
}

void FakeNativeWebView::followLink(const QString &url)
{
    push(url);
}

void FakeNativeWebView::redirectTo(const QString &url)
{
    if (m_index < 0)
        return;
    m_history[m_index] = url;
    emit locationChanged();
}

void FakeNativeWebView::push(const QString &url)
{
    // Drops the forward entries, as a browser does: at b in a, b, c, pushing d leaves a, b, d.
    // Before the first load the index is -1, so nothing is kept.
    m_history = m_history.mid(0, m_index + 1);
    m_history.append(url);
    m_index = int(m_history.size()) - 1;
    emit locationChanged();
}

QString FakeNativeWebView::location() const
{
    return m_index >= 0 ? m_history.at(m_index) : QString();
}

void FakeNativeWebView::goBack()
{
    if (!canGoBack())
        return;
    --m_index;
    emit locationChanged();
}

void FakeNativeWebView::goForward()
{
    if (!canGoForward())
        return;
    ++m_index;
    emit locationChanged();
}

NativeWebView *FakeWebViews::create(QObject *parent)
{
    if (!supported)
        return nullptr;
    auto *view = new FakeNativeWebView(this, parent);
    created.append(view);
    return view;
}

int FakeWebViews::alive() const
{
    return int(
        std::count_if(created.begin(), created.end(), [](const auto &v) { return !v.isNull(); }));
}

ReachabilityProbe *FakeProbeFactory::start(const QUrl &url, QObject *parent)
{
    auto *probe = new FakeProbe(url, parent);
    probes.append(probe);
    return probe;
}

int FakeProbeFactory::running() const
{
    return int(
        std::count_if(probes.begin(), probes.end(), [](const auto &p) { return !p.isNull(); }));
}

void FakeAppLifecycle::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    emit activeChanged(active);
}

FakePlatform::FakePlatform(const DeviceFacts &device, const Settings &settings)
{
    this->settings = settings;
    this->device = device;
    network = new QNetworkAccessManager(this);
    // The interface pointer and the typed one name the same object: the app uses the first, tests
    // the second.
    geolocation = fakeGeolocation = new FakeGeolocation(this);
    fakeGeolocation->supported = device.hasGeolocation;
    webViews = fakeWebViews = new FakeWebViews(this);
    fakeWebViews->supported = true; // tests of a device without web views switch it off
    browser = fakeBrowser = new FakeSystemBrowser(this);
    probes = fakeProbes = new FakeProbeFactory(this);
    networkChanges = fakeNetworkChanges = new FakeNetworkChanges(this);
    lifecycle = fakeLifecycle = new FakeAppLifecycle(this);
    orientation = fakeOrientation = new FakeOrientationControl(this);
    scheduler = fakeScheduler = new FakeScheduler(this);
}
