/*
 * Shows a LayerList in a view given by a centre and a resolution in map units per item pixel.
 * Gestures and setters end in setView and then viewChanged, which asks tiled layers for tiles at
 * once and export layers only after m_settleTimer has run out. Tiles stay cached in their layers,
 * decoded exports in m_exports and the graphics in one painted image; updatePaintNode gathers them
 * into draw groups for MapRootNode. Each export carries the m_viewToken of the view it was made
 * for, which shows whether it still fits.
 */
#include "Map.h"

#include "DynamicMapServiceLayer.h"
#include "ExportLayer.h"
#include "GraphicsLayer.h"
#include "GraphicsPainter.h"
#include "ImageDecoding.h"
#include "InfoWindow.h"
#include "LayerList.h"
#include "MapRequests.h"
#include "MapRootNode.h"
#include "TiledMapServiceLayer.h"

#include <QFutureWatcher>
#include <QGuiApplication>
#include <QNetworkReply>
#include <QQuickWindow>
#include <QStyleHints>

#include <cmath>

namespace {

// More tiles than this for one layer and view means a broken tiling scheme: draw none.
constexpr int maxTilesPerView = 2048;
// How many coarser levels are searched for a stand-in while a tile loads.
constexpr int fallbackLevels = 6;

} // namespace

Map::Map(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
    watchAncestors();
    // setClip(true);
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptTouchEvents(true);

    m_infoWindow = new InfoWindow(this);
    m_infoWindow->setZ(2);
    connect(m_infoWindow, &InfoWindow::anchorChanged, this, &Map::placeInfoWindow);
    connect(m_infoWindow, &InfoWindow::shownChanged, this, &Map::placeInfoWindow);

    // Each view change restarts the timer, so exports are requested 150 ms after the last one. A
    // drag that moves every 16 ms requests none until it pauses.
    m_settleTimer.setSingleShot(true);
    m_settleTimer.setInterval(150);
    connect(&m_settleTimer, &QTimer::timeout, this, &Map::requestExports);
}

Map::~Map()
{
    // Layers can outlive this map and be shown by others, so the map takes back what it asked of
    // them: its export requests and its wish for tiles.
    for (const auto &request : std::as_const(m_exportRequests)) {
        if (request.reply)
            MapRequests::cancel(request.reply, this);
    }
    for (const QPointer<Layer> &layer : std::as_const(m_connected)) {
        if (auto *tiled = qobject_cast<TiledMapServiceLayer *>(layer.data()))
            tiled->releaseTiles(this);
    }
}

void Map::setLayers(LayerList *layers)
{
    // A list deleted under the map is already null here, but its layers are still connected.
    if (m_layers == layers && (layers || m_connected.isEmpty()))
        return;
    if (m_layers)
        m_layers->disconnect(this);
    // The old list is moved out first, because layerRemoved edits m_connected, which must not
    // change while it is being walked.
    for (const QPointer<Layer> &layer : std::exchange(m_connected, {})) {
        if (layer)
            layerRemoved(layer);
    }
    m_layers = layers;
    if (m_layers) {
        connect(m_layers, &LayerList::layerInserted, this,
                [this](int, Layer *layer) { layerInserted(layer); });
        connect(m_layers, &LayerList::layerRemoved, this,
                [this](int, Layer *layer) { layerRemoved(layer); });
        connect(m_layers, &QObject::destroyed, this, [this] { setLayers(nullptr); });
        for (Layer *layer : m_layers->layers())
            layerInserted(layer);
    }
    updateLoaded();
    scheduleUpdate();
}

// Connects the map to the signals a layer of this kind sends and starts its first requests. Every
// connection has the map as receiver, which lets layerRemoved cut them all with one disconnect.
void Map::layerInserted(Layer *layer)
{
    m_connected.append(layer);
    connect(layer, &Layer::loadedChanged, this, [this] {
        updateLoaded();
        scheduleUpdate();
    });
    // Hiding an export layer keeps its finished image in m_exports. Shown again in the same view
    // and at the same pixel ratio, it needs no new request.
    connect(layer, &Layer::visibleChanged, this, [this, layer] {
        if (auto *exporting = qobject_cast<ExportLayer *>(layer))
            requestExport(exporting, false);
        scheduleUpdate();
    });
    // Image layers take their opacity when drawn, so a repaint is enough for them. The graphics
    // picture is drawn at opacity 1 and has to be painted again.
    connect(layer, &Layer::opacityChanged, this, [this] {
        update();
        updateGraphics();
    });
    if (auto *exporting = qobject_cast<ExportLayer *>(layer)) {
        // Loading, a new sub-layer list: the image must be made anew.
        connect(layer, &Layer::contentChanged, this,
                [this, exporting] { requestExport(exporting, true); });
        if (exporting->isLoaded())
            requestExport(exporting, false);
    } else if (qobject_cast<GraphicsLayer *>(layer)) {
        connect(layer, &Layer::contentChanged, this, &Map::updateGraphics);
    } else if (auto *tiled = qobject_cast<TiledMapServiceLayer *>(layer)) {
        connect(tiled, &TiledMapServiceLayer::tileLoaded, this, [this] {
            update();
            refreshUpdating();
        });
        connect(tiled, &TiledMapServiceLayer::tileCovered, this, &QQuickItem::update);
        connect(layer, &Layer::contentChanged, this, &Map::scheduleUpdate);
    }
    // A layer that loaded before it came to this map sends no loadedChanged here.
    updateLoaded();
    scheduleUpdate();
}

void Map::layerRemoved(Layer *layer)
{
    m_connected.removeAll(layer);
    // A layer being destroyed has already turned its QPointer null, so the search by address
    // misses it; this takes out such entries.
    m_connected.removeIf([](const QPointer<Layer> &p) { return p.isNull(); });
    layer->disconnect(this);
    if (auto *tiled = qobject_cast<TiledMapServiceLayer *>(layer))
        tiled->releaseTiles(this);
    // Without a cast: the layer may be in its destructor.
    if (const ExportRequest request = m_exportRequests.take(layer); request.reply)
        MapRequests::cancel(request.reply, this);
    // The maps are keyed by address. An entry left behind could be taken for that of a later layer
    // created at the same address.
    m_exports.remove(layer);
    updateLoaded();
    scheduleUpdate();
}

// The first tiled layer of the list, whether or not it is visible or loaded, gives the map its
// levels and spatial reference. Callers that need its tiling check isLoaded themselves.
TiledMapServiceLayer *Map::baseLayer() const
{
    if (!m_layers)
        return nullptr;
    for (Layer *layer : m_layers->layers()) {
        if (auto *tiled = qobject_cast<TiledMapServiceLayer *>(layer))
            return tiled;
    }
    return nullptr;
}

// The map counts as loaded while its base layer is, so this can also go back to false when that
// layer is removed. On becoming loaded, a waiting extent comes first, then the current view moved
// to a level, then the service's initial extent and last its full extent.
void Map::updateLoaded()
{
    const TiledMapServiceLayer *base = baseLayer();
    const bool loaded = base && base->isLoaded();
    if (loaded == m_loaded)
        return;
    // Set before the view is, so that a call arriving here again through extentChanged finds
    // nothing to do. loadedChanged follows the view, and its listeners meet the starting view or
    // one that waits for a size.
    m_loaded = loaded;
    if (m_loaded) {
        // Until the base layer had loaded there were no levels to snap to.
        if (m_pendingExtent.isValid())
            applyPendingExtent();
        else if (m_resolution > 0)
            setView(m_center, snappedResolution(m_resolution));
        else if (base->initialExtent().isValid())
            setExtent(base->initialExtent());
        else if (base->fullExtent().isValid())
            setExtent(base->fullExtent());
    }
    emit loadedChanged();
}

// Until the base layer has loaded, the reference that came with the current centre stands. After
// that the service's own reference comes before that of its tiling.
SpatialReference Map::spatialReference() const
{
    const TiledMapServiceLayer *base = baseLayer();
    if (!base || !base->isLoaded())
        return m_center.spatialReference();
    return base->spatialReference().isValid() ? base->spatialReference()
                                              : base->tileInfo().spatialReference;
}

TileInfo Map::baseTiling() const
{
    const TiledMapServiceLayer *base = baseLayer();
    return base && base->isLoaded() ? base->tileInfo() : TileInfo();
}

QList<Lod> Map::lods() const
{
    return baseTiling().lods;
}

// The resolution is per item pixel: an 800 pixel wide map at resolution 10 reaches 4000 map units
// to each side of its centre. Without a size or resolution the result is an invalid extent, which
// callers use as the test for having a view.
Extent Map::extent() const
{
    if (m_resolution <= 0 || width() <= 0 || height() <= 0)
        return {};
    const double hw = width() * m_resolution / 2;
    const double hh = height() * m_resolution / 2;
    return Extent(m_center.x() - hw, m_center.y() - hh, m_center.x() + hw, m_center.y() + hh,
                  spatialReference());
}

void Map::setExtent(const Extent &extent)
{
    if (!extent.isValid())
        return;
    // Without a size no resolution can be worked out. The extent waits in m_pendingExtent until
    // geometryChange brings a size, and setLevel and centerAt work on it meanwhile.
    if (width() <= 0 || height() <= 0) {
        m_pendingExtent = extent;
        return;
    }
    m_pendingExtent = Extent();
    // The larger ratio lets the whole extent fit: 8000 by 3000 map units in 800 by 600 pixels
    // gives 10 and 5, so 10 is used. The snap to a level can then show somewhat more or less.
    const double resolution = std::max(extent.width() / width(), extent.height() / height());
    setView(extent.center(), snappedResolution(resolution));
}

void Map::applyPendingExtent()
{
    if (m_pendingExtent.isValid() && width() > 0 && height() > 0)
        setExtent(Extent(m_pendingExtent)); // a copy: setExtent clears the pending one
}

double Map::snappedResolution(double resolution) const
{
    const TileInfo tiling = baseTiling();
    // A negative index means there are no levels, and the resolution stays free.
    const int index = tiling.nearestLodIndex(resolution);
    return index < 0 ? resolution : tiling.lods[index].resolution;
}

int Map::level() const
{
    return m_resolution > 0 ? baseTiling().nearestLodIndex(m_resolution) : -1;
}

// The level is an index into lods(), not the level number of a tile key. It is clamped, so zoomIn
// at the finest level and zoomOut at the coarsest stay where they are.
void Map::setLevel(int level)
{
    const QList<Lod> levels = lods();
    if (levels.isEmpty())
        return;
    level = std::clamp(level, 0, int(levels.size()) - 1);
    // An extent still waiting for the map's size gives way to the later level, at its centre.
    if (m_pendingExtent.isValid()) {
        const MapPoint center = m_pendingExtent.center();
        m_pendingExtent = Extent();
        setView(center, levels[level].resolution);
        return;
    }
    setView(m_center, levels[level].resolution);
}

// Without levels, level() is -1 and the zoom halves the resolution instead, which shows half the
// width and height.
void Map::zoomIn()
{
    if (level() >= 0)
        setLevel(level() + 1);
    else if (m_resolution > 0)
        setView(m_center, m_resolution / 2);
}

void Map::zoomOut()
{
    if (level() >= 0)
        setLevel(level() - 1);
    else if (m_resolution > 0)
        setView(m_center, m_resolution * 2);
}

void Map::centerAt(const MapPoint &point)
{
    if (!std::isfinite(point.x()) || !std::isfinite(point.y()))
        return;
    // While an extent waits for the map's size there is no resolution to keep, so the waiting
    // extent is moved and keeps its own size.
    if (m_pendingExtent.isValid()) {
        m_pendingExtent = m_pendingExtent.centeredAt(point);
        return;
    }
    setView(point, m_resolution);
}

// Item y grows downwards and map y upwards, hence the minus sign. With an 800 by 600 map centred
// on (1000, 2000) at resolution 10, the item point (500, 200) lies 100 right of and 100 above the
// middle and gives (2000, 3000).
MapPoint Map::toMapPoint(const QPointF &itemPoint) const
{
    return MapPoint(m_center.x() + (itemPoint.x() - width() / 2) * m_resolution,
                    m_center.y() - (itemPoint.y() - height() / 2) * m_resolution,
                    spatialReference());
}

QPointF Map::toItemPoint(const MapPoint &point) const
{
    // Without a resolution there is no scale to divide by; the item's origin is returned.
    if (m_resolution <= 0)
        return {};
    return QPointF(width() / 2 + (point.x() - m_center.x()) / m_resolution,
                   height() / 2 - (point.y() - m_center.y()) / m_resolution);
}

// Device pixels per item unit: the scale of this item and those above it, times the window's own
// ratio. A scale of 1.5 in a window of ratio 2 gives 3. Anything not finite or not positive counts
// as 1, so image sizes can be built on it.
qreal Map::pixelRatio() const
{
    const QRectF unit = mapRectToScene(QRectF(0, 0, 1, 1));
    const qreal ratio = std::max(unit.width(), unit.height()) *
                        (window() ? window()->effectiveDevicePixelRatio() : 1.0);
    return std::isfinite(ratio) && ratio > 0 ? ratio : 1.0;
}

// Centre and resolution are set together here, and view changes come through here so that
// viewChanged follows each of them.
void Map::setView(const MapPoint &center, double resolution)
{
    const QList<Lod> levels = lods();
    // The levels must run from coarse to fine: the last has the smallest resolution and is the
    // lower bound, and std::clamp needs its bounds in that order. A resolution of 0, meaning no
    // view yet, is left as it is.
    if (!levels.isEmpty() && resolution > 0)
        resolution = std::clamp(resolution, levels.last().resolution, levels.first().resolution);
    if (!std::isfinite(resolution) || !std::isfinite(center.x()) || !std::isfinite(center.y()))
        return;
    // Before the base layer has loaded, the reference of the point given stands.
    const TiledMapServiceLayer *base = baseLayer();
    const SpatialReference sr =
        base && base->isLoaded() ? spatialReference() : center.spatialReference();
    // Gestures build their centre without a reference; if the base layer gives none either, the
    // previous one is kept.
    m_center = MapPoint(center.x(), center.y(), sr.isValid() ? sr : m_center.spatialReference());
    m_resolution = resolution;
    viewChanged();
}

// Follows a new centre, resolution or size. The token goes up first, so that exports still under
// way count as outdated from here on. The timer starts before refreshUpdating, which therefore
// reports updating already while the exports are only waiting.
void Map::viewChanged()
{
    ++m_viewToken;
    emit extentChanged();
    placeInfoWindow();
    scheduleUpdate();
    if (extent().isValid())
        m_settleTimer.start();
    refreshUpdating();
}

void Map::placeInfoWindow()
{
    m_infoWindow->placeAt(toItemPoint(m_infoWindow->anchor()));
}

// For changes in what has to be shown, not just in how: it renews the wanted tiles, the scene
// graph nodes and the graphics picture.
void Map::scheduleUpdate()
{
    updateTiles();
    update();
    updateGraphics();
}

// Painting waits for the polish step before the next frame, so several changes in between cost one
// painting.
void Map::updateGraphics()
{
    m_graphicsDirty = true;
    polish();
}

void Map::updatePolish()
{
    if (!m_graphicsDirty)
        return;
    // Cleared before painting, so that a change reported meanwhile marks the picture dirty again
    // and is not lost.
    m_graphicsDirty = false;
    const GraphicsPainter::Picture picture = GraphicsPainter::paint(*this);
    m_graphicsImage = picture.image;
    m_graphicsTopLeft = picture.topLeft;
    update();
}

// Tells each tiled layer which tiles this map needs now. Called for each view change without
// waiting for the timer, so tiles arrive during a drag too.
void Map::updateTiles()
{
    const Extent view = extent();
    for (const QPointer<Layer> &layer : std::as_const(m_connected)) {
        auto *tiled = qobject_cast<TiledMapServiceLayer *>(layer.data());
        if (!tiled)
            continue;
        // A layer that can't be seen gives up its tiles for this map; other maps showing the same
        // layer keep theirs, as the map passes itself along.
        if (!view.isValid() || !tiled->isVisible() || !tiled->isLoaded() || !isVisible()) {
            tiled->releaseTiles(this);
            continue;
        }
        const TileInfo info = tiled->tileInfo();
        const TileRange range = info.tileRange(view, info.nearestLodIndex(m_resolution));
        QList<TileKey> keys;
        // Above the limit the key list stays empty and is still passed on, so the wishes of an
        // earlier view do not live on. drawList skips the layer by the same limit.
        if (range.count() <= maxTilesPerView) {
            // The range is worked out with the index in lods, while a tile key needs the level
            // number that the service gave that entry.
            const int level = info.lods[range.lodIndex].level;
            const MapPoint c = view.center();
            keys.reserve(range.count());
            for (int row = range.rowMin; row <= range.rowMax; ++row) {
                for (int col = range.colMin; col <= range.colMax; ++col)
                    keys.append(TileKey{level, row, col});
            }
            // The middle of the view first: requests are served in order.
            const TileKey mid = info.tileAt(range.lodIndex, c);
            // Ordered by rows plus columns away from the middle tile: with the middle at row 10,
            // column 20, the tile at (10, 21) has distance 1 and comes before (11, 21) with 2.
            std::sort(keys.begin(), keys.end(), [mid](const TileKey &a, const TileKey &b) {
                const auto d = [mid](const TileKey &k) {
                    return std::abs(k.row - mid.row) + std::abs(k.col - mid.col);
                };
                return d(a) < d(b);
            });
        }
        tiled->setWantedTiles(this, keys);
    }
}

// Runs when the timer has run out. A single-shot timer is no longer active by then, so
// requestExport does not turn these calls away.
void Map::requestExports()
{
    for (const QPointer<Layer> &layer : std::as_const(m_connected)) {
        if (auto *exporting = qobject_cast<ExportLayer *>(layer.data()))
            requestExport(exporting, false);
    }
    refreshUpdating();
}

// Asks for one image of the whole view. With contentChanged, the request goes out even while the
// view moves and even if an image of this view exists. Otherwise only a settled view without a
// matching image or request asks. For example, a request made at token 7 is left alone while the
// view stays, but at token 9 it is cancelled and replaced.
void Map::requestExport(ExportLayer *layer, bool contentChanged)
{
    if (contentChanged) {
        // The image held still shows until its successor arrives, but no view may reuse it.
        if (const auto image = m_exports.find(layer); image != m_exports.end())
            image->token = 0;
    } else {
        // The view still moves: the settled view asks. An image of this view, made or on its
        // way, needs no second request.
        if (m_settleTimer.isActive())
            return;
        const auto request = m_exportRequests.constFind(layer);
        if (request != m_exportRequests.cend() && request->token == m_viewToken)
            return;
        const auto image = m_exports.constFind(layer);
        if (image != m_exports.cend() && image->token == m_viewToken &&
            qFuzzyCompare(image->ratio, pixelRatio()) && layer->isVisible())
            return;
    }
    // A newer request replaces the one under way.
    if (const ExportRequest old = m_exportRequests.take(layer); old.reply)
        MapRequests::cancel(old.reply, this);
    const Extent view = extent();
    if (!layer->isVisible() || !layer->isLoaded() || !view.isValid()) {
        refreshUpdating();
        return;
    }
    // Made at device pixels: magnified, its lines and labels would be soft.
    const qreal ratio = pixelRatio();
    // At ratio 1.5 an 800 pixel wide map asks for an image 1200 pixels wide.
    const QSize size(int(std::lround(width() * ratio)), int(std::lround(height() * ratio)));
    const QUrl url = layer->exportUrl(view, size, ratio);
    // The layer has nothing to ask for, for this view, so its earlier image goes as well and does
    // not stay on the screen.
    if (url.isEmpty()) {
        m_exports.remove(layer);
        update();
        refreshUpdating();
        return;
    }
    // Token, view and ratio are copied into the handlers: the members may have moved on when the
    // reply comes, and the image must be placed at the extent it was made for.
    const quint64 token = m_viewToken;
    QNetworkReply *reply = MapRequests::get(layer->network(), url, MapRequests::Kind::Image);
    m_exportRequests.insert(layer, ExportRequest{reply, token});
    connect(reply, &QNetworkReply::finished, this, [this, layer, reply, token, view, ratio] {
        reply->deleteLater();
        // The entry names the request that counts. If it is gone or holds another reply, this one
        // was replaced or its layer removed.
        if (m_exportRequests.value(layer).reply != reply)
            return;
        m_exportRequests.remove(layer);
        // A reply made for a view that has moved on is dropped; the settled view asks anew.
        if (token != m_viewToken || MapRequests::transportError(reply)) {
            refreshUpdating();
            return;
        }
        auto *watcher = new QFutureWatcher<ImageDecoding::SparseImage>(this);
        // An entry without a reply stands for decoding. It keeps the map updating and stops
        // requestExport from asking again for the same view, though there is nothing left to
        // cancel on the network.
        m_exportRequests.insert(layer, ExportRequest{nullptr, token});
        connect(watcher, &QFutureWatcher<ImageDecoding::SparseImage>::finished, this,
                [this, layer, watcher, token, view, ratio] {
                    watcher->deleteLater();
                    // The entry is removed only if it is still a decoding entry of this view; a
                    // newer request has another token or a reply and stays.
                    if (m_exportRequests.value(layer).token == token &&
                        !m_exportRequests.value(layer).reply)
                        m_exportRequests.remove(layer);
                    const ImageDecoding::SparseImage decoded = watcher->result();
                    // A failed decoding leaves the earlier image in place. The view may have
                    // changed and the layer may have left the map while decoding ran, so both are
                    // checked again.
                    if (!decoded.image.isNull() && token == m_viewToken &&
                        m_connected.contains(layer)) {
                        m_exports.insert(
                            layer, ExportImage{decoded.image, view, token, ratio, decoded.parts});
                        update();
                    }
                    refreshUpdating();
                });
        watcher->setFuture(ImageDecoding::decodeSparse(reply->readAll()));
    });
    refreshUpdating();
}

// The map is updating while the view settles, an export is loading or decoding, or a tiled layer
// has requests in flight. That last count belongs to the layer, so tiles for another map showing
// it count here too. Each step that starts or ends such work has to call this.
void Map::refreshUpdating()
{
    bool updating = m_settleTimer.isActive() || !m_exportRequests.isEmpty();
    if (!updating) {
        for (const QPointer<Layer> &layer : std::as_const(m_connected)) {
            auto *tiled = qobject_cast<TiledMapServiceLayer *>(layer.data());
            if (tiled && tiled->requestsInFlight() > 0) {
                updating = true;
                break;
            }
        }
    }
    setUpdating(updating);
}

void Map::setUpdating(bool updating)
{
    if (m_updating == updating)
        return;
    m_updating = updating;
    emit updatingChanged();
}

// Builds the complete list of what to draw and lets the root node match its children to it. It may
// run on the render thread while the GUI thread waits, so anything that changes layers or sends
// signals is queued to the map's own thread.
QSGNode *Map::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    auto *root = static_cast<MapRootNode *>(oldNode);
    QList<MapDrawGroup> groups;
    const Extent view = extent();
    bool baseComplete = false;
    QList<TileCover> toCover;
    const QTransform itemToWindow = itemTransform(nullptr, nullptr);
    const qreal devicePixelRatio = window()->effectiveDevicePixelRatio();
    // The item transform applies first, then the window's ratio. The result tells whether an image
    // pixel falls on exactly one device pixel.
    const QTransform itemToDevice =
        itemToWindow * QTransform::fromScale(devicePixelRatio, devicePixelRatio);
    if (view.isValid() && m_layers && window()) {
        // Drawn translucent (a fading screen), the two layers' picture would not blend with
        // what lies below as the two do.
        double opacity = 1;
        // Opacities multiply up the parents: a parent at 0.5 makes the map translucent even though
        // its own opacity is 1.
        for (const QQuickItem *item = this; item; item = item->parentItem())
            opacity *= item->opacity();
        groups = drawList(view, opacity >= 1, itemToDevice, &baseComplete, &toCover);
    }
    if (!toCover.isEmpty()) {
        // Made on the GUI thread's layers, not on the render thread that may sync this.
        QMetaObject::invokeMethod(
            this,
            [toCover] {
                // Grouped so that each layer gets its tiles in one call. When the pictures are
                // ready, tileCovered brings another frame, which then finds them.
                QHash<TiledMapServiceLayer *, QList<TiledMapServiceLayer::Cover>> byLayer;
                for (const TileCover &cover : toCover) {
                    if (cover.layer)
                        byLayer[cover.layer].append({cover.key, cover.over, cover.opacity});
                }
                for (auto it = byLayer.cbegin(); it != byLayer.cend(); ++it)
                    it.key()->coverTiles(it.value());
            },
            Qt::QueuedConnection);
    }
    // The flag makes this a single report of the first complete base, not one for each later
    // frame.
    if (baseComplete && !m_baseDrawn) {
        m_baseDrawn = true;
        // Told after this sync, when the frame is being drawn.
        QMetaObject::invokeMethod(this, &Map::baseTilesDrawn, Qt::QueuedConnection);
    }
    if (!m_graphicsImage.isNull()) {
        // Graphics above every image layer.
        groups.append({1.0,
                       {{m_graphicsImage,
                         QRectF(m_graphicsTopLeft, m_graphicsImage.deviceIndependentSize()),
                         {}}}});
    }
    // The items above were scaled after these were made (the app sets its density once the
    // map exists): they are made again at the new ratio.
    const qreal ratio = pixelRatio();
    bool stale =
        !m_graphicsImage.isNull() && !qFuzzyCompare(m_graphicsImage.devicePixelRatio(), ratio);
    for (const ExportImage &image : std::as_const(m_exports))
        stale = stale || !qFuzzyCompare(image.ratio, ratio);
    // Frames can follow each other before the queued call runs; the flag keeps it to one at a
    // time.
    if (stale && !m_ratioRefreshQueued) {
        m_ratioRefreshQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_ratioRefreshQueued = false;
                updateGraphics();
                requestExports();
            },
            Qt::QueuedConnection);
    }
    // There is no old node for the first frame. The returned node belongs to the scene graph,
    // which hands it back with the next call.
    if (!root)
        root = new MapRootNode;
    root->sync(window(), QMatrix4x4(itemToWindow), itemToDevice, groups);
    return root;
}

// Makes one draw group for each visible, loaded layer that has something to show. Where two tiled
// layers follow each other directly, coverTiles may join their tiles into one picture. Pictures
// that are not made yet are noted in toCover, since this method changes no layer.
QList<MapDrawGroup> Map::drawList(const Extent &view, bool mayCover, const QTransform &itemToDevice,
                                  bool *baseComplete, QList<TileCover> *toCover) const
{
    const TiledMapServiceLayer *base = baseLayer();
    *baseComplete = false;
    const auto itemRect = [this](const Extent &e) {
        // Rounded edges: neighbouring tiles meet without seams.
        const QPointF tl = toItemPoint(MapPoint(e.xmin(), e.ymax()));
        const QPointF br = toItemPoint(MapPoint(e.xmax(), e.ymin()));
        // Edges are rounded, not sizes: an edge at 100.4 becomes 100 both as the right side of one
        // tile and as the left side of the next.
        const double x0 = std::round(tl.x());
        const double y0 = std::round(tl.y());
        return QRectF(x0, y0, std::round(br.x()) - x0, std::round(br.y()) - y0);
    };

    QList<MapDrawGroup> groups;
    // The tiled layer drawn last and its whole tiles, while it is the top group.
    TiledMapServiceLayer *below = nullptr;
    QList<DrawnTile> belowTiles;
    for (const QPointer<Layer> &layerPointer : std::as_const(m_connected)) {
        Layer *layer = layerPointer.data();
        if (!layer || !layer->isVisible() || !layer->isLoaded() || layer->opacity() <= 0)
            continue;
        // The opacity applies to the group as a whole, not to its images one by one.
        MapDrawGroup group{layer->opacity(), {}};
        TiledMapServiceLayer *drawnTiled = nullptr;
        QList<DrawnTile> drawnTiles;

        if (auto *tiled = qobject_cast<TiledMapServiceLayer *>(layer)) {
            const TileInfo info = tiled->tileInfo();
            const int lodIndex = info.nearestLodIndex(m_resolution);
            const TileRange range = info.tileRange(view, lodIndex);
            if (range.count() > maxTilesPerView)
                continue;
            const int level = info.lods[lodIndex].level;
            int ownTiles = 0;
            for (int row = range.rowMin; row <= range.rowMax; ++row) {
                for (int col = range.colMin; col <= range.colMax; ++col) {
                    const Extent tileExtent = info.tileExtent(lodIndex, row, col);
                    const QImage image = tiled->cachedTile(TileKey{level, row, col});
                    if (!image.isNull()) {
                        drawnTiles.append({TileKey{level, row, col}, int(group.images.size())});
                        group.images.append({image, itemRect(tileExtent), {}});
                        ++ownTiles;
                        continue;
                    }
                    // The nearest coarser level in the cache stands in, cut to this tile.
                    for (int up = 1; up <= fallbackLevels && lodIndex - up >= 0; ++up) {
                        // At index 10 the levels 9 down to 4 are tried, and near the top the
                        // search ends at 0.
                        const int parentLod = lodIndex - up;
                        // The tile's centre finds the parent, because a corner can lie on the edge
                        // between two parents.
                        const TileKey parentKey = info.tileAt(parentLod, tileExtent.center());
                        const QImage parent = tiled->cachedTile(parentKey);
                        if (parent.isNull())
                            continue;
                        const Extent pe = info.tileExtent(parentLod, parentKey.row, parentKey.col);
                        // Image pixels per map unit. If a parent of 256 pixels spans 1024 units,
                        // that is 0.25; a tile of 512 units starting 512 from the parent's left
                        // edge is cut at x 128 with a width of 128. Heights count from the top
                        // edge, as image rows do.
                        const double sx = parent.width() / pe.width();
                        const double sy = parent.height() / pe.height();
                        const QRectF source((tileExtent.xmin() - pe.xmin()) * sx,
                                            (pe.ymax() - tileExtent.ymax()) * sy,
                                            tileExtent.width() * sx, tileExtent.height() * sy);
                        group.images.append({parent, itemRect(tileExtent), source});
                        break;
                    }
                }
            }
            // Tiles that the service does not have are never in flight.
            if (tiled == base)
                *baseComplete = ownTiles > 0 && tiled->requestsInFlight() == 0;
            drawnTiled = tiled;
            // The lower group must be opaque, because the joined picture is drawn in its place
            // with its opacity. Both groups are passed by reference and changed; the upper one is
            // appended only afterwards, since appending may move the lower one in memory.
            if (below && mayCover && groups.last().opacity >= 1)
                coverTiles(groups.last(), below, belowTiles, group, drawnTiles, itemToDevice,
                           toCover);
        } else if (auto *exporting = qobject_cast<ExportLayer *>(layer)) {
            const auto it = m_exports.constFind(exporting);
            // An image without a visible part has nothing to draw.
            if (it != m_exports.cend() && it->extent.intersects(view) && !it->parts.isEmpty())
                group.images.append({it->image, itemRect(it->extent), {}, it->parts});
        }
        // If all its tiles were joined into the layer below, the group is empty and left out. The
        // variable below then keeps its value, and the next tiled layer can pair with the tiles
        // there that are still single.
        if (group.images.isEmpty())
            continue;
        groups.append(group);
        // Null after an export layer, which separates the tiled layers on its two sides: joining
        // them would draw the upper one beneath the export.
        below = drawnTiled;
        belowTiles = drawnTiles;
    }
    return groups;
}

// Replaces pairs of tiles at the same place by one picture of both, held by the lower layer. The
// picture takes the lower tile's place and the upper tile is dropped from its group. Pairs without
// a finished picture are drawn as two in this frame and noted in toCover.
void Map::coverTiles(MapDrawGroup &lower, TiledMapServiceLayer *lowerLayer,
                     QList<DrawnTile> &lowerTiles, MapDrawGroup &upper,
                     QList<DrawnTile> &upperTiles, const QTransform &itemToDevice,
                     QList<TileCover> *toCover)
{
    // The joined picture hides everything under it, so neither tile may have transparent pixels.
    // RGB32 has no alpha channel; other formats are refused without looking at their pixels.
    const auto opaque = [](const QImage &image) { return image.format() == QImage::Format_RGB32; };
    // Pairs are found by their place on the item, not by key, because the two layers may number
    // their rows, columns and levels differently. itemRect has rounded the corners to whole
    // numbers, so equal places give equal points.
    QHash<QPoint, qsizetype> lowerAt; // into lowerTiles
    for (qsizetype i = 0; i < lowerTiles.size(); ++i)
        lowerAt.insert(lower.images[lowerTiles[i].image].target.topLeft().toPoint(), i);
    QList<bool> upperCovered(upper.images.size(), false);
    QList<bool> lowerCovered(lowerTiles.size(), false);
    bool anyCovered = false;
    for (const DrawnTile &tile : std::as_const(upperTiles)) {
        const MapDrawImage &over = upper.images[tile.image];
        const auto found = lowerAt.constFind(over.target.topLeft().toPoint());
        if (found == lowerAt.cend())
            continue;
        const DrawnTile &underTile = lowerTiles[*found];
        MapDrawImage &under = lower.images[underTile.image];
        // Magnified smoothly, the picture of the two would differ by a step or two of
        // rounding from the two magnified apart.
        if (under.target != over.target || under.image.size() != over.image.size() ||
            !opaque(under.image) || !opaque(over.image) ||
            !MapRootNode::drawnOneToOne(itemToDevice, under.target, QRectF(under.image.rect())))
            continue;
        // The picture depends on the upper image and its opacity as well as on the lower tile, so
        // all three are part of the question.
        const QImage both = lowerLayer->coveredTile(underTile.key, over.image, upper.opacity);
        if (both.isNull()) {
            toCover->append({lowerLayer, underTile.key, over.image, upper.opacity});
            continue;
        }
        // Replacing the image in place leaves the other positions in lower.images valid, so
        // lowerTiles needs no new indexes, unlike the upper list below.
        under.image = both;
        upperCovered[tile.image] = lowerCovered[*found] = anyCovered = true;
    }
    if (!anyCovered)
        return;
    // A picture of two layers pairs with no third.
    QList<DrawnTile> lowerLeft;
    for (qsizetype i = 0; i < lowerTiles.size(); ++i) {
        if (!lowerCovered[i])
            lowerLeft.append(lowerTiles[i]);
    }
    lowerTiles = lowerLeft;
    QList<MapDrawImage> imagesLeft;
    // Maps old positions to new ones: with images 0 to 3 and number 1 covered, it holds 0, -1, 1,
    // 2. The tiles kept must follow, because upperTiles becomes the lower list for the next layer.
    QList<int> newIndex(upper.images.size(), -1);
    for (qsizetype i = 0; i < upper.images.size(); ++i) {
        if (!upperCovered[i]) {
            newIndex[i] = int(imagesLeft.size());
            imagesLeft.append(upper.images[i]);
        }
    }
    upper.images = imagesLeft;
    QList<DrawnTile> upperLeft;
    for (const DrawnTile &tile : std::as_const(upperTiles)) {
        if (newIndex[tile.image] >= 0)
            upperLeft.append({tile.key, newIndex[tile.image]});
    }
    upperTiles = upperLeft;
}

void Map::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A mere move changes nothing, as the view is measured from the item's own middle.
    if (newGeometry.size() == oldGeometry.size())
        return;
    // With a waiting extent the new size decides the resolution. If one side is still 0 the extent
    // goes on waiting.
    if (m_pendingExtent.isValid())
        applyPendingExtent();
    else
        viewChanged(); // same centre and resolution, more or less of the map
}

void Map::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    // A hidden map gives up its tiles in updateTiles and asks for them again once it is shown.
    if (change == ItemVisibleHasChanged)
        scheduleUpdate();
}

void Map::watchAncestors()
{
    // Two layers drawn as one picture hold only while the map is drawn opaque and pixel for
    // pixel (see updatePaintNode), and the scene graph fades and scales an item without asking
    // it for new nodes: the opacity and scale of this item and each one above are followed.
    for (const QMetaObject::Connection &connection : std::as_const(m_ancestorConnections))
        disconnect(connection);
    // Rebuilt as a whole each time: when any item in the chain gets another parent, the items
    // above it are different ones, and the old ones must no longer trigger repaints.
    m_ancestorConnections.clear();
    for (QQuickItem *item = this; item; item = item->parentItem()) {
        m_ancestorConnections.append(
            connect(item, &QQuickItem::opacityChanged, this, &QQuickItem::update));
        m_ancestorConnections.append(
            connect(item, &QQuickItem::scaleChanged, this, &QQuickItem::update));
        m_ancestorConnections.append(
            connect(item, &QQuickItem::parentChanged, this, &Map::watchAncestors));
    }
    update();
}

// Changes the resolution so that the map point under itemPoint stays there. With that point at x
// 2000, the centre at 1000 and resolution going from 10 to 5, f is 0.5 and the centre becomes
// 1500; the point is 100 pixels from the middle before and after.
void Map::zoomAround(const QPointF &itemPoint, double newResolution)
{
    if (m_resolution <= 0 || newResolution <= 0)
        return;
    const QList<Lod> levels = lods();
    if (!levels.isEmpty())
        newResolution =
            std::clamp(newResolution, levels.last().resolution, levels.first().resolution);
    const MapPoint anchor = toMapPoint(itemPoint);
    const double f = newResolution / m_resolution;
    setView(MapPoint(anchor.x() + (m_center.x() - anchor.x()) * f,
                     anchor.y() + (m_center.y() - anchor.y()) * f),
            newResolution);
}

// At resolution 10, a pointer moved 10 pixels to the right lowers the centre's x by 100.
void Map::panBy(const QPointF &itemDelta)
{
    // The map moves with the pointer: item y grows downwards, map y upwards.
    setView(MapPoint(m_center.x() - itemDelta.x() * m_resolution,
                     m_center.y() + itemDelta.y() * m_resolution),
            m_resolution);
}

// One rule for mouse and touch: a press becomes a drag once it has moved the system's drag
// distance, and only a press that never did is a tap.
void Map::pointerPressed(const QPointF &pos)
{
    m_dragged = false;
    m_pressPos = m_lastPos = pos;
}

void Map::pointerMoved(const QPointF &pos)
{
    if (!m_dragged &&
        (pos - m_pressPos).manhattanLength() >= QGuiApplication::styleHints()->startDragDistance())
        m_dragged = true;
    if (m_dragged && m_resolution > 0)
        panBy(pos - m_lastPos);
    // Updated below the drag distance too, so the first pan covers only the latest step and the
    // map does not jump by the whole way from the press.
    m_lastPos = pos;
}

void Map::pointerReleased(const QPointF &pos)
{
    // Without a valid extent the point can't be turned into a map point, so no click is reported.
    if (!m_dragged && extent().isValid())
        emit mapClicked(toMapPoint(pos));
    m_dragged = false;
}

void Map::mousePressEvent(QMouseEvent *event)
{
    // Moves and releases count only after a press that this item received.
    m_pressed = true;
    pointerPressed(event->position());
    event->accept();
}

void Map::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressed)
        pointerMoved(event->position());
    event->accept();
}

void Map::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_pressed)
        pointerReleased(event->position());
    m_pressed = false;
    m_dragged = false;
    event->accept();
}

void Map::wheelEvent(QWheelEvent *event)
{
    // One wheel notch is 120 units, so 240 gives two steps. Smaller amounts divide to 0, and the
    // event is ignored, which leaves it to the items below.
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0 || m_resolution <= 0) {
        event->ignore();
        return;
    }
    const int current = level();
    if (current >= 0) {
        const QList<Lod> levels = lods();
        const int target = std::clamp(current + steps, 0, int(levels.size()) - 1);
        zoomAround(event->position(), levels[target].resolution);
    } else {
        // Without levels each step halves the resolution, or doubles it when the steps are
        // negative.
        zoomAround(event->position(), m_resolution * std::pow(0.5, steps));
    }
    event->accept();
}

void Map::touchEvent(QTouchEvent *event)
{
    const QList<QEventPoint> points = event->points();
    // The system took the touch away: the gesture ends with no click and no snap to a level.
    if (event->type() == QEvent::TouchCancel) {
        m_pinching = false;
        m_pressed = false;
        return;
    }
    if (event->type() == QEvent::TouchBegin) {
        m_dragged = false;
        m_pinching = false;
    }
    // Accepted even when there is no view yet, so that the item goes on receiving the touch.
    event->accept();
    if (points.isEmpty() || m_resolution <= 0)
        return;

    if (points.size() >= 2) {
        const QPointF a = points[0].position();
        const QPointF b = points[1].position();
        const QPointF mid = (a + b) / 2;
        const double distance = std::hypot(a.x() - b.x(), a.y() - b.y());
        // A finger that joins or is replaced starts the pinch anew. Measured against the old
        // distance and midpoint, the map would jump.
        const bool starting = !m_pinching || points[0].state() == QEventPoint::Pressed ||
                              points[1].state() == QEventPoint::Pressed;
        // Fingers at the same spot have distance 0, which can't be divided by; the pinch waits
        // until they are apart.
        if (starting && distance > 0) {
            m_pinching = true;
            m_dragged = true; // a pinch is never a tap
            m_pinchStartDistance = distance;
            m_pinchStartResolution = m_resolution;
            m_lastPos = mid;
        } else if (m_pinching && distance > 0) {
            // Pan with the midpoint, then scale around it.
            panBy(mid - m_lastPos);
            // Measured from the start of the pinch, not from the last event, so rounding and
            // clamping do not add up: at resolution 10, fingers going from 100 to 200 pixels apart
            // give 5.
            zoomAround(mid, m_pinchStartResolution * m_pinchStartDistance / distance);
            m_lastPos = mid;
        }
        // Lifting either finger is enough to end the pinch. The flag m_dragged stays set, so
        // lifting the other one reports no click.
        if (event->type() == QEvent::TouchEnd || points[0].state() == QEventPoint::Released ||
            points[1].state() == QEventPoint::Released) {
            // The gesture ends on a whole level.
            zoomAround(mid, snappedResolution(m_resolution));
            m_pinching = false;
        }
        return;
    }

    const QEventPoint &point = points.first();
    const QPointF pos = point.position();
    // One finger follows the same path as the mouse. A point that has not moved falls to the
    // default and changes nothing.
    switch (point.state()) {
    case QEventPoint::Pressed:
        pointerPressed(pos);
        break;
    case QEventPoint::Updated:
        if (!m_pinching)
            pointerMoved(pos);
        break;
    case QEventPoint::Released:
        if (!m_pinching)
            pointerReleased(pos);
        m_pinching = false;
        break;
    default:
        break;
    }
}
