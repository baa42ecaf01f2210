#pragma once

#include "Extent.h"
#include "FeatureSet.h"

#include <QJsonObject>
#include <QList>
#include <QString>

// The description of one layer or table of a map service ({ms}/{id}?f=json).
struct LayerDetails
{
    struct Ref
    {
        int id = -1;
        QString name;
    };

    int id = -1;
    QString name;
    QString type; // "Feature Layer", "Group Layer", "Annotation Sublayer", "Table", …
    QString geometryType;
    QString displayField;
    bool defaultVisibility = true;
    Ref parentLayer; // id -1 at the top
    QList<Ref> subLayers;
    Extent extent;
    QList<Field> fields;

    static LayerDetails fromJson(const QJsonObject &json);
};

// Every layer and table of a service ({ms}/layers?f=json).
struct ServiceLayers
{
    QList<LayerDetails> layers;
    QList<LayerDetails> tables;
};
