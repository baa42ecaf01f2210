#pragma once

#include "Geometry.h"
#include "PendingResult.h"
#include "SpatialReference.h"

#include <QList>
#include <QObject>
#include <QUrl>

class QNetworkAccessManager;

// The parameters of a buffer request. Units: 9001 metre, 9002 international foot,
// 9003 US survey foot.
struct BufferParameters
{
    QList<Geometry> geometries;
    SpatialReference inSpatialReference; // from the first geometry when not given
    SpatialReference outSpatialReference;
    SpatialReference bufferSpatialReference;
    QList<double> distances;
    int unit = 9002;
    bool unionResults = false;
};

// A geometry service (…/GeometryServer): project and buffer.
class GeometryService : public QObject
{
    Q_OBJECT
public:
    GeometryService(const QUrl &url, QNetworkAccessManager *network, QObject *parent = nullptr);

    QUrl url() const { return m_url; }
    // A request that has not finished after ms fails; 0: the default of map tasks.
    void setTransferTimeout(int ms) { m_transferTimeout = ms; }
    // The geometries (all of one type) in outSR; the input reference comes from the first.
    Pending<QList<Geometry>> *project(const QList<Geometry> &geometries, SpatialReference outSR);
    Pending<QList<Geometry>> *buffer(const BufferParameters &parameters);

    // {"geometryType":…,"geometries":[…]} as both operations take it.
    static QString geometriesParameter(const QList<Geometry> &geometries);

private:
    QUrl m_url;
    QNetworkAccessManager *m_network;
    int m_transferTimeout = 0;
};
