#include "TiledMapServiceLayer.h"

#include "ImageDecoding.h"
#include "MapRequests.h"

#include <QFutureWatcher>
#include <QNetworkReply>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

namespace {
constexpr qint64 defaultCacheBytes = 64 * 1024 * 1024;
constexpr int kCachedScreens = 2;
constexpr int kTilePixels = 256;                          // the services' tiles
constexpr int kTileBytes = kTilePixels * kTilePixels * 4; // decoded as 32-bit pixels
} // namespace

int TiledMapServiceLayer::costOf(const CachedTile &tile)
{
    // QCache counts cost in ints; kilobytes keep large bounds in range.
    return std::max<int>(1, int((tile.image.sizeInBytes() + tile.covered.sizeInBytes()) / 1024));
}

TiledMapServiceLayer::TiledMapServiceLayer(const QUrl &url, QNetworkAccessManager *network,
                                           QObject *parent)
    : Layer(url, network, parent)
{
    setCacheLimit(defaultCacheBytes);
}

TiledMapServiceLayer::~TiledMapServiceLayer()
{
    for (QNetworkReply *reply : std::as_const(m_inFlight)) {
        if (reply)
            MapRequests::cancel(reply, this);
    }
}

void TiledMapServiceLayer::startLoading()
{
    loadServiceDescription([this](const QJsonObject &json) {
        const TileInfo info = TileInfo::fromJson(json.value(QStringLiteral("tileInfo")).toObject());
        if (!info.isValid())
            return QStringLiteral("The service has no tiling scheme");
        m_tileInfo = info;
        const SpatialReference sr =
            SpatialReference::fromJson(json.value(QStringLiteral("spatialReference")).toObject());
        const SpatialReference layerSr = sr.isValid() ? sr : info.spatialReference;
        setServiceExtents(
            layerSr, Extent::fromJson(json.value(QStringLiteral("fullExtent")).toObject(), layerSr),
            Extent::fromJson(json.value(QStringLiteral("initialExtent")).toObject(), layerSr));
        return QString();
    });
}

QUrl TiledMapServiceLayer::tileUrl(const TileKey &key) const
{
    return MapRequests::appendPath(
        url(), QStringLiteral("tile/%1/%2/%3").arg(key.level).arg(key.row).arg(key.col));
}

void TiledMapServiceLayer::setWantedTiles(const void *client, const QList<TileKey> &tiles)
{
    m_wanted[client] = tiles;
    updateRequests();
}

void TiledMapServiceLayer::releaseTiles(const void *client)
{
    if (m_wanted.remove(client))
        updateRequests();
}

QImage TiledMapServiceLayer::cachedTile(const TileKey &key) const
{
    const CachedTile *tile = m_cache.object(key);
    return tile ? tile->image : QImage();
}

QImage TiledMapServiceLayer::coveredTile(const TileKey &key, const QImage &over,
                                         double opacity) const
{
    const CachedTile *tile = m_cache.object(key);
    return tile && tile->coveredBy(over, opacity) ? tile->covered : QImage();
}

void TiledMapServiceLayer::coverTile(const TileKey &key, const QImage &over, double opacity)
{
    coverTiles({{key, over, opacity}});
}

void TiledMapServiceLayer::coverTiles(const QList<Cover> &covers)
{
    // Asked again each frame for what is not made yet: the tiles shown are looked up once.
    const Shown shown = shownTiles();
    for (const Cover &cover : covers)
        coverTile(cover, shown);
}

void TiledMapServiceLayer::coverTile(const Cover &cover, const Shown &shown)
{
    const TileKey key = cover.key;
    const CachedTile *tile = m_cache.object(key);
    if (!tile || tile->image.size() != cover.over.size() ||
        tile->coveredBy(cover.over, cover.opacity) || m_covering.contains(key))
        return;
    // A picture that would find no room is not made at all. It weighs what the tile does.
    if (!roomFor(key, costOf(CachedTile{tile->image, tile->image}), shown))
        return;
    m_covering.insert(key);
    const QImage image = tile->image;
    const QImage over = cover.over;
    const double opacity = cover.opacity;
    auto *watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcher<QImage>::finished, this,
            [this, key, watcher, image, over, opacity] {
                watcher->deleteLater();
                m_covering.remove(key);
                // The tile may have left the cache, or come again, meanwhile.
                const CachedTile *tile = m_cache.object(key);
                if (!tile || tile->image.cacheKey() != image.cacheKey())
                    return;
                auto covered = std::make_unique<CachedTile>(
                    CachedTile{image, watcher->result(), over.cacheKey(), opacity});
                const int cost = costOf(*covered);
                if (!roomFor(key, cost, shownTiles()))
                    return;
                // Out first: QCache would make room for the whole cost beside the old entry.
                m_cache.remove(key);
                m_cache.insert(key, covered.release(), cost);
                emit tileCovered(key);
            });
    watcher->setFuture(QtConcurrent::run([image, over, opacity] {
        // Drawn by the raster engine as the scene graph's software renderer draws the two,
        // so that the picture is the same to the pixel.
        QImage covered = image.copy();
        QPainter painter(&covered);
        painter.setOpacity(opacity);
        painter.drawImage(0, 0, over);
        return covered;
    }));
}

TiledMapServiceLayer::Shown TiledMapServiceLayer::shownTiles() const
{
    // Each tile shown is looked up, which puts it first for QCache to keep.
    Shown shown;
    for (const QList<TileKey> &tiles : std::as_const(m_wanted)) {
        for (const TileKey &wanted : tiles) {
            if (shown.keys.contains(wanted))
                continue;
            shown.keys.insert(wanted);
            if (const CachedTile *tile = m_cache.object(wanted))
                shown.cost += costOf(*tile);
        }
    }
    return shown;
}

bool TiledMapServiceLayer::roomFor(const TileKey &key, int cost, const Shown &shown) const
{
    // Room is made from the tiles that no map shows: a picture that pushed out a tile on
    // screen would have it fetched again, and covered again, and so on. The tile's own entry
    // is what the new one replaces.
    const CachedTile *own = m_cache.object(key);
    const int others = shown.cost - (own && shown.keys.contains(key) ? costOf(*own) : 0);
    return qint64(others) + cost <= m_cache.maxCost();
}

void TiledMapServiceLayer::setCacheLimit(qint64 bytes)
{
    m_cache.setMaxCost(int(std::clamp<qint64>(bytes / 1024, 1, std::numeric_limits<int>::max())));
}

qint64 TiledMapServiceLayer::cacheLimitFor(const QSize &screenPixels)
{
    // A row of n pixels meets at most ceil(n / tile) + 1 tiles.
    const auto across = [](int pixels) {
        return qint64(std::max(pixels, 1) + kTilePixels - 1) / kTilePixels + 1;
    };
    return kCachedScreens * across(screenPixels.width()) * across(screenPixels.height()) *
           kTileBytes;
}

qint64 TiledMapServiceLayer::cacheLimit() const
{
    return qint64(m_cache.maxCost()) * 1024;
}

void TiledMapServiceLayer::updateRequests()
{
    // The server answers in the order asked: each client's order (the middle of its view
    // first) is kept.
    QList<TileKey> order;
    QSet<TileKey> wanted;
    for (const QList<TileKey> &tiles : std::as_const(m_wanted)) {
        for (const TileKey &key : tiles) {
            if (!wanted.contains(key)) {
                wanted.insert(key);
                order.append(key);
            }
        }
    }

    // Cancel what nobody shows any more; a tile being decoded is left to finish.
    for (auto it = m_inFlight.begin(); it != m_inFlight.end();) {
        if (it.value() && !wanted.contains(it.key())) {
            QNetworkReply *reply = it.value();
            it = m_inFlight.erase(it);
            MapRequests::cancel(reply, this);
        } else {
            ++it;
        }
    }
    for (const TileKey &key : std::as_const(order)) {
        if (!m_cache.contains(key) && !m_inFlight.contains(key) && !m_missing.contains(key))
            requestTile(key);
    }
}

void TiledMapServiceLayer::requestTile(const TileKey &key)
{
    QNetworkReply *reply = MapRequests::get(network(), tileUrl(key), MapRequests::Kind::Image);
    m_inFlight.insert(key, reply);
    connect(reply, &QNetworkReply::finished, this,
            [this, key, reply] { tileReplyFinished(key, reply); });
}

void TiledMapServiceLayer::tileReplyFinished(const TileKey &key, QNetworkReply *reply)
{
    reply->deleteLater();
    if (m_inFlight.value(key) != reply)
        return;
    if (MapRequests::transportError(reply)) {
        m_inFlight.remove(key);
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 404)
            m_missing.insert(key);
        return;
    }
    m_inFlight[key] = nullptr; // decoding
    auto *watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, key, watcher] {
        watcher->deleteLater();
        m_inFlight.remove(key);
        const QImage image = watcher->result();
        if (image.isNull()) {
            m_missing.insert(key); // not a picture: asking again would give the same
            return;
        }
        auto *tile = new CachedTile{image};
        m_cache.insert(key, tile, costOf(*tile));
        emit tileLoaded(key);
    });
    watcher->setFuture(ImageDecoding::decode(reply->readAll()));
}
