#pragma once

#include "FeatureSet.h"

#include <QString>

// One feature found by identify. The feature's attributes and displayFieldName are keyed by
// field alias, as identify replies are.
struct IdentifyResult
{
    int layerId = -1;
    QString layerName;
    QString displayFieldName;
    QString value;
    QString geometryType;
    Feature feature;
};
