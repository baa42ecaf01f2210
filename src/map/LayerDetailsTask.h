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
    // Requests sent from now on fail when they stall this long; 0 waits as long as the network.
    void setTransferTimeout(int ms) { m_timeoutMs = ms; }
    // One layer: {url}/{layerId}?f=json.
    Pending<LayerDetails> *execute(int layerId);
    // All layers and tables: {url}/layers?f=json.
    Pending<ServiceLayers> *executeAll();

private:
    QUrl m_url;
    QNetworkAccessManager *m_network;
    int m_timeoutMs = 0;
};
