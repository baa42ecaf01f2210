/*
 * Holds the state common to the layers and runs their one-time load. The constructor queues load,
 * which passes on once to the virtual startLoading; the default reports loaded at once, while
 * loadServiceDescription offers subclasses a request whose reply ends in setLoaded or
 * setLoadFailed. The setters emit their signal only when the value really changes.
 */
#include "Layer.h"

#include "MapRequests.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <algorithm>
#include <cmath>

Layer::Layer(const QUrl &url, QNetworkAccessManager *network, QObject *parent)
    : QObject(parent), m_url(url), m_network(network)
{
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    // Queued, so that whoever creates the layer can connect to loaded first.
    QMetaObject::invokeMethod(this, &Layer::load, Qt::QueuedConnection);
}

Layer::~Layer()
{
    // Deleted while reading its description: the shared network manager would keep the reply.
    if (m_loadReply && !m_loadReply->isFinished())
        MapRequests::cancel(m_loadReply, this);
}

void Layer::setId(const QString &id)
{
    if (m_id == id)
        return;
    m_id = id;
    emit idChanged();
}

void Layer::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    emit nameChanged();
}

void Layer::setVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    emit visibleChanged();
}

void Layer::setOpacity(double opacity)
{
    // Tested before the clamp, because std::clamp hands NaN back unchanged; an infinite value is
    // refused too, not clamped.
    if (!std::isfinite(opacity))
        return;
    opacity = std::clamp(opacity, 0.0, 1.0);
    if (qFuzzyCompare(m_opacity, opacity))
        return;
    m_opacity = opacity;
    emit opacityChanged();
}

void Layer::load()
{
    if (m_loadStarted)
        return;
    m_loadStarted = true;
    startLoading();
}

void Layer::startLoading()
{
    setLoaded();
}

void Layer::setLoaded()
{
    if (m_loaded)
        return;
    m_loaded = true;
    emit loadedChanged();
}

void Layer::setLoadFailed(const QString &message)
{
    // An empty message gets a general text, so loadError is never empty after a failure.
    m_loadError = message.isEmpty() ? QStringLiteral("The layer could not be loaded") : message;
    emit loadFailed(m_loadError);
}

void Layer::setServiceExtents(SpatialReference sr, const Extent &full, const Extent &initial)
{
    m_spatialReference = sr;
    m_fullExtent = full;
    m_initialExtent = initial;
}

void Layer::loadServiceDescription(std::function<QString(const QJsonObject &)> apply)
{
    QNetworkReply *reply =
        MapRequests::get(network(), MapRequests::withQuery(url(), {{"f", "json"}}));
    // Kept so that the destructor can cancel a request still under way.
    m_loadReply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply, apply] {
        reply->deleteLater();
        QJsonObject json;
        if (auto error = MapRequests::readJson(reply, &json)) {
            setLoadFailed(error->message);
            return;
        }
        if (const QString error = apply(json); !error.isEmpty()) {
            setLoadFailed(error);
            return;
        }
        // Loaded is set before contentChanged goes out: a Map answers that signal by requesting an
        // export, which it skips for a layer not yet loaded.
        setLoaded();
        emit contentChanged();
    });
}
