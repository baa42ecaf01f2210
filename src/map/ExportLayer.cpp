/*
 * Gives the box and the image the same wkid, so the server returns the picture in the extent's own
 * coordinates.
 */
#include "ExportLayer.h"

QList<QPair<QString, QString>> ExportLayer::imageParameters(const Extent &extent, const QSize &size)
{
    const QString sr = QString::number(extent.spatialReference().wkid());
    return {{"bbox", extent.toBboxString()},
            {"bboxSR", sr},
            {"imageSR", sr},
            {"size", QStringLiteral("%1,%2").arg(size.width()).arg(size.height())}};
}
