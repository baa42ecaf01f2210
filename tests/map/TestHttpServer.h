#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>

#include <functional>

// A small HTTP server for the map tests: every request is answered by a handler, which can
// delay the reply or cut it short. It records what was asked.
class TestHttpServer : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        QString path; // decoded
        QUrlQuery query;
        QByteArray target; // as sent
        QString value(const QString &key) const
        {
            return query.queryItemValue(key, QUrl::FullyDecoded);
        }
    };
    struct Response
    {
        int status = 200;
        QByteArray contentType = "application/json";
        QByteArray body;
        int delayMs = 0;
    };
    using Handler = std::function<Response(const Request &)>;

    explicit TestHttpServer(Handler handler, QObject *parent = nullptr);

    QUrl url(const QString &path = {}) const;
    QList<Request> requests() const { return m_requests; }
    QList<Request> requestsTo(const QString &pathPart) const;
    void clearRequests() { m_requests.clear(); }
    int abortedCount() const { return m_aborted; }
    void setHandler(Handler handler) { m_handler = std::move(handler); }

    static Response json(const QByteArray &body) { return Response{200, "application/json", body}; }
    static Response png(const QByteArray &body, int delayMs = 0)
    {
        return Response{200, "image/png", body, delayMs};
    }
    static Response notFound() { return Response{404, "text/plain", "not found"}; }

private:
    void serve(class QTcpSocket *socket);

    QTcpServer m_server;
    Handler m_handler;
    QList<Request> m_requests;
    int m_aborted = 0;
};
