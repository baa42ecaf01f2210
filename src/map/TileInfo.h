#pragma once

#include "Extent.h"
#include "MapPoint.h"
#include "SpatialReference.h"

#include <QHashFunctions>
#include <QJsonObject>
#include <QList>
#include <QString>

// One zoom level of a tiling scheme. `level` is what tile addresses carry; it need not equal
// the level's position in the list.
struct Lod
{
    int level = 0;
    double resolution = 0; // map units per pixel
    double scale = 0;
};

// Address of one tile: {ms}/tile/{level}/{row}/{col}.
struct TileKey
{
    int level = 0;
    int row = 0;
    int col = 0;
    friend bool operator==(const TileKey &, const TileKey &) = default;
};

inline size_t qHash(const TileKey &key, size_t seed = 0) noexcept
{
    return qHashMulti(seed, key.level, key.row, key.col);
}

// The inclusive rows and columns of the tiles of one level that cover an extent.
struct TileRange
{
    int lodIndex = -1;
    int rowMin = 0;
    int rowMax = -1;
    int colMin = 0;
    int colMax = -1;
    bool isEmpty() const { return lodIndex < 0 || rowMax < rowMin || colMax < colMin; }
    int count() const { return isEmpty() ? 0 : (rowMax - rowMin + 1) * (colMax - colMin + 1); }
};

// The tiling scheme of a cached map service (its `tileInfo`).
class TileInfo
{
public:
    int rows = 256; // tile height in pixels
    int cols = 256; // tile width in pixels
    int dpi = 96;
    QString format;
    MapPoint origin; // top left of row 0, column 0
    SpatialReference spatialReference;
    QList<Lod> lods;

    bool isValid() const { return !lods.isEmpty() && rows > 0 && cols > 0; }
    static TileInfo fromJson(const QJsonObject &json);

    // Position in lods of the level nearest to resolution (compared by ratio); -1 without lods.
    int nearestLodIndex(double resolution) const;
    // Position in lods of the level with this address number; -1 when there is none.
    int lodIndexForLevel(int level) const;

    // Tiles of lods[lodIndex] that cover extent; columns and rows before the origin are left out.
    TileRange tileRange(const Extent &extent, int lodIndex) const;
    Extent tileExtent(int lodIndex, int row, int col) const;
    TileKey tileAt(int lodIndex, const MapPoint &point) const;
};
