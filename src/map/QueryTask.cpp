#include "QueryTask.h"

#include "MapRequests.h"

QueryTask::QueryTask(const QUrl &layerUrl, QNetworkAccessManager *network, QObject *parent)
    : QObject(parent), m_url(layerUrl), m_network(network)
{}

Pending<FeatureSet> *QueryTask::execute(const Query &query)
{
    auto *pending = new Pending<FeatureSet>(this);
    const QUrl url = MapRequests::withQuery(MapRequests::appendPath(m_url, QStringLiteral("query")),
                                            query.toParameters());
    MapRequests::sendJson<FeatureSet>(pending, m_network, url, &FeatureSet::fromJson);
    return pending;
}

Pending<int> *QueryTask::executeForCount(const Query &query)
{
    auto *pending = new Pending<int>(this);
    const QUrl url = MapRequests::withQuery(MapRequests::appendPath(m_url, QStringLiteral("query")),
                                            query.toParameters(true));
    MapRequests::sendJson<int>(pending, m_network, url, [](const QJsonObject &json) {
        return json.value(QStringLiteral("count")).toInt();
    });
    return pending;
}
