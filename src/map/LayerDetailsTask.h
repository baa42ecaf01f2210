#pragma once

#include "LayerDetails.h"
#include "PendingResult.h"

#include <QObject>
#include <QUrl>

class QNetworkAccessManager;

// Reads layer descriptions of a map service; url is the service's address (…/MapServer).
class LayerDetailsTask : public QObject
{
    Q_OBJECT
public:
    LayerDetailsTask(const QUrl &serviceUrl, QNetworkAccessManager *network,
                     QObject *parent = nullptr);

    QUrl url() const { return m_url; }
    // A request that has not finished after ms fails; 0: the default of map tasks.
    void setTransferTimeout(int ms) { m_transferTimeout = ms; }
    // One layer: {url}/{layerId}?f=json.
    Pending<LayerDetails> *execute(int layerId);
    // All layers and tables: {url}/layers?f=json.
    Pending<ServiceLayers> *executeAll();

private:
    QUrl m_url;
    QNetworkAccessManager *m_network;
    int m_transferTimeout = 0;
};
