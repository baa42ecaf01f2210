/*
 * Builds the project and buffer requests of a geometry service and turns the JSON replies into
 * lists of Geometry. Both operations follow one path: choose the spatial references, write the
 * query, hand it to MapRequests::sendJson and return the Pending to the caller, while the parsing
 * function runs on the reply later. The input reference is sent once for the whole list, and the
 * output reference is kept by the parser, which gives it to each returned geometry.
 */
#include "GeometryService.h"

#include "MapRequests.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// The result has one entry for each entry of the reply, in the same order, so a caller can match
// them by index. A reply without a "geometries" array gives an empty list.
QList<Geometry> geometriesOf(const QJsonObject &json, SpatialReference sr)
{
    QList<Geometry> result;
    for (const QJsonValue &value : json.value(QStringLiteral("geometries")).toArray())
        result.append(Geometry::fromJson(value.toObject(), sr));
    return result;
}

QString srText(SpatialReference sr)
{
    return QString::number(sr.wkid());
}

} // namespace

GeometryService::GeometryService(const QUrl &url, QNetworkAccessManager *network, QObject *parent)
    : QObject(parent), m_url(url), m_network(network)
{}

// The type is taken from the first geometry and stands for the whole list, so the list must not
// mix types. An empty list gives an empty type and an empty array.
QString GeometryService::geometriesParameter(const QList<Geometry> &geometries)
{
    QJsonArray list;
    for (const Geometry &geometry : geometries) {
        // The reference travels as inSR; each geometry goes without its own.
        Geometry bare = geometry;
        bare.setSpatialReference({});
        list.append(bare.toJson());
    }
    const QString type = geometries.isEmpty() ? QString() : geometries.first().esriType();
    return QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("geometryType"), type},
                                                       {QStringLiteral("geometries"), list}})
                                 .toJson(QJsonDocument::Compact));
}

Pending<QList<Geometry>> *GeometryService::project(const QList<Geometry> &geometries,
                                                   SpatialReference outSR)
{
    auto *pending = new Pending<QList<Geometry>>(this);
    const SpatialReference inSR =
        geometries.isEmpty() ? SpatialReference() : geometries.first().spatialReference();
    const QUrl url =
        MapRequests::withQuery(MapRequests::appendPath(m_url, QStringLiteral("project")),
                               {{"geometries", geometriesParameter(geometries)},
                                {"inSR", srText(inSR)},
                                {"outSR", srText(outSR)},
                                {"f", "json"}});
    // The parser captures outSR by value because it runs after this method has returned.
    MapRequests::sendJson<QList<Geometry>>(
        pending, m_network, url,
        [outSR](const QJsonObject &json) { return geometriesOf(json, outSR); }, m_transferTimeout);
    return pending;
}

Pending<QList<Geometry>> *GeometryService::buffer(const BufferParameters &parameters)
{
    auto *pending = new Pending<QList<Geometry>>(this);
    SpatialReference inSR = parameters.inSpatialReference;
    if (!inSR.isValid() && !parameters.geometries.isEmpty())
        inSR = parameters.geometries.first().spatialReference();
    // Without an output reference the result comes back in the input one: if only the first
    // geometry carries a reference, say 4326, both inSR and outSR are 4326.
    const SpatialReference outSR =
        parameters.outSpatialReference.isValid() ? parameters.outSpatialReference : inSR;
    QStringList distances;
    // The default of QString::number is 6 digits, which would turn 1234567.5 into 1.23457e+06; 15
    // digits keep it whole and still write 0.1 as 0.1.
    for (double d : parameters.distances)
        distances.append(QString::number(d, 'g', 15));
    MapRequests::Parameters query{{"geometries", geometriesParameter(parameters.geometries)},
                                  {"inSR", srText(inSR)},
                                  {"outSR", srText(outSR)}};
    // bufferSR is sent only when the caller chose one; otherwise the parameter is absent from the
    // query.
    if (parameters.bufferSpatialReference.isValid())
        query.append(MapRequests::Parameter{"bufferSR", srText(parameters.bufferSpatialReference)});
    query.append(MapRequests::Parameter{"distances", distances.join(',')});
    query.append(MapRequests::Parameter{"unit", QString::number(parameters.unit)});
    query.append(
        MapRequests::Parameter{"unionResults", parameters.unionResults ? "true" : "false"});
    query.append(MapRequests::Parameter{"f", "json"});
    const QUrl url =
        MapRequests::withQuery(MapRequests::appendPath(m_url, QStringLiteral("buffer")), query);
    MapRequests::sendJson<QList<Geometry>>(
        pending, m_network, url,
        [outSR](const QJsonObject &json) { return geometriesOf(json, outSR); }, m_transferTimeout);
    return pending;
}
