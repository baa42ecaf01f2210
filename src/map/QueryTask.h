#pragma once

#include "FeatureSet.h"
#include "PendingResult.h"
#include "Query.h"

#include <QObject>
#include <QUrl>

class QNetworkAccessManager;

// Queries one layer of a map service: {url}/query, url being the layer's address
// (…/MapServer/0). A GeoServices error body is a failure even with HTTP 200.
class QueryTask : public QObject
{
    Q_OBJECT
public:
    QueryTask(const QUrl &layerUrl, QNetworkAccessManager *network, QObject *parent = nullptr);

    QUrl url() const { return m_url; }
    // A request that has not finished after ms fails; 0: the default of map tasks.
    void setTransferTimeout(int ms) { m_transferTimeout = ms; }
    Pending<FeatureSet> *execute(const Query &query);
    Pending<int> *executeForCount(const Query &query);

private:
    QUrl m_url;
    QNetworkAccessManager *m_network;
    int m_transferTimeout = 0;
};
