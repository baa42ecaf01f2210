#pragma once

#include "Extent.h"
#include "LayerList.h"
#include "MapPoint.h"
#include "TileInfo.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>

class ExportLayer;
class InfoWindow;
class Layer;
struct MapDrawGroup;
class QNetworkReply;
class TiledMapServiceLayer;

// The map: shows the layers of a LayerList, bottom first, with graphics on top. The base layer
// (the first tiled layer of the list) gives the spatial reference and the zoom levels; extents
// snap to its levels. Mouse drag and touch pan, the wheel and a pinch zoom; a tap that does
// not move is reported as mapClicked at the map point.
class Map : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(bool loaded READ isLoaded NOTIFY loadedChanged)
    Q_PROPERTY(int level READ level WRITE setLevel NOTIFY extentChanged)
    Q_PROPERTY(double resolution READ resolution NOTIFY extentChanged)
    Q_PROPERTY(bool updating READ isUpdating NOTIFY updatingChanged)

public:
    explicit Map(QQuickItem *parent = nullptr);
    ~Map() override;

    LayerList *layers() const { return m_layers; }
    // Shows exactly this list; the map follows its changes. The list is not owned.
    void setLayers(LayerList *layers);

    // Loaded once the base layer has loaded.
    bool isLoaded() const { return m_loaded; }
    SpatialReference spatialReference() const;
    QList<Lod> lods() const;

    Extent extent() const;
    // Shows extent, widened to the view's aspect and snapped to the nearest zoom level (which
    // may show a little less than asked). Before the map has a size the extent is kept and
    // applied once it has.
    void setExtent(const Extent &extent);
    // The position in the base layer's levels; -1 without levels.
    int level() const;
    void setLevel(int level);
    Q_INVOKABLE void zoomIn();
    Q_INVOKABLE void zoomOut();
    void centerAt(const MapPoint &point);
    // Map units per item pixel.
    double resolution() const { return m_resolution; }
    // Device pixels per item pixel: the window's ratio times the scale of the items above.
    qreal pixelRatio() const;

    MapPoint toMapPoint(const QPointF &itemPoint) const;
    QPointF toItemPoint(const MapPoint &point) const;

    InfoWindow *infoWindow() const { return m_infoWindow; }

    // True while tiles or export images of the current view are still being fetched.
    bool isUpdating() const { return m_updating; }
    // How long the view must rest before export images are requested (default 150 ms).
    void setSettleDelay(int ms) { m_settleTimer.setInterval(ms); }

signals:
    void loadedChanged();
    void extentChanged();
    void updatingChanged();
    void mapClicked(const MapPoint &point);
    // Once, after the first frame that shows every base tile of the view that there is.
    void baseTilesDrawn();

protected:
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *) override;
    void updatePolish() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void touchEvent(QTouchEvent *event) override;

private:
    struct ExportImage
    {
        QImage image;
        Extent extent;      // what it was made for
        quint64 token = 0;  // the view it was made for; 0 once the content changed
        qreal ratio = 1;    // the pixel ratio it was made for
        QList<QRect> parts; // where it shows anything
    };
    struct ExportRequest
    {
        QPointer<QNetworkReply> reply;
        quint64 token = 0;
    };

    void layerInserted(Layer *layer);
    void layerRemoved(Layer *layer);
    void updateLoaded();
    TiledMapServiceLayer *baseLayer() const;
    // The base layer's tiling scheme once loaded, else an empty one.
    TileInfo baseTiling() const;

    void setView(const MapPoint &center, double resolution);
    void viewChanged();
    void placeInfoWindow();
    void watchAncestors();
    void applyPendingExtent();
    void scheduleUpdate();
    void updateGraphics();
    void updateTiles();
    void requestExports();
    void requestExport(ExportLayer *layer, bool contentChanged);
    void setUpdating(bool updating);
    void refreshUpdating();
    double snappedResolution(double resolution) const;
    // A tile drawn whole (not a coarser one standing in), for pairing with the layer above.
    struct DrawnTile
    {
        TileKey key;
        int image = 0; // in its group
    };
    struct TileCover
    {
        QPointer<TiledMapServiceLayer> layer;
        TileKey key;
        QImage over;
        double opacity = 1;
    };
    // baseComplete: every tile of the base layer at the view's level is drawn or absent.
    // mayCover: the map is drawn opaque, so that two layers may be drawn as one picture;
    // itemToDevice: from the map's coordinates to the device's pixels.
    QList<MapDrawGroup> drawList(const Extent &view, bool mayCover, const QTransform &itemToDevice,
                                 bool *baseComplete, QList<TileCover> *toCover) const;
    // Where an opaque tile is drawn pixel for pixel with an opaque tile of the next layer above
    // it in the same place, both whole and of one size, the lower layer's picture of the two
    // stands in for both; the pairs not yet made are added to toCover. Tiles so drawn leave
    // both lists.
    static void coverTiles(MapDrawGroup &lower, TiledMapServiceLayer *lowerLayer,
                           QList<DrawnTile> &lowerTiles, MapDrawGroup &upper,
                           QList<DrawnTile> &upperTiles, const QTransform &itemToDevice,
                           QList<TileCover> *toCover);
    void zoomAround(const QPointF &itemPoint, double newResolution);
    void panBy(const QPointF &itemDelta);
    void pointerPressed(const QPointF &pos);
    void pointerMoved(const QPointF &pos);
    void pointerReleased(const QPointF &pos);

    QPointer<LayerList> m_layers;
    QList<QPointer<Layer>> m_connected;
    InfoWindow *m_infoWindow = nullptr;
    QImage m_graphicsImage; // the graphics layers, painted
    QPoint m_graphicsTopLeft;
    bool m_graphicsDirty = false;
    bool m_ratioRefreshQueued = false;
    bool m_baseDrawn = false;
    QList<QMetaObject::Connection> m_ancestorConnections;

    MapPoint m_center;
    double m_resolution = 0;
    Extent m_pendingExtent;
    bool m_loaded = false;
    bool m_updating = false;

    QTimer m_settleTimer;
    quint64 m_viewToken = 0; // grows on every view change; older export replies are dropped
    QHash<const Layer *, ExportImage>
        m_exports; // keyed by Layer: removal may come from its destructor
    QHash<const Layer *, ExportRequest> m_exportRequests;

    // Pointer gestures.
    QPointF m_pressPos;
    QPointF m_lastPos;
    bool m_pressed = false; // the mouse button is down
    bool m_dragged = false; // the press (mouse or touch) is no longer a tap
    double m_pinchStartDistance = 0;
    double m_pinchStartResolution = 0;
    bool m_pinching = false;
};
