#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonDocument>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>

// One request as the county's handlers see it: parameters of the query and of a form body merged.
struct HttpRequest
{
    QByteArray method; // "GET", "POST", "HEAD", …
    QString path;      // decoded, without the query
    QUrlQuery query;   // query and form parameters, decoded, '+' read as a blank
    QByteArray body;
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QString baseUrl;                       // "http://host:port" as the client addressed us

    QString param(const QString &key) const;
    bool hasParam(const QString &key) const;
    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
};

struct HttpReply
{
    int status = 200;
    QByteArray contentType = "text/plain; charset=utf-8";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;

    static HttpReply json(const QJsonDocument &doc);
    static HttpReply json(const QByteArray &utf8);
    static HttpReply html(const QString &page);
    static HttpReply bytes(const QByteArray &data, const QByteArray &type);
    static HttpReply notFound();
    static HttpReply withStatus(int code, const QByteArray &text = {});
};

QByteArray reasonPhrase(int status);
