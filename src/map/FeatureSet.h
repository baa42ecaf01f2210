#pragma once

#include <optional>

#include "Geometry.h"
#include "SpatialReference.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>

struct Field
{
    QString name;
    QString type; // esriFieldTypeString, …
    QString alias;
};

// One feature of a reply: its attributes keyed as the server keyed them, and its geometry
// (none when the query asked for none).
struct Feature
{
    Geometry geometry;
    QVariantMap attributes;
};

// The features of a layer query.
struct FeatureSet
{
    QString displayFieldName;
    QString geometryType;
    SpatialReference spatialReference;
    QList<Field> fields;
    QList<Feature> features;
    bool exceededTransferLimit = false;

    // A FeatureSet object of the JSON reply (or of an AMF reply in the same shape).
    static FeatureSet fromJson(const QJsonObject &json);
    // The same for a query's reply, which must hold a `features` list: anything else is a
    // reply of another kind.
    static std::optional<FeatureSet> fromReply(const QJsonObject &json);
    static QList<Field> fieldsFromJson(const QJsonValue &fields);
};
