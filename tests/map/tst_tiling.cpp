/*
 * Checks the tile arithmetic of TileInfo without a server: which tiles an extent needs, where a
 * tile lies, which level suits a resolution, and how a service description is read. Most cases
 * share the small scheme built by scheme(), so their expected numbers can be worked out by hand.
 * Functions here take a position in lods, while a TileKey and the tile address carry the service's
 * own level number, and the tests keep the two apart.
 */
#include "TileInfo.h"
#include "TiledMapServiceLayer.h"

#include <QJsonDocument>
#include <QTest>

namespace {

// Origin at the top left (1000, 9000); 256-pixel tiles; resolutions 8, 4 and 2 map units per
// pixel, addressed as levels 5, 6 and 7 so that address and position differ.
TileInfo scheme()
{
    TileInfo info;
    info.rows = info.cols = 256;
    info.origin = MapPoint(1000, 9000);
    info.lods = {{5, 8, 0}, {6, 4, 0}, {7, 2, 0}};
    return info;
}

} // namespace

class TestTiling : public QObject
{
    Q_OBJECT
private slots:
    void tilesCoveringExtent_data()
    {
        QTest::addColumn<Extent>("extent");
        QTest::addColumn<int>("lodIndex");
        QTest::addColumn<QList<int>>("expected"); // rowMin, rowMax, colMin, colMax
        // A tile of lod 0 is 2048 map units wide, of lod 1 1024, of lod 2 512.
        QTest::newRow("first tile exactly")
            << Extent(1000, 6952, 3048, 9000) << 0 << QList<int>{0, 0, 0, 0};
        // The row above ends exactly on the border, 1000 + 2048 = 3048, and stays in column 0; the
        // smallest step past it brings in column 1.
        QTest::newRow("edge touches next tile only")
            << Extent(1000, 6952, 3048.0001, 9000) << 0 << QList<int>{0, 0, 0, 1};
        QTest::newRow("inside one tile")
            << Extent(1100, 8000, 1200, 8900) << 1 << QList<int>{0, 0, 0, 0};
        QTest::newRow("spanning") << Extent(2000, 5000, 4100, 8500) << 1 << QList<int>{0, 3, 0, 3};
        // Columns run from 1000 / 512 = 1.95 to 3100 / 512 = 6.05, so 1 to 6; rows from 500 / 512
        // to 4000 / 512 = 7.8, so 0 to 7.
        QTest::newRow("finest level")
            << Extent(2000, 5000, 4100, 8500) << 2 << QList<int>{0, 7, 1, 6};
        // The left and top edges fall at about -0.98 tiles; the range starts at 0 instead of -1.
        QTest::newRow("left of and above the origin")
            << Extent(0, 8000, 1500, 10000) << 1 << QList<int>{0, 0, 0, 0};
        QTest::newRow("far away") << Extent(1000 + 1024 * 40.5, 9000 - 1024 * 20.5,
                                            1000 + 1024 * 41.5, 9000 - 1024 * 19.5)
                                  << 1 << QList<int>{19, 20, 40, 41};
    }
    void tilesCoveringExtent()
    {
        QFETCH(Extent, extent);
        QFETCH(int, lodIndex);
        QFETCH(QList<int>, expected);
        const TileRange range = scheme().tileRange(extent, lodIndex);
        // The extra parentheses keep the macro from splitting the braced list at its commas.
        QCOMPARE((QList<int>{range.rowMin, range.rowMax, range.colMin, range.colMax}), expected);
    }

    void tileExtentAndTileAtAgree()
    {
        const TileInfo info = scheme();
        for (int lod = 0; lod < info.lods.size(); ++lod) {
            for (int row : {0, 3, 17}) {
                for (int col : {0, 5, 11}) {
                    const Extent e = info.tileExtent(lod, row, col);
                    QCOMPARE(e.width(), 256 * info.lods[lod].resolution);
                    const TileKey key = info.tileAt(lod, e.center());
                    QCOMPARE(key, (TileKey{info.lods[lod].level, row, col}));
                    // A tile's right and bottom edges are also its neighbours' edges, yet the
                    // range must hold this tile alone.
                    QCOMPARE(info.tileRange(e, lod).count(), 1);
                }
            }
        }
        // Far beyond any tile, or not a number: an index, not an overflow.
        const TileKey far = info.tileAt(0, MapPoint(1e300, -1e300));
        // Converting a double that does not fit an int is undefined in C++, so the limit has to
        // apply before the conversion.
        QVERIFY(far.row > 0 && far.col > 0);
        const TileKey nan = info.tileAt(0, MapPoint(qQNaN(), qQNaN()));
        QCOMPARE((QList<int>{nan.row, nan.col}), (QList<int>{0, 0}));
    }

    void nearestLevel_data()
    {
        QTest::addColumn<double>("resolution");
        QTest::addColumn<int>("expected");
        QTest::newRow("exact") << 4.0 << 1;
        QTest::newRow("coarser than all") << 100.0 << 0;
        QTest::newRow("finer than all") << 0.1 << 2;
        QTest::newRow("nearer 4 by ratio") << 5.5 << 1;
        // Ratios decide: 8 / 5.8 = 1.38 beats 5.8 / 4 = 1.45. By plain difference 4 would win, 1.8
        // against 2.2.
        QTest::newRow("nearer 8 by ratio") << 5.8 << 0;
    }
    void nearestLevel()
    {
        QFETCH(double, resolution);
        QFETCH(int, expected);
        QCOMPARE(scheme().nearestLodIndex(resolution), expected);
    }

    void readsTileInfoAndAddressesTilesByLevel()
    {
        // Unequal tile sides expose a swap: the point tested below gives row 5200 / 5120 and
        // column 2600 / 2560, both 1, where swapped sides would give row 2 and column 0.
        const TileInfo info = TileInfo::fromJson(QJsonDocument::fromJson(R"({
            "rows": 512, "cols": 256, "dpi": 96, "format": "PNG",
            "origin": {"x": -5000, "y": 12000},
            "spatialReference": {"wkid": 2264},
            "lods": [{"level": 3, "resolution": 10, "scale": 37800},
                     {"level": 4, "resolution": 5, "scale": 18900},
                     {"level": 9, "resolution": 0}]})")
                                                     .object());
        QCOMPARE(info.rows, 512);
        QCOMPARE(info.cols, 256);
        QCOMPARE(info.origin.x(), -5000.0);
        QCOMPARE(info.spatialReference.wkid(), 2264);
        QCOMPARE(info.lods.size(), 2); // a level without a resolution is unusable
        QCOMPARE(info.lodIndexForLevel(4), 1);
        // Rows count 512 pixels, columns 256: a point 2600 right and 5200 down of the origin.
        QCOMPARE(info.tileAt(0, MapPoint(-5000 + 2600, 12000 - 5200)), (TileKey{3, 1, 1}));

        TiledMapServiceLayer layer(QUrl("http://host/arcgis/rest/services/Base/MapServer"));
        // The path order is level, row, column, with the level number passed through unchanged.
        QCOMPARE(layer.tileUrl(TileKey{4, 12, 7}),
                 QUrl("http://host/arcgis/rest/services/Base/MapServer/tile/4/12/7"));
    }
};

QTEST_GUILESS_MAIN(TestTiling)
#include "tst_tiling.moc"
