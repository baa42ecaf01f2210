/*
 * Turns the fields of an identify request into the name and value pairs of its query, filling in
 * the spatial reference from the geometry when none is given.
 */
#include "IdentifyParameters.h"

#include <QJsonDocument>

QList<QPair<QString, QString>> IdentifyParameters::toParameters() const
{
    QString layers;
    // There is no default case: an option added to the enum needs a case here, or layers starts
    // out empty.
    switch (layerOption) {
    case LayerOption::Top:
        layers = QStringLiteral("top");
        break;
    case LayerOption::Visible:
        layers = QStringLiteral("visible");
        break;
    case LayerOption::All:
        layers = QStringLiteral("all");
        break;
    }
    if (layerIds) {
        QStringList ids;
        for (int id : *layerIds)
            ids.append(QString::number(id));
        // With ids the server identifies only those; -1 names none.
        layers += QLatin1Char(':') + (ids.isEmpty() ? QStringLiteral("-1") : ids.join(','));
    }
    // When neither the request nor the geometry has a valid reference, "sr" is left out.
    const SpatialReference sr =
        spatialReference.isValid() ? spatialReference : geometry.spatialReference();
    QList<QPair<QString, QString>> parameters{
        {"geometry",
         QString::fromUtf8(QJsonDocument(geometry.toJson()).toJson(QJsonDocument::Compact))},
        {"geometryType", geometry.esriType()},
    };
    if (sr.isValid())
        parameters.append(QPair<QString, QString>{"sr", QString::number(sr.wkid())});
    parameters.append(QPair<QString, QString>{"layers", layers});
    parameters.append(QPair<QString, QString>{"tolerance", QString::number(tolerance)});
    // The extent and the image size must describe the same view, since together they give the
    // server the ground size of a pixel, in which the tolerance is measured. 800 by 600 at 96 dpi
    // is sent as "800,600,96".
    parameters.append(QPair<QString, QString>{"mapExtent", mapExtent.toBboxString()});
    parameters.append(QPair<QString, QString>{
        "imageDisplay",
        QStringLiteral("%1,%2,%3").arg(imageSize.width()).arg(imageSize.height()).arg(dpi)});
    parameters.append(QPair<QString, QString>{"returnGeometry", returnGeometry ? "true" : "false"});
    parameters.append(QPair<QString, QString>{"f", "json"});
    return parameters;
}
