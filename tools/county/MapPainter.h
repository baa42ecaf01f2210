#pragma once

#include "County.h"
#include "MapCatalog.h"

#include <QImage>
#include <QSet>

// Draws the county for tiles, exported map images and image-service exports, and finds the
// features under a point or inside an extent through a grid index of the parcels.
class MapPainter
{
public:
    explicit MapPainter(const County::Data &county);

    // `layers`: the visible sub-layers of a dynamic service; ignored by the other looks.
    // pixelRatio: image pixels per 96-dpi pixel (an export's dpi / 96).
    QImage render(MapCatalog::Look look, const QRectF &extent, QSize size,
                  const QSet<int> &layers = {}, double pixelRatio = 1) const;

    QList<int> parcelsIn(const QRectF &extent) const; // indexes into parcels
    // The street nearest to a point within maxDistance feet, or -1.
    int streetNear(const QPointF &point, double maxDistance, QPointF *onStreet = nullptr) const;

private:
    void drawAerial(QImage &img, MapCatalog::Look look, const QRectF &extent) const;
    void drawBase(QPainter &p, const QRectF &extent, double res) const;
    void drawParcels(QPainter &p, const QRectF &extent, double res, const QSet<int> &layers) const;
    void drawLabels(QPainter &p, const QRectF &extent, double res, const QSet<int> &layers) const;
    void drawStreetNames(QPainter &p, const QTransform &t, const QRectF &extent, bool highways,
                         bool locals, const QColor &color) const;
    void drawServices(QPainter &p, const QRectF &extent, double res, const QSet<int> &layers) const;
    void drawHydrography(QPainter &p, double res, bool aerial) const;
    void drawElevation(QImage &img, const QRectF &extent) const;

    const County::Data &m_county;
    double m_cell = 2000;
    int m_cols = 0, m_rows = 0;
    QList<QList<int>> m_grid;
};
