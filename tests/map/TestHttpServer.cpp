/*
 * Turns each request into a recorded entry, a handler call and a reply on a loopback port.
 * Everything runs on the event loop, so a test must keep its loop turning while it waits. A reply
 * closes its connection, so a client connects again for its next request.
 */
#include "TestHttpServer.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

TestHttpServer::TestHttpServer(Handler handler, QObject *parent)
    : QObject(parent), m_handler(std::move(handler))
{
    // Port 0 lets the system pick a free port, which url() then reads back.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection())
            serve(socket);
    });
}

QUrl TestHttpServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
}

QList<TestHttpServer::Request> TestHttpServer::requestsTo(const QString &pathPart) const
{
    QList<Request> result;
    for (const Request &r : m_requests) {
        if (r.path.contains(pathPart))
            result.append(r);
    }
    return result;
}

void TestHttpServer::serve(QTcpSocket *socket)
{
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // A request head can arrive in several pieces, so the bytes are kept between readyRead signals
    // until the blank line that ends the headers.
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
        buffer->append(socket->readAll());
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray firstLine = buffer->left(buffer->indexOf("\r\n"));
        const QList<QByteArray> parts = firstLine.split(' ');
        buffer->clear();
        if (parts.size() < 2) {
            socket->disconnectFromHost();
            return;
        }
        const QUrl target(QString::fromLatin1(parts[1]), QUrl::StrictMode);
        Request request{target.path(QUrl::FullyDecoded), QUrlQuery(target), parts[1]};
        m_requests.append(request);
        const Response response = m_handler(request);
        QPointer<QTcpSocket> guard(socket);
        auto send = [this, guard, response] {
            // During a delay the client may hang up, and deleteLater may already have destroyed
            // the socket, which clears the guard. Both cases count as aborted.
            if (!guard || guard->state() != QAbstractSocket::ConnectedState) {
                ++m_aborted;
                return;
            }
            QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " Status\r\n";
            head += "Content-Type: " + response.contentType + "\r\n";
            head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
            head += "Connection: close\r\n\r\n";
            guard->write(head + response.body);
            guard->disconnectFromHost();
        };
        if (response.delayMs > 0)
            QTimer::singleShot(response.delayMs, this, send);
        else
            send();
    });
}
