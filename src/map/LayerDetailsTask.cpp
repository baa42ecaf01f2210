/*
 * Sends the requests for one layer description or for all of them and returns a pending result
 * before the reply is there. Both methods build the address below m_url, then leave sending, the
 * timeout and the reading of the reply to MapRequests::sendJson, which gets a function that turns
 * the JSON into the result type.
 */
#include "LayerDetailsTask.h"

#include "MapRequests.h"

#include <QJsonArray>

LayerDetailsTask::LayerDetailsTask(const QUrl &serviceUrl, QNetworkAccessManager *network,
                                   QObject *parent)
    : QObject(parent), m_url(serviceUrl), m_network(network)
{}

Pending<LayerDetails> *LayerDetailsTask::execute(int layerId)
{
    auto *pending = new Pending<LayerDetails>(this);
    const QUrl url = MapRequests::withQuery(
        MapRequests::appendPath(m_url, QString::number(layerId)), {{"f", "json"}});
    MapRequests::sendJson<LayerDetails>(pending, m_network, url, &LayerDetails::fromJson,
                                        m_transferTimeout);
    return pending;
}

Pending<ServiceLayers> *LayerDetailsTask::executeAll()
{
    auto *pending = new Pending<ServiceLayers>(this);
    const QUrl url = MapRequests::withQuery(
        MapRequests::appendPath(m_url, QStringLiteral("layers")), {{"f", "json"}});
    MapRequests::sendJson<ServiceLayers>(
        pending, m_network, url,
        [](const QJsonObject &json) -> std::optional<ServiceLayers> {
            const QJsonValue layers = json.value(QStringLiteral("layers"));
            // Without a layers array the result is nullopt and the text below explains it; an
            // empty array is a valid result with no layers. A missing tables array just gives no
            // tables.
            if (!layers.isArray())
                return std::nullopt;
            ServiceLayers all;
            for (const QJsonValue &value : layers.toArray())
                all.layers.append(LayerDetails::fromJson(value.toObject()));
            for (const QJsonValue &value : json.value(QStringLiteral("tables")).toArray())
                all.tables.append(LayerDetails::fromJson(value.toObject()));
            return all;
        },
        QStringLiteral("The reply holds no layers"), m_transferTimeout);
    return pending;
}
