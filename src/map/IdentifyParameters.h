#pragma once

#include "Extent.h"
#include "Geometry.h"
#include "SpatialReference.h"

#include <QList>
#include <QSize>

#include <optional>

// The parameters of an identify request.
struct IdentifyParameters
{
    enum class LayerOption
    {
        Top,
        Visible,
        All
    };

    Geometry geometry;
    SpatialReference spatialReference;
    Extent mapExtent;
    QSize imageSize;
    int dpi = 96;
    LayerOption layerOption = LayerOption::Top;
    // Absent: the option alone ("visible"); present: only these ids ("visible:0,2"); an empty
    // list asks for no layer at all ("visible:-1").
    std::optional<QList<int>> layerIds;
    int tolerance = 5;
    bool returnGeometry = false;

    QList<QPair<QString, QString>> toParameters() const;
};
