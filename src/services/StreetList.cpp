/*
 * Sends one GET per fetch and passes the body or the failure to the caller's callbacks. Requests
 * may overlap and are not cancelled by newer ones; choosing which reply counts is
 * StreetCompletion's part.
 */
#include "StreetList.h"

#include "ServerAddresses.h"
#include "ServicesLogging.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

StreetList::StreetList(QNetworkAccessManager *network, const Settings &settings, QObject *parent)
    : QObject(parent), m_network(network), m_settings(settings)
{}

// Both callbacks are called without a check, so neither may be an empty function.
void StreetList::fetch(const QString &requestText, std::function<void(const QByteArray &)> onBody,
                       std::function<void()> onFailure)
{
    QNetworkRequest request(ServerAddresses::streetList(m_settings, requestText));
    // A server that never answers must not keep the busy indicator up.
    request.setTransferTimeout(m_settings.callTimeoutMs);
    QNetworkReply *reply = m_network->get(request);
    // The manager owns a new reply by default; reparenting makes it go with this object instead.
    reply->setParent(this);
    connect(reply, &QNetworkReply::finished, this,
            [reply, onBody = std::move(onBody), onFailure = std::move(onFailure)] {
                // Deferred because the reply is still emitting its signal and is read below.
                reply->deleteLater();
                // Timeouts and HTTP error statuses such as 404 count as errors too.
                if (reply->error() != QNetworkReply::NoError) {
                    qCDebug(lcServices)
                        << "street list failed at" << reply->url() << reply->errorString();
                    onFailure();
                } else {
                    onBody(reply->readAll());
                }
            });
}
