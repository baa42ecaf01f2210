#pragma once

#include "Layer.h"
#include "TileInfo.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QSet>

class QNetworkReply;

// A cached map service: its tiling scheme comes from {url}?f=json, its tiles from
// {url}/tile/{level}/{row}/{col}. Tiles are fetched in parallel, decoded off the UI thread and
// kept in a memory cache with a bound; a tile that no Map wants any more is cancelled.
class TiledMapServiceLayer : public Layer
{
    Q_OBJECT
public:
    explicit TiledMapServiceLayer(const QUrl &url, QNetworkAccessManager *network = nullptr,
                                  QObject *parent = nullptr);
    ~TiledMapServiceLayer() override;

    TileInfo tileInfo() const { return m_tileInfo; }
    QUrl tileUrl(const TileKey &key) const;

    // Maps say which tiles they show, most wanted first; each call replaces that client's list.
    // Tiles are asked for in that order; tiles neither cached nor wanted by any client are no
    // longer fetched.
    void setWantedTiles(const void *client, const QList<TileKey> &tiles);
    void releaseTiles(const void *client);

    // A decoded tile from the cache, or a null image.
    QImage cachedTile(const TileKey &key) const;
    bool isTileCached(const TileKey &key) const { return m_cache.contains(key); }

    // The cached tile with `over` (a picture of its size) drawn over it at `opacity`, as a map
    // draws the two one after the other: one picture to copy in place of two to blend. Made
    // on the thread pool by coverTile (tileCovered says when), kept with the tile and counted
    // against the same bound, one per tile. Null until made for this `over` and opacity.
    QImage coveredTile(const TileKey &key, const QImage &over, double opacity) const;
    struct Cover
    {
        TileKey key;
        QImage over;
        double opacity = 1;
    };
    void coverTile(const TileKey &key, const QImage &over, double opacity);
    void coverTiles(const QList<Cover> &covers);

    // Bound of the tile cache in bytes (default 64 MiB, until the map sets one for its screen).
    void setCacheLimit(qint64 bytes);
    qint64 cacheLimit() const;
    // The bound for a screen of this size in tile pixels (the map's units: a tile is drawn
    // magnified on a dense screen): two screens' worth of decoded tiles at any offset of the
    // tile grid, so that the view and a pan or zoom back from it stay decoded.
    static qint64 cacheLimitFor(const QSize &screenPixels);
    int requestsInFlight() const { return int(m_inFlight.size()); }

signals:
    void tileLoaded(const TileKey &key);
    void tileCovered(const TileKey &key);

protected:
    void startLoading() override;

private:
    void updateRequests();
    void requestTile(const TileKey &key);
    void tileReplyFinished(const TileKey &key, QNetworkReply *reply);

    struct CachedTile
    {
        QImage image;
        QImage covered;     // image with another picture drawn over it
        qint64 overKey = 0; // that picture's QImage::cacheKey
        double overOpacity = 0;
        bool coveredBy(const QImage &over, double opacity) const
        {
            return !covered.isNull() && overKey == over.cacheKey() && overOpacity == opacity;
        }
    };
    static int costOf(const CachedTile &tile);
    // The tiles that maps show, and what those of them in the cache cost.
    struct Shown
    {
        QSet<TileKey> keys;
        int cost = 0;
    };
    Shown shownTiles() const;
    // Whether the tile's entry may grow to cost without pushing out a tile that a map shows.
    bool roomFor(const TileKey &key, int cost, const Shown &shown) const;
    void coverTile(const Cover &cover, const Shown &shown);

    TileInfo m_tileInfo;
    QHash<const void *, QList<TileKey>> m_wanted;
    QHash<TileKey, QNetworkReply *> m_inFlight; // reply is null while decoding
    QSet<TileKey> m_missing;                    // answered 404: never asked again
    mutable QCache<TileKey, CachedTile> m_cache;
    QSet<TileKey> m_covering; // being made on the thread pool
};
