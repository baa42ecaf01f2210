/*
 * Accepts loopback connections and gathers bytes per socket until a whole HTTP request is there,
 * then decodes the first AMF body and records the request. A client ping is answered on the spot.
 * Other messages go to the callback, or are echoed back as an acknowledgement when none is set.
 * Replies are built as an AMF envelope wrapped in HTTP and end the connection. The public fields
 * are read anew for each reply, so a test can change them between requests.
 */
#pragma once

#include "Decoder.h"
#include "Encoder.h"
#include "Messages.h"

#include <QHash>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <functional>

// A small message broker on loopback for tests: answers pings itself (DSId and session
// cookie) and hands every other message to `onCall`, which may answer at once or later.
class TestBroker : public QObject
{
public:
    struct Request
    {
        QByteArray path;
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
        amf::Value message;
        // Becomes null when the socket is deleted, so a copy kept for a late answer stays usable.
        QPointer<QTcpSocket> socket;
    };

    QString dsId = QStringLiteral("7A1B2C3D-0000-1111-2222-333344445555");
    QByteArray cookie = "JSESSIONID=S3SS10N";
    QString appendToGatewayUrl; // sent as a reply header when set
    bool failPings = false;     // answer pings with HTTP 503
    std::function<void(const Request &)> onCall;
    QList<Request> requests; // every request, pings included

    // Pointer-to-member and lambda connections work without Q_OBJECT, so the header needs no moc
    // step.
    TestBroker() { connect(&m_server, &QTcpServer::newConnection, this, &TestBroker::accept); }

    // Port 0 lets the system choose a free port, which url() then reads back; call this before
    // url().
    bool listen() { return m_server.listen(QHostAddress::LocalHost, 0); }
    void close() { m_server.close(); }
    QUrl url(const QString &path = QStringLiteral("/blazeds/messagebroker/amf")) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }
    int pings() const
    {
        int n = 0;
        for (const auto &r : requests)
            n += r.message["operation"].toInt() == amf::messages::ClientPingOperation;
        return n;
    }
    QList<Request> calls() const
    {
        QList<Request> out;
        for (const auto &r : requests) {
            if (r.message.object() &&
                r.message.object()->className == amf::messages::RemotingMessageClass)
                out.append(r);
        }
        return out;
    }

    static void reply(const Request &r, const QByteArray &status, const QByteArray &body,
                      const QByteArray &extraHeaders = {})
    {
        // The client may have gone before a late answer; the reply is then dropped.
        if (!r.socket)
            return;
        QByteArray out = "HTTP/1.1 " + status + "\r\nContent-Type: application/x-amf\r\n" +
                         extraHeaders + "Content-Length: " + QByteArray::number(body.size()) +
                         "\r\nConnection: close\r\n\r\n" + body;
        r.socket->write(out);
        // Closes only after the pending bytes are written, so the body is not cut.
        r.socket->disconnectFromHost();
    }

    // An envelope with one body answering "/1".
    QByteArray envelope(const amf::Value &message, bool error = false) const
    {
        amf::Packet p;
        if (!appendToGatewayUrl.isEmpty())
            p.headers.append({QStringLiteral("AppendToGatewayUrl"), false, appendToGatewayUrl});
        p.bodies.append({error ? QStringLiteral("/1/onStatus") : QStringLiteral("/1/onResult"),
                         QString(), message});
        return amf::Encoder::encodePacket(p);
    }

    void acknowledge(const Request &r, const amf::Value &body) const
    {
        amf::messages::Acknowledgement ack;
        ack.body = body;
        // Ties the answer to its request, so calls answered late or out of order can still be
        // matched.
        ack.correlationId = amf::messages::messageId(r.message);
        reply(r, "200 OK", envelope(amf::messages::acknowledge(ack)));
    }

private:
    void accept()
    {
        while (QTcpSocket *s = m_server.nextPendingConnection()) {
            connect(s, &QTcpSocket::readyRead, this, [this, s] { read(s); });
            connect(s, &QTcpSocket::disconnected, this, [this, s] {
                m_buffers.remove(s);
                // Deferred, because the socket is still emitting this signal.
                s->deleteLater();
            });
        }
    }

    void read(QTcpSocket *s)
    {
        QByteArray &buffer = m_buffers[s];
        buffer += s->readAll();
        // A request may arrive in several pieces; until the blank line is in, the bytes wait in
        // the buffer for the next readyRead.
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        Request r;
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        r.path = lines.value(0).split(' ').value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                r.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                 lines[i].mid(colon + 1).trimmed());
        }
        // Without this header the length is 0 and the body is empty.
        const qsizetype length = r.headers.value("content-length").toLongLong();
        if (buffer.size() < headEnd + 4 + length)
            return;
        r.body = buffer.mid(headEnd + 4, length);
        // Ends the life of `buffer`, a reference into this hash: the path, headers and body must
        // be copied out before it.
        m_buffers.remove(s);
        r.socket = s;
        const auto packet = amf::Decoder::decodePacket(r.body);
        if (packet.ok() && !packet.value.bodies.isEmpty()) {
            // Clients wrap the message in a one-element array; a bare value is taken as it is.
            const amf::Value v = packet.value.bodies[0].value;
            r.message = v.isArray() ? v.at(0) : v;
        }
        // Recorded before any answer, so a ping refused with 503 counts too.
        requests.append(r);

        if (r.message["operation"].toInt() == amf::messages::ClientPingOperation &&
            r.message.object()->className == amf::messages::CommandMessageClass) {
            if (failPings) {
                reply(r, "503 Service Unavailable", "busy");
                return;
            }
            amf::messages::Acknowledgement ack;
            ack.correlationId = amf::messages::messageId(r.message);
            ack.headers = {{QStringLiteral("DSMessagingVersion"), 1.0},
                           {QStringLiteral("DSId"), dsId}};
            reply(r, "200 OK", envelope(amf::messages::acknowledge(ack)),
                  "Set-Cookie: " + cookie + "; Path=/\r\n");
            return;
        }
        if (onCall)
            onCall(r);
        else
            acknowledge(r, r.message["body"]);
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};
