#pragma once

#include "Geometry.h"
#include "SpatialReference.h"

#include <QString>
#include <QStringList>
#include <QUrlQuery>

// The parameters of a layer query.
struct Query
{
    enum class Format
    {
        Json,
        Amf
    };

    QString where;
    Geometry geometry; // none: no spatial filter
    QString spatialRelationship = QStringLiteral("esriSpatialRelIntersects");
    QStringList outFields;
    bool returnGeometry = true;
    SpatialReference outSpatialReference;
    Format format = Format::Json;

    // The query string as sent; count only adds returnCountOnly=true.
    QList<QPair<QString, QString>> toParameters(bool countOnly = false) const;
};
