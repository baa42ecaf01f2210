#pragma once

#include "Decoder.h"
#include "Fault.h"
#include "PendingCall.h"
#include "Value.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace amf {

// Client side of AMF remoting over HTTP POST, through the app's network access manager
// (whose cookie jar keeps the broker's session cookie). The first call sends a ping with
// DSId "nil"; the DSId of its reply goes with every later message. Each call is one POST
// with one RemotingMessage; several may be in flight, and each reply reaches its own call.
class RemotingChannel : public QObject
{
    Q_OBJECT

public:
    explicit RemotingChannel(QNetworkAccessManager *network, QObject *parent = nullptr);
    ~RemotingChannel() override;

    void setEndpoint(const QUrl &endpoint);
    QUrl endpoint() const { return m_endpoint; }
    void setDestination(const QString &destination) { m_destination = destination; }
    QString destination() const { return m_destination; }
    // Typed replies: objects whose class alias is registered arrive with their records.
    void setTypedReplies(bool on) { m_options.createRecords = on; }
    bool typedReplies() const { return m_options.createRecords; }

    // The DSId the broker assigned; empty until the first ping is answered.
    QString dsId() const { return m_dsId; }
    // The endpoint with the broker's AppendToGatewayUrl, as requests are sent.
    QUrl requestUrl() const;

    // Sends `operation` with `arguments` in order to the destination; returns at once.
    PendingCall *call(const QString &operation, const QList<Value> &arguments);

private:
    struct Reply
    {
        Value message; // the acknowledgement or error message
        Fault fault;
        bool ok = false;
    };

    void sendPing();
    void send(PendingCall *call);
    QNetworkReply *post(const Value &message);
    Reply readReply(QNetworkReply *reply);
    void pingFinished(QNetworkReply *reply);

    QNetworkAccessManager *m_network;
    QUrl m_endpoint;
    QString m_destination;
    QString m_appendToUrl;
    QString m_dsId;
    Decoder::Options m_options;
    bool m_pinging = false;
    QList<QPointer<PendingCall>> m_waiting; // until the ping is answered
    QSet<QNetworkReply *> m_inFlight;
};

} // namespace amf
