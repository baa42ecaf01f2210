#pragma once

#include "CountyDatabase.h"
#include "Http.h"

#include <QHash>
#include <QString>

// The property service as the message broker serves it at /blazeds/messagebroker/amf: pings
// with a DSId tied to the HTTP session (JSESSIONID), the six operations of the destination
// "PropertyService", typed records under "com.brisvel.property." aliases in ArrayCollections,
// small acknowledgements after a versioned ping, error messages for faults.
class Remoting
{
public:
    static constexpr const char *Path = "/blazeds/messagebroker/amf";
    static constexpr const char *Destination = "PropertyService";
    static constexpr const char *AliasPrefix = "com.brisvel.property.";

    explicit Remoting(CountyDatabase &db) : m_db(db) {}

    HttpReply handle(const HttpRequest &req);

private:
    struct Session
    {
        QString dsId;
        bool smallMessages = false;
    };
    struct Outcome
    {
        bool ok = true;
        QString faultCode, faultString, rootCauseClass, rootCauseMessage;
        QString recordClass;
        QList<QVariantMap> records;
    };
    Outcome call(const QString &operation, const QStringList &arguments);

    CountyDatabase &m_db;
    QHash<QString, Session> m_sessions; // by JSESSIONID
    QHash<QString, QString> m_sessionOfDsId;
    quint64 m_nextSession = 1;
};
