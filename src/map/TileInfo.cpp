/*
 * Does the arithmetic of a tile grid: from a resolution to a level of detail, and between map
 * coordinates and rows and columns. Columns count rightwards and rows downwards from the origin,
 * the grid's top left corner. Methods take an index into lods, which need not equal the level
 * number the server uses; lodIndexForLevel translates.
 */
#include "TileInfo.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Clamped before the cast: an absurd or non-finite extent or point must not overflow an int.
int toIndex(double v)
{
    // NaN is caught first because clamp would let it through to the cast. The limit of 1e9 also
    // leaves room for the subtraction in lastIndex.
    return std::isnan(v) ? 0 : static_cast<int>(std::clamp(v, -1e9, 1e9));
}

} // namespace

TileInfo TileInfo::fromJson(const QJsonObject &json)
{
    TileInfo info;
    info.rows = json.value(QStringLiteral("rows")).toInt(256);
    info.cols = json.value(QStringLiteral("cols")).toInt(256);
    info.dpi = json.value(QStringLiteral("dpi")).toInt(96);
    info.format = json.value(QStringLiteral("format")).toString();
    info.spatialReference =
        SpatialReference::fromJson(json.value(QStringLiteral("spatialReference")).toObject());
    info.origin =
        MapPoint::fromJson(json.value(QStringLiteral("origin")).toObject(), info.spatialReference);
    for (const QJsonValue &value : json.value(QStringLiteral("lods")).toArray()) {
        const QJsonObject lod = value.toObject();
        const double resolution = lod.value(QStringLiteral("resolution")).toDouble();
        // Resolutions are divided by and put through a logarithm later, so only positive ones may
        // enter lods.
        if (resolution <= 0)
            continue;
        info.lods.append(Lod{lod.value(QStringLiteral("level")).toInt(), resolution,
                             lod.value(QStringLiteral("scale")).toDouble()});
    }
    return info;
}

// Compares ratios, not differences, as zoom steps are factors. For 2.2 with levels at 4 and 1, the
// factors are about 1.8 and 2.2, so 4 wins although 1 is closer by subtraction. A tie keeps the
// earlier entry.
int TileInfo::nearestLodIndex(double resolution) const
{
    if (lods.isEmpty() || resolution <= 0)
        return lods.isEmpty() ? -1 : 0;
    int best = 0;
    double bestDistance = std::numeric_limits<double>::max();
    for (int i = 0; i < lods.size(); ++i) {
        const double distance = std::abs(std::log(lods[i].resolution / resolution));
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

int TileInfo::lodIndexForLevel(int level) const
{
    for (int i = 0; i < lods.size(); ++i) {
        if (lods[i].level == level)
            return i;
    }
    return -1;
}

TileRange TileInfo::tileRange(const Extent &extent, int lodIndex) const
{
    TileRange range;
    if (lodIndex < 0 || lodIndex >= lods.size() || extent.width() < 0 || extent.height() < 0)
        return range;
    const double tileW = cols * lods[lodIndex].resolution;
    const double tileH = rows * lods[lodIndex].resolution;
    // A tile whose edge only touches the extent is not needed, hence ceil − 1 at the far side.
    const auto floorIndex = [&](double v) { return toIndex(std::floor(v)); };
    // With tiles 256 wide and the origin at 0, an xmax of 512 gives last column 1, and 513 gives
    // 2.
    const auto lastIndex = [&](double v) { return toIndex(std::ceil(v)) - 1; };
    range.lodIndex = lodIndex;
    // Only the near side is held at 0. An extent wholly left of the origin ends with colMax below
    // colMin, which is an empty range; the far side is not limited to the tiles a server has.
    range.colMin = std::max(0, floorIndex((extent.xmin() - origin.x()) / tileW));
    range.colMax = lastIndex((extent.xmax() - origin.x()) / tileW);
    // Rows grow downwards, so the top of the extent gives the first row.
    range.rowMin = std::max(0, floorIndex((origin.y() - extent.ymax()) / tileH));
    range.rowMax = lastIndex((origin.y() - extent.ymin()) / tileH);
    return range;
}

Extent TileInfo::tileExtent(int lodIndex, int row, int col) const
{
    if (lodIndex < 0 || lodIndex >= lods.size())
        return {};
    const double tileW = cols * lods[lodIndex].resolution;
    const double tileH = rows * lods[lodIndex].resolution;
    const double xmin = origin.x() + col * tileW;
    // With the origin at y 1000 and tiles 256 high, row 2 spans 488 down to 232.
    const double ymax = origin.y() - row * tileH;
    return Extent(xmin, ymax - tileH, xmin + tileW, ymax, spatialReference);
}

TileKey TileInfo::tileAt(int lodIndex, const MapPoint &point) const
{
    if (lodIndex < 0 || lodIndex >= lods.size())
        return {};
    const double tileW = cols * lods[lodIndex].resolution;
    const double tileH = rows * lods[lodIndex].resolution;
    // The key carries the level number, not lodIndex. Points left of or above the origin give
    // negative indexes, as nothing is held at 0 here.
    return TileKey{lods[lodIndex].level, toIndex(std::floor((origin.y() - point.y()) / tileH)),
                   toIndex(std::floor((point.x() - origin.x()) / tileW))};
}
