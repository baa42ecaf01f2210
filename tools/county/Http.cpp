/*
 * Reads request parameters and builds replies with the matching content type, leaving status and
 * extra headers at their defaults unless a status is asked for.
 */
#include "Http.h"

// A repeated key gives its first value. A missing key gives an empty string, just like a key
// without a value; hasParam() tells the two apart.
QString HttpRequest::param(const QString &key) const
{
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

bool HttpRequest::hasParam(const QString &key) const
{
    return query.hasQueryItem(key);
}

HttpReply HttpReply::json(const QJsonDocument &doc)
{
    return json(doc.toJson(QJsonDocument::Compact));
}

// Expects text that is already JSON in UTF-8; it is sent unchecked.
HttpReply HttpReply::json(const QByteArray &utf8)
{
    HttpReply r;
    r.contentType = "application/json; charset=utf-8";
    r.body = utf8;
    return r;
}

HttpReply HttpReply::html(const QString &page)
{
    HttpReply r;
    r.contentType = "text/html; charset=utf-8";
    r.body = page.toUtf8();
    return r;
}

HttpReply HttpReply::bytes(const QByteArray &data, const QByteArray &type)
{
    HttpReply r;
    r.contentType = type;
    r.body = data;
    return r;
}

HttpReply HttpReply::notFound()
{
    return withStatus(404);
}

HttpReply HttpReply::withStatus(int code, const QByteArray &text)
{
    HttpReply r;
    r.status = code;
    // An empty text is replaced by the standard phrase, so withStatus(503) carries "Service
    // Unavailable" as its body.
    r.body = text.isEmpty() ? reasonPhrase(code) : text;
    return r;
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    // Keeps the status line complete for codes not listed, such as 418.
    default:
        return "Status";
    }
}
