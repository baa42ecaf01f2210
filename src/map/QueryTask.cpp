/*
 * Sends a query to the layer's address and hands back a pending result at once, which the reply
 * later completes or fails. JSON replies go through MapRequests::sendJson; AMF replies take the
 * same steps here with their own reader. The pending results are children of the task, so deleting
 * the task cancels those still running.
 */
#include "QueryTask.h"

#include "AmfFeatureSet.h"
#include "MapRequests.h"

#include <QNetworkReply>

QueryTask::QueryTask(const QUrl &layerUrl, QNetworkAccessManager *network, QObject *parent)
    : QObject(parent), m_url(layerUrl), m_network(network)
{}

Pending<FeatureSet> *QueryTask::execute(const Query &query)
{
    auto *pending = new Pending<FeatureSet>(this);
    const QUrl url = MapRequests::withQuery(MapRequests::appendPath(m_url, QStringLiteral("query")),
                                            query.toParameters());
    if (query.format == Query::Format::Json) {
        MapRequests::sendJson<FeatureSet>(pending, m_network, url, &FeatureSet::fromJson,
                                          m_timeoutMs);
        return pending;
    }
    QNetworkReply *reply = MapRequests::get(m_network, url, m_timeoutMs);
    pending->setReply(reply);
    // With pending as the context object the connection ends when pending is deleted, so the
    // handler cannot run on a dead result.
    connect(reply, &QNetworkReply::finished, pending, [pending, reply] {
        // Deferred, because the reply is still emitting finished and its body is read below.
        reply->deleteLater();
        if (auto error = MapRequests::transportError(reply)) {
            pending->fail(*error);
            return;
        }
        FeatureSet set;
        if (auto error = AmfFeatureSet::read(reply->readAll(), &set))
            pending->fail(*error);
        else
            pending->complete(std::move(set));
    });
    return pending;
}

Pending<int> *QueryTask::executeForCount(const Query &query)
{
    auto *pending = new Pending<int>(this);
    const QUrl url = MapRequests::withQuery(MapRequests::appendPath(m_url, QStringLiteral("query")),
                                            query.toParameters(true));
    // A server that ignored returnCountOnly sends features: that is no count of 0.
    MapRequests::sendJson<int>(
        pending, m_network, url,
        [](const QJsonObject &json) -> std::optional<int> {
            const QJsonValue count = json.value(QStringLiteral("count"));
            // {"count": 0} completes with 0, whereas a reply with only features has no number here
            // and fails with the message below.
            return count.isDouble() ? std::optional<int>(count.toInt()) : std::nullopt;
        },
        QStringLiteral("The reply holds no count"), m_timeoutMs);
    return pending;
}
