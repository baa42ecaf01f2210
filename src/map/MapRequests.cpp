/*
 * Builds request URLs, sends GET requests and turns replies into a JSON object or a TaskError.
 * Reading a reply checks the transport first and parses the body only if that passed. An empty
 * optional means success.
 */
#include "MapRequests.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkRequest>

namespace MapRequests {

QUrl appendPath(const QUrl &base, const QString &path)
{
    QUrl url = base;
    url.setQuery(QString());
    QString p = url.path();
    // With path "b", both "/a" and "/a/" become "/a/b"; a path with its own leading slash would
    // give a double one.
    if (!p.endsWith(QLatin1Char('/')))
        p += QLatin1Char('/');
    url.setPath(p + path);
    return url;
}

QUrl withQuery(const QUrl &url, const Parameters &parameters)
{
    QByteArray query;
    for (const auto &[key, value] : parameters) {
        if (!query.isEmpty())
            query += '&';
        // Key and value are encoded separately, so an & inside a value is sent as %26 and cannot
        // start a new parameter.
        query += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    QUrl result = url;
    // Replaces any query that url already had.
    result.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return result;
}

QNetworkReply *get(QNetworkAccessManager *network, const QUrl &url, int timeoutMs)
{
    QNetworkRequest request(url);
    if (timeoutMs > 0)
        request.setTransferTimeout(timeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    return network->get(request);
}

void cancel(QNetworkReply *reply, const QObject *receiver)
{
    // Must come before abort(), which emits finished() at once and would run the receiver's
    // handler for a cancelled request.
    reply->disconnect(receiver);
    reply->abort();
    reply->deleteLater();
}

std::optional<TaskError> transportError(QNetworkReply *reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Checked before error() so that code carries the HTTP status. Without a response the
    // attribute is empty and reads as 0, which leaves the failure to the check below.
    if (status >= 400) {
        const QString reason =
            reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        return TaskError{status, reason.isEmpty() ? reply->errorString() : reason, {}};
    }
    if (reply->error() != QNetworkReply::NoError)
        return TaskError{0, reply->errorString(), {}};
    return std::nullopt;
}

std::optional<TaskError> readJson(const QByteArray &body, QJsonObject *out)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        return TaskError{0, QStringLiteral("The reply is not a JSON object"), {}};
    const QJsonObject json = doc.object();
    // An error member makes the reply a failure even under a successful HTTP status; out is then
    // left untouched.
    if (json.contains(QStringLiteral("error"))) {
        const QJsonObject error = json.value(QStringLiteral("error")).toObject();
        TaskError result;
        result.code = error.value(QStringLiteral("code")).toInt();
        result.message = error.value(QStringLiteral("message")).toString();
        for (const QJsonValue &detail : error.value(QStringLiteral("details")).toArray())
            result.details.append(detail.toString());
        if (result.message.isEmpty())
            result.message = QStringLiteral("The server reported an error");
        return result;
    }
    *out = json;
    return std::nullopt;
}

std::optional<TaskError> readJson(QNetworkReply *reply, QJsonObject *out)
{
    if (auto error = transportError(reply))
        return error;
    return readJson(reply->readAll(), out);
}

} // namespace MapRequests
