/*
 * Turns the query's fields into an ordered list of names and values. The values are left unencoded
 * here; MapRequests::withQuery encodes them when the address is built.
 */
#include "Query.h"

#include <QJsonDocument>

QList<QPair<QString, QString>> Query::toParameters(bool countOnly) const
{
    const auto json = [](const QJsonObject &object) {
        return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    };
    QList<QPair<QString, QString>> parameters;
    parameters.append(QPair<QString, QString>{"where", where});
    // Without a geometry none of the spatial parameters is sent, not even the relationship.
    if (!geometry.isNull()) {
        parameters.append(QPair<QString, QString>{"geometry", json(geometry.toJson())});
        parameters.append(QPair<QString, QString>{"geometryType", geometry.esriType()});
        // Some servers assume 4326 unless told.
        if (geometry.spatialReference().isValid())
            parameters.append(QPair<QString, QString>{
                "inSR", QString::number(geometry.spatialReference().wkid())});
        parameters.append(QPair<QString, QString>{"spatialRel", spatialRelationship});
    }
    // A count needs neither fields nor shapes, so outFields, returnGeometry and
    // outSpatialReference of the query are passed over.
    if (countOnly) {
        parameters.append(QPair<QString, QString>{"returnGeometry", "false"});
        parameters.append(QPair<QString, QString>{"returnCountOnly", "true"});
    } else {
        parameters.append(QPair<QString, QString>{"outFields", outFields.join(QLatin1Char(','))});
        parameters.append(
            QPair<QString, QString>{"returnGeometry", returnGeometry ? "true" : "false"});
        if (outSpatialReference.isValid())
            parameters.append(
                QPair<QString, QString>{"outSR", QString::number(outSpatialReference.wkid())});
    }
    // A count is asked for as JSON even when the format is Amf, because QueryTask::executeForCount
    // reads its reply as JSON.
    parameters.append(
        QPair<QString, QString>{"f", format == Format::Amf && !countOnly ? "amf" : "json"});
    return parameters;
}
