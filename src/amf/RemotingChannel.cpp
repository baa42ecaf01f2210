/*
 * Calls made before a DSId is known wait in m_waiting while a single ping fetches one; later calls
 * are posted straight away. Both kinds of request go through post, which records the reply in
 * m_inFlight, and come back through readReply, which takes it out again and turns the HTTP and AMF
 * layers into one Reply. An empty m_dsId is what marks the channel as not yet introduced, so it
 * must be set before the waiting calls are sent.
 */
#include "RemotingChannel.h"

#include "Encoder.h"
#include "Messages.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace amf {

namespace {

const QString CallFailed = QStringLiteral("Channel.Call.Failed");

Fault transportFault(const QString &description)
{
    Fault f;
    f.faultCode = CallFailed;
    f.faultString = description;
    return f;
}

} // namespace

RemotingChannel::RemotingChannel(QNetworkAccessManager *network, QObject *parent)
    : QObject(parent), m_network(network)
{
    qRegisterMetaType<amf::Value>();
    qRegisterMetaType<amf::Fault>();
}

// Disconnecting comes before abort because abort can emit finished at once, and the handler would
// then change m_inFlight during this loop, on a channel being destroyed.
RemotingChannel::~RemotingChannel()
{
    for (QNetworkReply *reply : std::as_const(m_inFlight)) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void RemotingChannel::setEndpoint(const QUrl &endpoint)
{
    m_endpoint = endpoint;
    // The suffix was handed out for the previous endpoint, so it must not be added to the path of
    // the new one.
    m_appendToUrl.clear();
}

QUrl RemotingChannel::requestUrl() const
{
    if (m_appendToUrl.isEmpty())
        return m_endpoint;
    // The suffix (";jsessionid=...") goes on the path only: it cannot change the host.
    QUrl url = m_endpoint;
    url.setPath(url.path() + m_appendToUrl);
    return url;
}

PendingCall *RemotingChannel::call(const QString &operation, const QList<Value> &arguments)
{
    // The channel is the parent, so calls still pending are destroyed with it. The destination is
    // not stored here: send reads it, so a waiting call uses the one set when the ping is
    // answered.
    auto *pending = new PendingCall(operation, arguments, this);
    if (!m_dsId.isEmpty()) {
        send(pending);
        return pending;
    }
    m_waiting.append(pending);
    if (!m_pinging)
        sendPing();
    return pending;
}

QNetworkReply *RemotingChannel::post(const Value &message)
{
    Packet packet;
    // The response URI "/1" comes back as the start of the answer's target, for example
    // "/1/onResult", which is what readReply looks for.
    packet.bodies.append({QStringLiteral("null"), QStringLiteral("/1"),
                          Value(std::make_shared<Array>(QList<Value>{message}))});
    QNetworkRequest request(requestUrl());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-amf"));
    QNetworkReply *reply = m_network->post(request, Encoder::encodePacket(packet));
    m_inFlight.insert(reply);
    return reply;
}

void RemotingChannel::sendPing()
{
    m_pinging = true;
    QNetworkReply *reply = post(messages::ping());
    connect(reply, &QNetworkReply::finished, this, [this, reply] { pingFinished(reply); });
}

void RemotingChannel::pingFinished(QNetworkReply *reply)
{
    m_pinging = false;
    const Reply r = readReply(reply);
    // The queue is emptied and m_pinging cleared before any call fails, because a slot may issue a
    // new call at once; that call then joins a fresh queue and starts its own ping.
    const auto waiting = std::exchange(m_waiting, {});
    if (!r.ok) {
        // The next call pings again.
        for (const auto &call : waiting) {
            if (call)
                call->fail(r.fault);
        }
        return;
    }
    const Value id = messages::header(r.message, QStringLiteral("DSId"));
    // Falling back to "nil" keeps m_dsId non-empty, so a broker that assigns no id is not pinged
    // again for each call.
    m_dsId = id.isString() && !id.toString().isEmpty() ? id.toString() : QStringLiteral("nil");
    for (const auto &call : waiting) {
        if (call)
            send(call);
    }
}

void RemotingChannel::send(PendingCall *call)
{
    const Value message = messages::remotingMessage(m_destination, call->m_operation,
                                                    call->m_arguments, m_dsId, call->m_messageId);
    QNetworkReply *reply = post(message);
    QPointer<PendingCall> target(call);
    // The reply is read even when its call is gone, since readReply also releases the reply and
    // picks up the URL suffix.
    connect(reply, &QNetworkReply::finished, this, [this, reply, target] {
        const Reply r = readReply(reply);
        if (!target)
            return;
        if (r.ok)
            target->succeed(messages::body(r.message));
        else
            target->fail(r.fault);
    });
}

RemotingChannel::Reply RemotingChannel::readReply(QNetworkReply *reply)
{
    m_inFlight.remove(reply);
    // Deletion is deferred to the event loop, so the reply can still be read below. Each early
    // return leaves ok false.
    reply->deleteLater();
    Reply r;

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || (status != 0 && status != 200)) {
        // Status 0 means no HTTP answer arrived, so the network error text is used. Otherwise the
        // text is built from the status, such as "HTTP 503 Service Unavailable", or "HTTP 503"
        // when the reason is empty.
        if (status != 0) {
            const QString reason =
                reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
            r.fault =
                transportFault(QStringLiteral("HTTP %1 %2").arg(status).arg(reason).trimmed());
        } else {
            r.fault = transportFault(reply->errorString());
        }
        return r;
    }
    const QByteArray body = reply->readAll();
    if (body.isEmpty()) {
        r.fault = transportFault(QStringLiteral("The reply is empty"));
        return r;
    }
    const auto decoded = Decoder::decodePacket(body, m_options);
    if (!decoded.ok()) {
        r.fault = transportFault(QStringLiteral("The reply is not AMF: %1").arg(decoded.error));
        return r;
    }

    // The suffix is kept even if the message turns out to be an error; a later header replaces it
    // instead of adding to it.
    const Value append = decoded.value.header(QStringLiteral("AppendToGatewayUrl"));
    if (append.isString())
        m_appendToUrl = append.toString();

    // One message per request, answered under its response URI "/1".
    const Body *answer = nullptr;
    for (const Body &b : decoded.value.bodies) {
        if (b.targetUri.startsWith(QLatin1String("/1/"))) {
            answer = &b;
            break;
        }
    }
    if (!answer) {
        r.fault = transportFault(QStringLiteral("The reply holds no answer to the request"));
        return r;
    }
    r.message = answer->value;
    if (messages::isErrorMessage(r.message) ||
        answer->targetUri.endsWith(QLatin1String("/onStatus"))) {
        r.fault.faultCode = r.message["faultCode"].toString();
        r.fault.faultString = r.message["faultString"].toString();
        r.fault.faultDetail = r.message["faultDetail"].toString();
        r.fault.rootCause = r.message["rootCause"];
        r.fault.message = r.message;
        if (r.fault.faultCode.isEmpty()) // a status object of a gateway, not a broker
            r.fault.faultCode = r.message["code"].toString();
        if (r.fault.faultString.isEmpty())
            r.fault.faultString = r.message["description"].toString();
        return r;
    }
    if (!messages::isAcknowledgement(r.message)) {
        r.fault = transportFault(QStringLiteral("The reply is no acknowledgement"));
        return r;
    }
    r.ok = true;
    return r;
}

} // namespace amf
