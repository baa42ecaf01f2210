/*
 * Turns asynchronous requests into blocking calls: get and post put a path on base, which must be
 * set first, and finish waits for the reply and copies it into a plain value.
 */
#pragma once

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

// A blocking HTTP client for the contract tests: each call waits for its reply.
struct HttpClient
{
    QNetworkAccessManager nam;
    QUrl base;

    struct Reply
    {
        int status = 0;
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        QByteArray body;
        QByteArray contentType;
        QList<QNetworkReply::RawHeaderPair> headers;
        QJsonDocument json() const { return QJsonDocument::fromJson(body); }
    };

    QUrl url(const QString &path, const QList<QPair<QString, QString>> &params = {}) const
    {
        QUrl u = base;
        u.setPath(path);
        QUrlQuery q;
        // Values are encoded beforehand because QUrlQuery would leave a plus sign as it is: "a+b"
        // goes out as "a%2Bb".
        for (const auto &[k, v] : params)
            q.addQueryItem(k, QString(QUrl::toPercentEncoding(v)));
        if (!params.isEmpty())
            u.setQuery(q);
        return u;
    }

    Reply finish(QNetworkReply *r, int timeoutMs = 10000)
    {
        QSignalSpy done(r, &QNetworkReply::finished);
        // Waiting for a signal that has already been sent would use up the whole timeout.
        if (!r->isFinished())
            done.wait(timeoutMs);
        Reply out;
        out.status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        out.error = r->error();
        out.body = r->readAll();
        out.contentType = r->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        out.headers = r->rawHeaderPairs();
        // On a timeout the fields were read before this abort, so they show no cancel error; if no
        // response had arrived, status is 0.
        if (!r->isFinished())
            r->abort();
        r->deleteLater();
        return out;
    }

    Reply get(const QString &path, const QList<QPair<QString, QString>> &params = {},
              int timeoutMs = 10000)
    {
        return finish(nam.get(QNetworkRequest(url(path, params))), timeoutMs);
    }
    Reply post(const QString &path, const QByteArray &body, const QByteArray &type,
               int timeoutMs = 10000)
    {
        QNetworkRequest req(url(path));
        req.setHeader(QNetworkRequest::ContentTypeHeader, type);
        return finish(nam.post(req, body), timeoutMs);
    }
};
