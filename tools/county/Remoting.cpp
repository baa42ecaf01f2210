/*
 * Answers AMF requests: handle decodes a packet, ties it to an HTTP session and turns each message
 * body in it into one reply body, a result or a fault, then encodes them as one packet. A remoting
 * message goes on to call, which finds the operation in a table and runs it on the county
 * database; the rows come back plain and are wrapped into typed records by handle. Two tables
 * outlive a request, the sessions by cookie and the session of each client id, and the second
 * refers to keys of the first. A ping gives a session its client id and decides whether its later
 * replies are small.
 */
#include "Remoting.h"

#include "Decoder.h"
#include "Encoder.h"
#include "Messages.h"

#include <QDateTime>
#include <QUuid>

namespace {

// When this many are held, handle drops every session at once instead of the oldest, and clients
// then start over with a new cookie.
constexpr int MaxSessions = 10000;

// The name and its equals sign are 11 characters, so mid(11) leaves the value: "a=1;
// JSESSIONID=0F" gives "0F". Without the cookie the result is empty and matches no session.
QString sessionCookie(const HttpRequest &req)
{
    for (const QByteArray &part : req.header("cookie").split(';')) {
        const QByteArray kv = part.trimmed();
        if (kv.startsWith("JSESSIONID="))
            return QString::fromLatin1(kv.mid(11));
    }
    return {};
}

amf::Value record(const QString &className, const QVariantMap &fields)
{
    auto o = std::make_shared<amf::Object>(className);
    // QVariantMap iterates in key order, so the members are written in that order and not in the
    // order of the columns.
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        o->members.append({it.key(), amf::Value::fromVariant(it.value())});
    return amf::Value(o);
}

amf::Value rootCause(const QString &cls, const QString &message)
{
    auto o = std::make_shared<amf::Object>(cls);
    o->members = {
        {"message", message}, {"localizedMessage", message}, {"cause", amf::Value::null()}};
    return amf::Value(o);
}

double now()
{
    return double(QDateTime::currentMSecsSinceEpoch());
}

} // namespace

Remoting::Outcome Remoting::call(const QString &operation, const QStringList &args)
{
    Outcome out;
    struct Op
    {
        const char *name;
        int arguments;
        const char *recordClass;
        // The lookup by its one key; none for the search, which takes a clause.
        QList<QVariantMap> (CountyDatabase::*lookup)(const QString &);
    };
    // The argument count guards the indexing further down: a lookup reads args[0], and the search,
    // the entry without a lookup, reads args[0] and args[1]. A new operation needs a count that
    // covers what it reads.
    static const Op ops[] = {
        {"SearchRealEstateAccounts", 3, "ReaAccount", nullptr},
        {"GetRealEstateDetails", 1, "ReaDetails", &CountyDatabase::details},
        {"GetDeeds", 1, "Deed", &CountyDatabase::deeds},
        {"GetPhotos", 1, "Photo", &CountyDatabase::photos},
        {"GetBrisvelAddresses", 1, "BrisvelAddress", &CountyDatabase::cityAddresses},
        {"GetTarvAddresses", 1, "TarvAddress", &CountyDatabase::countyAddresses}};
    const Op *op = nullptr;
    for (const Op &o : ops)
        if (operation == QLatin1String(o.name))
            op = &o;
    if (!op) {
        out.ok = false;
        out.faultCode = QStringLiteral("Server.ResourceUnavailable");
        out.faultString = QStringLiteral("Method '%1' not found.").arg(operation);
        return out;
    }
    if (args.size() != op->arguments) {
        out.ok = false;
        out.faultCode = QStringLiteral("Server.ResourceUnavailable");
        out.faultString =
            QStringLiteral(
                "Cannot invoke method '%1'. %2 arguments were sent but %3 were expected.")
                .arg(operation)
                .arg(args.size())
                .arg(op->arguments);
        return out;
    }
    out.recordClass = QString::fromLatin1(AliasPrefix) + QLatin1String(op->recordClass);
    if (op->lookup) {
        out.records = (m_db.*op->lookup)(args[0]);
        return out;
    }
    const CountyDatabase::Result r = m_db.searchAccounts(args[0], args[1]);
    if (!r.ok) {
        // The database's error goes out twice: in the fault string behind the exception's class
        // name, and bare in the root cause that handle builds.
        out.ok = false;
        out.faultCode = QStringLiteral("Server.Processing");
        out.faultString = QStringLiteral("java.sql.SQLException : ") + r.error;
        out.rootCauseClass = QStringLiteral("java.sql.SQLException");
        out.rootCauseMessage = r.error;
        return out;
    }
    out.records = r.rows;
    return out;
}

HttpReply Remoting::handle(const HttpRequest &req)
{
    if (req.method != "POST")
        return HttpReply::withStatus(405, "AMF requests are POSTed");
    amf::Decoder::Options options;
    options.createRecords = false;
    const auto packet = amf::Decoder::decodePacket(req.body, options);
    // Refused before the session is looked up, so an unreadable request creates none.
    if (req.body.isEmpty() || !packet.ok() || packet.value.bodies.isEmpty())
        return HttpReply::withStatus(400, "Not an AMF request");

    // The HTTP session: a new one when the client brings no cookie we know.
    QString sessionId = sessionCookie(req);
    bool newSession = false;
    if (!m_sessions.contains(sessionId)) {
        if (m_sessions.size() >= MaxSessions) {
            // Both tables go together. A DSId left behind would still name a dropped session, and
            // its client, now under a new cookie, would be refused as a duplicate.
            m_sessions.clear();
            m_sessionOfDsId.clear();
        }
        // Eight hex digits of the counter and 16 random ones: the first session gets 00000001 and
        // then the random part. The counter alone keeps the ids distinct within a run.
        sessionId = QStringLiteral("%1%2")
                        .arg(m_nextSession++, 8, 16, QChar('0'))
                        .arg(QUuid::createUuid().toString(QUuid::Id128).left(16))
                        .toUpper();
        m_sessions.insert(sessionId, Session{});
        newSession = true;
    }
    // This reference stays good as long as nothing is inserted into m_sessions; the loop below
    // adds just to m_sessionOfDsId.
    Session &session = m_sessions[sessionId];

    amf::Packet reply;
    for (const amf::Body &body : packet.value.bodies) {
        const amf::Value message = body.value.isArray() ? body.value.at(0) : body.value;
        const amf::Object *object = message.object();
        const QString className = object ? object->className : QString();
        const QString correlation = amf::messages::messageId(message);
        auto fault = [&](const QString &code, const QString &text,
                         const amf::Value &cause = amf::Value::null()) {
            amf::messages::Error e;
            e.faultCode = code;
            e.faultString = text;
            e.rootCause = cause;
            e.correlationId = correlation;
            e.clientId = session.dsId;
            e.timestamp = now();
            // A response URI of /1 gets /1/onStatus for a fault and /1/onResult for a result,
            // which tells the client which call is being answered.
            reply.bodies.append(
                {body.responseUri + "/onStatus", QString(), amf::messages::errorMessage(e)});
        };
        auto acknowledge = [&](const amf::Value &result, const QList<amf::Member> &headers = {}) {
            amf::messages::Acknowledgement ack;
            ack.body = result;
            ack.correlationId = correlation;
            ack.clientId = session.dsId;
            ack.timestamp = now();
            ack.headers = headers;
            reply.bodies.append({body.responseUri + "/onResult", QString(),
                                 amf::messages::acknowledge(ack, session.smallMessages)});
        };

        if (className == QLatin1String(amf::messages::CommandMessageClass) &&
            message["operation"].toInt() == amf::messages::ClientPingOperation) {
            if (session.dsId.isEmpty()) {
                session.dsId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
                m_sessionOfDsId.insert(session.dsId, sessionId);
            }
            const amf::Value headers = message["headers"];
            // Set before the acknowledgement, so the reply to this ping already follows it. A
            // later ping with a lower version turns small messages off again.
            session.smallMessages = headers["DSMessagingVersion"].toDouble() >= 1;
            acknowledge(amf::Value::null(), {{QStringLiteral("DSMessagingVersion"), 1.0},
                                             {QStringLiteral("DSId"), session.dsId}});
            continue;
        }
        if (className != QLatin1String(amf::messages::RemotingMessageClass)) {
            fault(QStringLiteral("Server.Processing"),
                  QStringLiteral("Cannot process a message of class '%1'.").arg(className));
            continue;
        }
        // A client id belongs to the session that was given it.
        const QString dsId = message["headers"]["DSId"].toString();
        if (!dsId.isEmpty() && dsId != QLatin1String("nil")) {
            const QString owner = m_sessionOfDsId.value(dsId);
            if (!owner.isEmpty() && owner != sessionId) {
                fault(QStringLiteral("Server.Processing.DuplicateSessionDetected"),
                      QStringLiteral(
                          "Detected duplicate HTTP-based FlexSessions, generally due to the "
                          "remote host disabling session cookies. Session cookies must be "
                          "enabled to manage the client connection correctly."));
                continue;
            }
            // An id that no session owns is taken over when this session has none yet, so a client
            // can go on with its old id after the sessions were dropped. If the session has its
            // own, the unknown id is ignored.
            if (owner.isEmpty() && session.dsId.isEmpty()) {
                session.dsId = dsId;
                m_sessionOfDsId.insert(dsId, sessionId);
            }
        }
        const QString destination = message["destination"].toString();
        if (destination != QLatin1String(Destination)) {
            fault(QStringLiteral("Server.Processing"),
                  QStringLiteral("No destination with id '%1' is registered with any service.")
                      .arg(destination));
            continue;
        }
        QStringList arguments;
        bool textArguments = true;
        for (const amf::Value &v : message["body"].list()) {
            // A null is let through as an argument; one value of another type refuses the whole
            // call.
            textArguments = textArguments && (v.isString() || v.isNullish());
            arguments << v.toString();
        }
        if (!textArguments) {
            fault(QStringLiteral("Server.ResourceUnavailable"),
                  QStringLiteral("Every argument of the property service is a text."));
            continue;
        }
        const Outcome outcome = call(message["operation"].toString(), arguments);
        if (!outcome.ok) {
            fault(outcome.faultCode, outcome.faultString,
                  outcome.rootCauseClass.isEmpty()
                      ? amf::Value::null()
                      : rootCause(outcome.rootCauseClass, outcome.rootCauseMessage));
            continue;
        }
        QList<amf::Value> items;
        for (const QVariantMap &r : outcome.records)
            items << record(outcome.recordClass, r);
        // No rows is still a result: the client gets an empty collection, not a fault.
        acknowledge(amf::messages::arrayCollection(items));
    }

    HttpReply r = HttpReply::bytes(amf::Encoder::encodePacket(reply), "application/x-amf");
    r.headers << qMakePair(QByteArray("Cache-Control"), QByteArray("no-cache, no-store"))
              << qMakePair(QByteArray("Pragma"), QByteArray("no-cache"))
              << qMakePair(QByteArray("Expires"), QByteArray("Thu, 01 Jan 1970 00:00:00 GMT"));
    if (newSession)
        r.headers << qMakePair(QByteArray("Set-Cookie"),
                               "JSESSIONID=" + sessionId.toLatin1() + "; Path=/; HttpOnly");
    return r;
}
