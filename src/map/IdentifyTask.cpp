/*
 * Sends an identify request and turns the reply into a list of IdentifyResult. IdentifyParameters
 * writes the query, MapRequests sends it, and the parsing function given along fills one result
 * for each entry of "results", in the order of the reply.
 */
#include "IdentifyTask.h"

#include "MapRequests.h"

#include <QJsonArray>

IdentifyTask::IdentifyTask(const QUrl &serviceUrl, QNetworkAccessManager *network, QObject *parent)
    : QObject(parent), m_url(serviceUrl), m_network(network)
{}

// Returns before the reply is there; the results arrive through the Pending. A reply without
// "results" gives an empty list.
Pending<QList<IdentifyResult>> *IdentifyTask::execute(const IdentifyParameters &parameters)
{
    auto *pending = new Pending<QList<IdentifyResult>>(this);
    const QUrl url = MapRequests::withQuery(
        MapRequests::appendPath(m_url, QStringLiteral("Identify")), parameters.toParameters());
    const SpatialReference sr = parameters.spatialReference;
    MapRequests::sendJson<QList<IdentifyResult>>(
        pending, m_network, url,
        [sr](const QJsonObject &json) {
            QList<IdentifyResult> results;
            for (const QJsonValue &value : json.value(QStringLiteral("results")).toArray()) {
                const QJsonObject r = value.toObject();
                IdentifyResult result;
                // A missing id becomes -1, the same as in a new IdentifyResult.
                result.layerId = r.value(QStringLiteral("layerId")).toInt(-1);
                result.layerName = r.value(QStringLiteral("layerName")).toString();
                result.displayFieldName = r.value(QStringLiteral("displayFieldName")).toString();
                // Goes through QVariant because QJsonValue::toString() gives an empty string for a
                // number; this way 12 becomes "12".
                result.value = r.value(QStringLiteral("value")).toVariant().toString();
                result.geometryType = r.value(QStringLiteral("geometryType")).toString();
                result.feature.attributes =
                    r.value(QStringLiteral("attributes")).toObject().toVariantMap();
                result.feature.geometry =
                    Geometry::fromJson(r.value(QStringLiteral("geometry")).toObject(), sr);
                results.append(result);
            }
            return results;
        },
        m_timeoutMs);
    return pending;
}
