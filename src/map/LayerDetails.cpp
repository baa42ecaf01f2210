/*
 * Turns the JSON description of one layer or table into a LayerDetails, where missing or mistyped
 * entries fall back to defaults instead of failing.
 */
#include "LayerDetails.h"

#include <QJsonArray>

LayerDetails LayerDetails::fromJson(const QJsonObject &json)
{
    LayerDetails details;
    details.id = json.value(QStringLiteral("id")).toInt(-1);
    details.name = json.value(QStringLiteral("name")).toString();
    details.type = json.value(QStringLiteral("type")).toString();
    details.geometryType = json.value(QStringLiteral("geometryType")).toString();
    details.displayField = json.value(QStringLiteral("displayField")).toString();
    // Only an explicit false hides the layer; without the entry it counts as visible.
    details.defaultVisibility = json.value(QStringLiteral("defaultVisibility")).toBool(true);
    const QJsonObject parent = json.value(QStringLiteral("parentLayer")).toObject();
    // A null parentLayer becomes an empty object here and leaves the Ref at id -1, which marks a
    // layer at the top.
    if (!parent.isEmpty())
        details.parentLayer = {parent.value(QStringLiteral("id")).toInt(-1),
                               parent.value(QStringLiteral("name")).toString()};
    for (const QJsonValue &value : json.value(QStringLiteral("subLayers")).toArray()) {
        const QJsonObject sub = value.toObject();
        details.subLayers.append({sub.value(QStringLiteral("id")).toInt(-1),
                                  sub.value(QStringLiteral("name")).toString()});
    }
    details.extent = Extent::fromJson(json.value(QStringLiteral("extent")).toObject());
    details.fields = FeatureSet::fieldsFromJson(json.value(QStringLiteral("fields")));
    return details;
}
