/*
 * Reads the JSON of a query reply into fields and features. fromReply() is the strict entry, which
 * refuses an object without a features array; fromJson() is the lenient one, where missing keys
 * become empty values.
 */
#include "FeatureSet.h"

#include <QJsonArray>

QList<Field> FeatureSet::fieldsFromJson(const QJsonValue &fields)
{
    QList<Field> result;
    for (const QJsonValue &value : fields.toArray()) {
        const QJsonObject field = value.toObject();
        const QString name = field.value(QStringLiteral("name")).toString();
        const QString alias = field.value(QStringLiteral("alias")).toString();
        // A field without an alias takes its name, so the alias can be shown as it is.
        result.append(Field{name, field.value(QStringLiteral("type")).toString(),
                            alias.isEmpty() ? name : alias});
    }
    return result;
}

std::optional<FeatureSet> FeatureSet::fromReply(const QJsonObject &json)
{
    // An empty array passes: a query that matched nothing is still a valid reply.
    if (!json.value(QStringLiteral("features")).isArray())
        return std::nullopt;
    return fromJson(json);
}

FeatureSet FeatureSet::fromJson(const QJsonObject &json)
{
    FeatureSet set;
    set.displayFieldName = json.value(QStringLiteral("displayFieldName")).toString();
    set.geometryType = json.value(QStringLiteral("geometryType")).toString();
    // Must be set before the features are read, because each geometry takes it as the fallback for
    // a reference it does not state itself.
    set.spatialReference =
        SpatialReference::fromJson(json.value(QStringLiteral("spatialReference")).toObject());
    set.fields = fieldsFromJson(json.value(QStringLiteral("fields")));
    set.exceededTransferLimit = json.value(QStringLiteral("exceededTransferLimit")).toBool();
    for (const QJsonValue &value : json.value(QStringLiteral("features")).toArray()) {
        const QJsonObject feature = value.toObject();
        set.features.append(
            Feature{Geometry::fromJson(feature.value(QStringLiteral("geometry")).toObject(),
                                       set.spatialReference),
                    feature.value(QStringLiteral("attributes")).toObject().toVariantMap()});
    }
    return set;
}
