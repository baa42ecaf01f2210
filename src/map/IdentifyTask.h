#pragma once

#include "IdentifyParameters.h"
#include "IdentifyResult.h"
#include "PendingResult.h"

#include <QObject>
#include <QUrl>

class QNetworkAccessManager;

// Identify on a map service: the request goes to {url}/Identify, url being the service's
// address (…/MapServer).
class IdentifyTask : public QObject
{
    Q_OBJECT
public:
    IdentifyTask(const QUrl &serviceUrl, QNetworkAccessManager *network, QObject *parent = nullptr);

    QUrl url() const { return m_url; }
    // A request that has not finished after ms fails; 0: the default of map tasks.
    void setTransferTimeout(int ms) { m_transferTimeout = ms; }
    Pending<QList<IdentifyResult>> *execute(const IdentifyParameters &parameters);

private:
    QUrl m_url;
    QNetworkAccessManager *m_network;
    int m_transferTimeout = 0;
};
