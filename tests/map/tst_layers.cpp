/*
 * Runs the layers against a fake HTTP server and checks what they load, request, cache and signal.
 * Most tests build a layer from a service address, wait for loadedChanged while the event loop
 * fetches the description, then ask for tiles or export addresses and compare the outcome with the
 * requests that the server counted. Tile tests stand in for maps by passing the address of a local
 * int as the client, and the layer keeps each client's wishes apart. Delays set on the server hold
 * replies back long enough for requests to be counted or cancelled.
 */
#include "DynamicMapServiceLayer.h"
#include "FakeMapServices.h"
#include "GraphicsLayer.h"
#include "ImageServiceLayer.h"
#include "LayerList.h"
#include "SimpleFillSymbol.h"
#include "TiledMapServiceLayer.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

namespace {

QUrlQuery queryOf(const QUrl &url)
{
    return QUrlQuery(url);
}

// Notes the order in which requests are handed to the network.
class RecordingNetwork : public QNetworkAccessManager
{
public:
    // In the order of asking. A test clears the list between steps to see only the requests of the
    // next one.
    QList<QString> tilePaths;

protected:
    // The network manager calls this while the layer is still inside its request call, so the
    // order seen is the layer's own. The order of arrival at the server would not do, as parallel
    // connections can overtake each other.
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request,
                                 QIODevice *data) override
    {
        if (request.url().path().contains(QLatin1String("/tile/")))
            tilePaths.append(request.url().path());
        // Handed on to the real implementation, since the layer must still get its service
        // description before it can ask for tiles.
        return QNetworkAccessManager::createRequest(op, request, data);
    }
};

// Level, then row, then column, the same order as in TileKey, so that the result can be compared
// with the recorded paths as it stands.
QString tilePath(const TileKey &key)
{
    return QStringLiteral("/Base/MapServer/tile/%1/%2/%3").arg(key.level).arg(key.row).arg(key.col);
}

} // namespace

class TestLayers : public QObject
{
    Q_OBJECT
private:
    // Shared by the tests and outlives the layers they make on the stack. The servers are made
    // anew in each test, so request counts start from zero.
    QNetworkAccessManager m_network;

private slots:
    void tiledLayerReadsItsService()
    {
        FakeMapServices services;
        TiledMapServiceLayer layer(services.url("/Base/MapServer"), &m_network);
        // The spy can be attached after the layer is made without missing the signal, because
        // nothing is sent until the event loop runs.
        QSignalSpy loaded(&layer, &Layer::loadedChanged);
        QVERIFY(!layer.isLoaded()); // loading starts on the next turn of the event loop
        QVERIFY(loaded.wait());
        QVERIFY(layer.isLoaded());
        QCOMPARE(loaded.size(), 1);
        // The very first request must be the one for the service description, and it must ask for
        // JSON.
        QCOMPARE(services.server().requests().first().value("f"), QStringLiteral("json"));
        const TileInfo info = layer.tileInfo();
        QCOMPARE(info.lods.size(), 6);
        QCOMPARE(info.origin, MapPoint(0, 10240, SpatialReference(2264)));
        QCOMPARE(layer.spatialReference().wkid(), 2264);
        QCOMPARE(layer.initialExtent(), Extent(0, 0, 8192, 8192, SpatialReference(2264)));
        QCOMPARE(layer.fullExtent().xmax(), 10240.0);
    }

    void loadFailures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("errorBody");
        QTest::newRow("error body") << "/Base/MapServer" << true;
        QTest::newRow("not found") << "/Nothing/MapServer" << false;
        // The dynamic layer test loads this same service without trouble; a tiled layer must
        // refuse it, as it cannot draw from a service without tiles.
        QTest::newRow("not a cached service") << "/Overlay/MapServer" << false;
    }
    void loadFailures()
    {
        QFETCH(QString, path);
        QFETCH(bool, errorBody);
        FakeMapServices services;
        // Set before the layer exists, so that its first request already meets the failure.
        services.failServiceJson = errorBody;
        TiledMapServiceLayer layer(services.url(path), &m_network);
        QSignalSpy failed(&layer, &Layer::loadFailed);
        QVERIFY(failed.wait());
        QVERIFY(!layer.isLoaded());
        // Each kind of failure must leave some text. The exact words are checked only for the
        // error body, where they are the service's own message.
        QVERIFY(!layer.loadError().isEmpty());
        if (errorBody)
            QCOMPARE(layer.loadError(), QStringLiteral("Service not started"));
    }

    void layerDeletedWhileLoadingCancelsItsRequest()
    {
        // The reply is held back for 300 ms, so that the layer is deleted while its request is
        // still open.
        TestHttpServer server([](const auto &) {
            auto r = TestHttpServer::json(R"({"layers":[]})");
            r.delayMs = 300;
            return r;
        });
        auto *layer = new DynamicMapServiceLayer(server.url("/ms/MapServer"), &m_network);
        QSignalSpy failed(layer, &Layer::loadFailed);
        // Deleting is put off until the server has the request; before that there would be no
        // connection for it to see aborted.
        QTRY_COMPARE(server.requests().size(), 1);
        delete layer;
        QTRY_COMPARE(server.abortedCount(), 1);
        // The cancelled request must not be reported as a failed load. The spy keeps its own
        // record, so it can be read after the layer is gone.
        QCOMPARE(failed.size(), 0);
    }

    void dynamicLayerSubLayersAndExport()
    {
        FakeMapServices services;
        DynamicMapServiceLayer layer(services.url("/Overlay/MapServer"), &m_network);
        QSignalSpy loaded(&layer, &Layer::loadedChanged);
        QVERIFY(loaded.wait());
        QCOMPARE(layer.layerInfos().size(), 3);
        QCOMPARE(layer.layerInfo(0)->name, QStringLiteral("Parcels"));
        QVERIFY(layer.layerInfo(0)->defaultVisibility);
        QVERIFY(!layer.layerInfo(1)->defaultVisibility);
        // An id that the service does not list gives an empty result, so callers have to test it
        // before they reach through it.
        QVERIFY(!layer.layerInfo(7));

        const Extent extent(2090000, 690000, 2110000, 705000, SpatialReference(2264));
        QUrl url = layer.exportUrl(extent, QSize(800, 600));
        QCOMPARE(url.path(), QStringLiteral("/Overlay/MapServer/export"));
        QUrlQuery q = queryOf(url);
        // Fully decoded values are compared, so it does not matter which characters the address
        // carries percent-encoded.
        QCOMPARE(q.queryItemValue("bbox", QUrl::FullyDecoded),
                 QStringLiteral("2090000.000000,690000.000000,2110000.000000,705000.000000"));
        QCOMPARE(q.queryItemValue("bboxSR", QUrl::FullyDecoded), QStringLiteral("2264"));
        QCOMPARE(q.queryItemValue("imageSR", QUrl::FullyDecoded), QStringLiteral("2264"));
        QCOMPARE(q.queryItemValue("size", QUrl::FullyDecoded), QStringLiteral("800,600"));
        // The value for a pixel ratio of 1, which is the default here. It grows with the ratio: 96
        // × 1.5 = 144 in the next check.
        QCOMPARE(q.queryItemValue("dpi", QUrl::FullyDecoded), QStringLiteral("96"));
        // On a denser screen the server draws lines and labels larger by as much.
        QCOMPARE(queryOf(layer.exportUrl(extent, QSize(1200, 900), 1.5))
                     .queryItemValue("dpi", QUrl::FullyDecoded),
                 QStringLiteral("144"));
        QCOMPARE(q.queryItemValue("format", QUrl::FullyDecoded), QStringLiteral("png32"));
        QCOMPARE(q.queryItemValue("transparent", QUrl::FullyDecoded), QStringLiteral("true"));
        QCOMPARE(q.queryItemValue("f", QUrl::FullyDecoded), QStringLiteral("image"));
        // Without a list the service's own defaults hold.
        QVERIFY(!q.hasQueryItem("layers"));

        QSignalSpy content(&layer, &Layer::contentChanged);
        layer.setVisibleLayers({0, 2});
        QCOMPARE(content.size(), 1);
        QCOMPARE(queryOf(layer.exportUrl(extent, QSize(800, 600)))
                     .queryItemValue("layers", QUrl::FullyDecoded),
                 QStringLiteral("show:0,2"));
        layer.setVisibleLayers({0, 2});
        QCOMPARE(content.size(), 1); // the same list draws nothing new
        // An empty list is a choice to show nothing, not the absence of a choice. It has to be
        // sent as show:-1, because leaving the parameter out would bring the service's defaults
        // back.
        layer.setVisibleLayers({});
        QCOMPARE(content.size(), 2);
        QCOMPARE(queryOf(layer.exportUrl(extent, QSize(800, 600)))
                     .queryItemValue("layers", QUrl::FullyDecoded),
                 QStringLiteral("show:-1"));
        // Tells whether a list has been set, not whether it names any layer: it is true for the
        // empty list and turns false only on clearing.
        QVERIFY(layer.hasVisibleLayers());
        layer.clearVisibleLayers();
        QVERIFY(!layer.hasVisibleLayers());
        // Going back to the defaults can change the picture, so it counts as new content too.
        QCOMPARE(content.size(), 3);

        // With no valid extent or no size there is nothing to ask for, and the empty address tells
        // the caller so.
        QVERIFY(layer.exportUrl(Extent(), QSize(800, 600)).isEmpty());
        QVERIFY(layer.exportUrl(extent, QSize()).isEmpty());
    }

    void imageServiceExport()
    {
        FakeMapServices services;
        ImageServiceLayer layer(services.url("/Imagery/ImageServer"), &m_network);
        QSignalSpy loaded(&layer, &Layer::loadedChanged);
        QVERIFY(loaded.wait());
        QCOMPARE(layer.fullExtent().spatialReference().wkid(), 2264);
        const QUrl url =
            layer.exportUrl(Extent(0, 0, 100, 50, SpatialReference(2264)), QSize(200, 100));
        // An image service has its own operation name, exportImage, where the map service above
        // uses export.
        QCOMPARE(url.path(), QStringLiteral("/Imagery/ImageServer/exportImage"));
        const QUrlQuery q = queryOf(url);
        QCOMPARE(q.queryItemValue("size", QUrl::FullyDecoded), QStringLiteral("200,100"));
        QCOMPARE(q.queryItemValue("bboxSR", QUrl::FullyDecoded), QStringLiteral("2264"));
        QCOMPARE(q.queryItemValue("f", QUrl::FullyDecoded), QStringLiteral("image"));
    }

    void tilesFetchedInParallelAndShared()
    {
        FakeMapServices services;
        // Longer than the 150 ms allowed below for all four requests to arrive: fetched one after
        // another, only the first would have reached the server by then.
        services.tileDelayMs = 200;
        TiledMapServiceLayer layer(services.url("/Base/MapServer"), &m_network);
        QSignalSpy loaded(&layer, &Layer::loadedChanged);
        QVERIFY(loaded.wait());
        QSignalSpy tiles(&layer, &TiledMapServiceLayer::tileLoaded);
        const QList<TileKey> wanted{{2, 0, 0}, {2, 0, 1}, {2, 1, 0}, {2, 1, 1}};
        // Only the addresses count, as the names of two clients. The variables must live as long
        // as the layer may compare them.
        int clientA = 0, clientB = 0;
        layer.setWantedTiles(&clientA, wanted);
        layer.setWantedTiles(&clientB, wanted.mid(0, 2)); // a second map asks for the same
        // Six wishes from two clients, but four different tiles, so four requests.
        QCOMPARE(layer.requestsInFlight(), 4);
        // All four are under way at once, not one after another.
        QTRY_COMPARE_WITH_TIMEOUT(services.server().requestsTo("/tile/").size(), 4, 150);
        QTRY_COMPARE(tiles.size(), 4);
        // Counted again once all tiles have arrived: the second client's share must not have led
        // to late requests of its own.
        QCOMPARE(services.server().requestsTo("/tile/").size(), 4);
        QCOMPARE(layer.cachedTile({2, 1, 0}).pixel(10, 10), FakeMapServices::tileColor(2, 1, 0));
        QCOMPARE(layer.cachedTile({2, 1, 0}).size(), QSize(256, 256));
        QVERIFY(layer.cachedTile({2, 5, 5}).isNull());

        layer.setWantedTiles(&clientA, wanted); // cached: nothing asked again
        QCOMPARE(layer.requestsInFlight(), 0);
    }

    // Served in the order asked, the middle of a view comes first only if it is asked first.
    void tilesAreAskedInTheOrderWanted()
    {
        FakeMapServices services;
        RecordingNetwork network;
        TiledMapServiceLayer layer(services.url("/Base/MapServer"), &network);
        QSignalSpy loaded(&layer, &Layer::loadedChanged);
        QVERIFY(loaded.wait());
        // A 7 by 7 view, its middle first and its corners last.
        QList<TileKey> view;
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 7; ++col)
                view.append({4, row, col});
        // Ranks by steps from the middle tile {4, 3, 3}: 0 there, 1 for its four neighbours, 6 in
        // the corners. The sort is stable, so tiles of equal rank stay in row order and the list
        // is the same on every platform.
        std::stable_sort(view.begin(), view.end(), [](const TileKey &a, const TileKey &b) {
            return std::abs(a.row - 3) + std::abs(a.col - 3) <
                   std::abs(b.row - 3) + std::abs(b.col - 3);
        });
        // A second map's view overlaps the first; its own order holds for the tiles it adds.
        QList<TileKey> other;
        // Columns 9, 8 and 7 are new, while 6 and 5 are already asked for by the first view.
        // Running backwards makes a layer that sorts by column fail.
        for (int col = 9; col >= 5; --col)
            other.append({4, 3, col});
        int client = 0, second = 0;
        layer.setWantedTiles(&client, view);
        layer.setWantedTiles(&second, other);

        // The event loop has not run since the two calls, so all 52 requests must have been handed
        // over inside setWantedTiles itself.
        QStringList expected;
        for (const TileKey &key : view)
            expected.append(tilePath(key));
        QCOMPARE(network.tilePaths.mid(0, view.size()), expected);
        QCOMPARE(network.tilePaths.mid(view.size()),
                 QStringList({tilePath({4, 3, 9}), tilePath({4, 3, 8}), tilePath({4, 3, 7})}));

        // A view that moves on asks for its new tiles in its order too, behind none of the old.
        network.tilePaths.clear();
        // Without this the second client would still hold its tiles in flight and the count at the
        // end would exceed three.
        layer.releaseTiles(&second);
        QList<TileKey> moved;
        for (int col = 12; col >= 10; --col)
            moved.append({4, 0, col});
        layer.setWantedTiles(&client, moved);
        QCOMPARE(network.tilePaths,
                 QStringList({tilePath({4, 0, 12}), tilePath({4, 0, 11}), tilePath({4, 0, 10})}));
        // No reply can have arrived in between, so a count of three also shows that the old view's
        // requests were dropped.
        QCOMPARE(layer.requestsInFlight(), 3);
    }

    void tilesNoLongerWantedAreCancelled()
    {
        FakeMapServices services;
        // Keeps the three tiles on their way while the view moves on; a quick reply would leave
        // nothing to cancel.
        services.tileDelayMs = 400;
        TiledMapServiceLayer layer(services.url("/Base/MapServer"), &m_network);
        QSignalSpy loaded(&layer, &Layer::loadedChanged);
        QVERIFY(loaded.wait());
        QSignalSpy tiles(&layer, &TiledMapServiceLayer::tileLoaded);
        int client = 0, other = 0;
        layer.setWantedTiles(&client, {{3, 0, 0}, {3, 0, 1}, {3, 0, 2}});
        layer.setWantedTiles(&other, {{3, 0, 2}});
        // Waits for the server to hold all three requests, as it can count an abort only for a
        // request it has received.
        QTRY_COMPARE(services.server().requestsTo("/tile/").size(), 3);
        // The view moved on: only the tile that the other map still shows is fetched.
        layer.setWantedTiles(&client, {});
        QCOMPARE(layer.requestsInFlight(), 1);
        QTRY_COMPARE(tiles.size(), 1);
        QCOMPARE(tiles.first().first().value<TileKey>(), (TileKey{3, 0, 2}));
        QTRY_COMPARE(services.server().abortedCount(), 2);
        // A cancelled tile must leave nothing in the cache, or the layer would take it for loaded
        // and not fetch it when it is wanted again.
        QVERIFY(!layer.isTileCached({3, 0, 0}));

        layer.releaseTiles(&other);
        layer.setWantedTiles(&client, {{3, 0, 0}});
        QCOMPARE(layer.requestsInFlight(), 1); // a cancelled tile is asked again when wanted
    }

    void missingTilesAreNotAskedAgain()
    {
        FakeMapServices services;
        TiledMapServiceLayer layer(services.url("/Base/MapServer"), &m_network);
        QSignalSpy loaded(&layer, &Layer::loadedChanged);
        QVERIFY(loaded.wait());
        int client = 0;
        layer.setWantedTiles(&client, {{0, 50, 50}});
        // The request ends without a tile, and the count must still fall to zero.
        QTRY_COMPARE(layer.requestsInFlight(), 0);
        // The wish is withdrawn and then made again, as when a view leaves and comes back. The
        // layer has to remember the missing tile itself, since comparing with the previous list
        // would not reveal it.
        layer.setWantedTiles(&client, {});
        layer.setWantedTiles(&client, {{0, 50, 50}});
        QCOMPARE(layer.requestsInFlight(), 0);
        QCOMPARE(services.server().requestsTo("/tile/").size(), 1);
    }

    void tileCacheKeepsItsBound()
    {
        FakeMapServices services;
        TiledMapServiceLayer layer(services.url("/Base/MapServer"), &m_network);
        QSignalSpy loaded(&layer, &Layer::loadedChanged);
        QVERIFY(loaded.wait());
        layer.setCacheLimit(3 * 256 * 1024); // three 256×256 ARGB tiles
        QSignalSpy tiles(&layer, &TiledMapServiceLayer::tileLoaded);
        int client = 0;
        QList<TileKey> keys;
        for (int col = 0; col < 8; ++col)
            keys.append({3, 0, col});
        layer.setWantedTiles(&client, keys);
        // All eight arrive and are signalled although only three fit: the bound limits what is
        // kept, not what is fetched.
        QTRY_COMPARE(tiles.size(), 8);
        int cached = 0;
        for (const TileKey &key : keys)
            cached += layer.isTileCached(key) ? 1 : 0;
        // Exactly three, so the cache neither overshoots nor drops more than it must. Which three
        // remain is left open.
        QCOMPARE(cached, 3);
    }

    // A tile with another layer's tile drawn over it is made for that picture and opacity
    // only, kept with the tile and counted against the same bound, for which only tiles that
    // no map shows make room.
    void coveredTileKeepsTheBound()
    {
        FakeMapServices services;
        TiledMapServiceLayer layer(services.url("/Base/MapServer"), &m_network);
        QSignalSpy loaded(&layer, &Layer::loadedChanged);
        QVERIFY(loaded.wait());
        layer.setCacheLimit(3 * 256 * 1024); // three 256×256 tiles
        QSignalSpy tiles(&layer, &TiledMapServiceLayer::tileLoaded);
        int client = 0;
        const QList<TileKey> keys{{3, 0, 0}, {3, 0, 1}, {3, 0, 2}};
        layer.setWantedTiles(&client, keys);
        QTRY_COMPARE(tiles.size(), 3);

        const TileKey key{3, 0, 1};
        // The same image object has to be used for asking and for looking up, because a cover
        // belongs to that very picture and not to its pixels.
        QImage over(256, 256, QImage::Format_RGB32);
        over.fill(FakeMapServices::aerialColor);
        QSignalSpy covered(&layer, &TiledMapServiceLayer::tileCovered);
        layer.coverTile(key, over, 0.5);
        // That nothing happens can be shown only by waiting for a while, so this check always
        // takes its full 300 ms.
        QVERIFY(!covered.wait(300)); // all three on screen: no room
        QVERIFY(layer.isTileCached(keys[0]) && layer.isTileCached(keys[2]));
        // The first tile is no longer wanted and may go. Dropping it leaves two tiles, and the
        // cover makes three again, which is just the bound.
        layer.setWantedTiles(&client, {keys[1], keys[2]});
        layer.coverTile(key, over, 0.5);
        QVERIFY(layer.coveredTile(key, over, 0.5).isNull()); // made off this thread
        QVERIFY(covered.wait());
        const QImage both = layer.coveredTile(key, over, 0.5);
        QVERIFY(!both.isNull());
        const QRgb base = FakeMapServices::tileColor(3, 0, 1);
        const QRgb got = both.pixel(128, 128);
        const QRgb aerial = FakeMapServices::aerialColor;
        // At an opacity of 0.5 each channel is the mean of the two. For 100 and 201 that is 150.5,
        // so both 150 and 151 pass, whichever way the blending rounds.
        for (const int shift : {16, 8, 0}) {
            const auto channel = [shift](QRgb rgb) { return int((rgb >> shift) & 0xff); };
            QVERIFY(std::abs(channel(got) - (channel(base) + channel(aerial)) / 2.0) <= 1);
        }
        QCOMPARE(layer.cachedTile(key).pixel(128, 128), base); // the tile itself stays

        QVERIFY(layer.coveredTile(key, over, 0.6).isNull());
        QVERIFY(layer.coveredTile(key, over.copy(), 0.5).isNull()); // alike, but another
        // The tile and its cover weigh two tiles: the one no longer shown made room.
        QVERIFY(layer.isTileCached(key));
        QVERIFY(!layer.isTileCached(keys[0]));
        QVERIFY(layer.isTileCached(keys[2]));

        // A picture of another size is not drawn over a tile.
        layer.coverTile(key, over.scaled(128, 128), 0.5);
        // The wait looks only for a new signal, so the cover made earlier does not count.
        QVERIFY(!covered.wait(200));
    }

    void tileCacheBoundFollowsTheScreen_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("iphone-8") << QSize(750, 1334);
        QTest::newRow("nexus-7") << QSize(800, 1280);
        QTest::newRow("ipad-pro-12.9") << QSize(2048, 2732);
        // Before a screen is known the size can be zero, and the bound must still have room for
        // two tiles: the count below comes to one tile even then.
        QTest::newRow("no size yet") << QSize(0, 0);
    }

    // Two screens of tiles, wherever the view lies on the tile grid, whichever way the device
    // is turned; a phone keeps far less than the old fixed 64 MiB, a larger screen more.
    void tileCacheBoundFollowsTheScreen()
    {
        QFETCH(QSize, screen);
        const qint64 bound = TiledMapServiceLayer::cacheLimitFor(screen);
        QCOMPARE(TiledMapServiceLayer::cacheLimitFor(screen.transposed()), bound);
        const qint64 tileBytes = 256 * 256 * 4;
        qint64 mostTiles = 0;
        // The offset of the view's corner within a tile. Steps of 17 reach both 0 and 255, the two
        // extremes, in 16 tries instead of 256.
        for (int dx = 0; dx < 256; dx += 17) {
            for (int dy = 0; dy < 256; dy += 17) {
                // The tile of the last pixel less that of the first, plus one. A width of 750
                // gives 749 / 256 + 1 = 3 columns at offset 0, and 1004 / 256 + 1 = 4 at offset
                // 255.
                const qint64 cols = (dx + screen.width() - 1) / 256 - dx / 256 + 1;
                const qint64 rows = (dy + screen.height() - 1) / 256 - dy / 256 + 1;
                mostTiles = std::max(mostTiles, cols * rows);
            }
        }
        // For 750 by 1334 the most is 4 by 7 = 28 tiles of 256 KiB, so the bound must be at least
        // 14 MiB.
        QCOMPARE_GE(bound, 2 * mostTiles * tileBytes);
        // Some slack is allowed, but not much: for the same screen 28 + 2 + 5 + 3 = 38 tiles,
        // doubled, make 19 MiB at most.
        QCOMPARE_LE(bound,
                    2 * (mostTiles + screen.width() / 256 + screen.height() / 256 + 3) * tileBytes);
        if (screen.width() < 1000)
            QCOMPARE_LT(bound, 64 * 1024 * 1024 / 3);
        // The zero size is left out, because doubling it gives the same size and so the same
        // bound.
        if (screen.width() >= 256)
            QCOMPARE_GT(TiledMapServiceLayer::cacheLimitFor(screen * 2), bound);
    }

    void layerListOrderAndOwnership()
    {
        LayerList list;
        QSignalSpy inserted(&list, &LayerList::layerInserted);
        QSignalSpy removed(&list, &LayerList::layerRemoved);
        auto *a = new GraphicsLayer;
        a->setId("a");
        auto *b = new GraphicsLayer;
        b->setId("b");
        auto *c = new GraphicsLayer;
        c->setId("c");
        list.append(a);
        list.append(c);
        list.insert(1, b);
        // Adding a layer twice changes neither its place nor the count of signals, so the last
        // insertion recorded stays the one at index 1.
        list.append(b); // already there
        QCOMPARE(list.layers(), (QList<Layer *>{a, b, c}));
        QCOMPARE(inserted.size(), 3);
        QCOMPARE(inserted.last().first().toInt(), 1);
        QCOMPARE(list.layerById("c"), c);
        QCOMPARE(list.layerById("d"), nullptr);
        QCOMPARE(a->parent(), &list); // adopted

        // The list must notice the deletion by itself and signal it like any other removal, or it
        // would keep a dangling pointer.
        delete b; // a layer deleted elsewhere leaves the list
        QCOMPARE(list.layers(), (QList<Layer *>{a, c}));
        QCOMPARE(removed.size(), 1);

        // Taking a layer hands ownership back: its parent is cleared, so the list will not delete
        // it and the caller has to.
        Layer *taken = list.takeAt(0);
        QCOMPARE(taken, a);
        QCOMPARE(taken->parent(), nullptr);
        QCOMPARE(list.count(), 1);
        delete taken;
        // A layer that was taken no longer touches the list when it dies. The one left, c, still
        // has the list as its parent and goes with it.
        QCOMPARE(list.count(), 1);
    }

    void graphicsLayerNotifiesAndSharesGraphics()
    {
        GraphicsLayer layer;
        // The layer may be loaded at once or on a later turn of the event loop; either will do,
        // but it must be over before changes are counted.
        QVERIFY(layer.isLoaded() || QSignalSpy(&layer, &Layer::loadedChanged).wait());
        QSignalSpy content(&layer, &Layer::contentChanged);
        auto outline = std::make_shared<SimpleFillSymbol>(
            SimpleFillSymbol::Style::Null, Qt::transparent,
            SimpleFillSymbol::Outline{Qt::SolidLine, QColor(0xFF0000), 1, 3});
        auto parcel = std::make_shared<Graphic>(Polygon({{{0, 0}, {0, 10}, {10, 10}, {0, 0}}}),
                                                QVariantMap{{"PIN_NUM", "0123"}}, outline);
        layer.add(parcel);
        // The same graphic again is ignored: it is held once and causes no second signal.
        layer.add(parcel);
        QCOMPARE(layer.count(), 1);
        QCOMPARE(content.size(), 1);
        // The graphic is changed directly, not through the layer, which must still hear of it and
        // report its content as changed.
        parcel->setGeometry(MapPoint(1, 1));
        QCOMPARE(content.size(), 2);
        layer.clear();
        QCOMPARE(content.size(), 3);
        // Held elsewhere (the selected parcel), the graphic outlives the clear.
        QCOMPARE(parcel->attribute("PIN_NUM").toString(), QStringLiteral("0123"));
        parcel->setGeometry(MapPoint(2, 2));
        QCOMPARE(content.size(), 3); // no longer in the layer
    }
};

// The tile tests use images but no window, so they can run without a GUI application.
QTEST_GUILESS_MAIN(TestLayers)
#include "tst_layers.moc"
