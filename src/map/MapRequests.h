#pragma once

// Plumbing shared by the layers and tasks: URLs with fully encoded queries, GET requests, and
// the reading of replies into JSON or errors.

#include "PendingResult.h"
#include "TaskError.h"

#include <QJsonObject>
#include <QList>
#include <QNetworkReply>
#include <QPair>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace MapRequests {

using Parameter = QPair<QString, QString>;
using Parameters = QList<Parameter>;

// base with "/" and path appended to its path (base's query is dropped).
QUrl appendPath(const QUrl &base, const QString &path);
// Every key and value percent-encoded, so that "+", "&" and "=" in a where-clause arrive as
// written.
QUrl withQuery(const QUrl &url, const Parameters &parameters);
// timeoutMs > 0: the transfer is aborted (a failure) when it stalls that long.
QNetworkReply *get(QNetworkAccessManager *network, const QUrl &url, int timeoutMs = 0);
// Stops a transfer without telling receiver and frees the reply.
void cancel(QNetworkReply *reply, const QObject *receiver);

// The failure of a finished reply at the HTTP or network level, if any.
std::optional<TaskError> transportError(QNetworkReply *reply);
// The reply as a JSON object; a transport error, a body that is not a JSON object and a
// GeoServices error object ({"error":{…}}) are errors.
std::optional<TaskError> readJson(QNetworkReply *reply, QJsonObject *out);
std::optional<TaskError> readJson(const QByteArray &body, QJsonObject *out);

// Sends a GET and completes pending with parse(reply object), or fails it; a parse that finds
// nothing it can use fails it with unusable.
template <typename T>
void sendJson(Pending<T> *pending, QNetworkAccessManager *network, const QUrl &url,
              std::function<std::optional<T>(const QJsonObject &)> parse, const QString &unusable,
              int timeoutMs = 0)
{
    QNetworkReply *reply = get(network, url, timeoutMs);
    pending->setReply(reply);
    QObject::connect(reply, &QNetworkReply::finished, pending, [pending, reply, parse, unusable] {
        reply->deleteLater();
        QJsonObject json;
        if (auto error = readJson(reply, &json)) {
            pending->fail(*error);
            return;
        }
        if (std::optional<T> result = parse(json))
            pending->complete(std::move(*result));
        else
            pending->fail(TaskError{0, unusable, {}});
    });
}

template <typename T>
void sendJson(Pending<T> *pending, QNetworkAccessManager *network, const QUrl &url,
              std::function<T(const QJsonObject &)> parse, int timeoutMs = 0)
{
    sendJson<T>(
        pending, network, url,
        [parse](const QJsonObject &json) { return std::optional<T>(parse(json)); }, QString(),
        timeoutMs);
}

} // namespace MapRequests
