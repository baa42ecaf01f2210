/*
 * Builds AMF remoting messages as Value trees of Objects with named members, and reads received
 * ones back by member name. Each builder creates an Object, fills its members and returns it
 * wrapped in a Value; no bytes are written here. Full messages hold ids as text, while the small
 * acknowledgement holds them as 16-byte arrays, and uuidBytes and uuidText convert between the two
 * so that the id readers return text for both. A session starts with ping, whose reply supplies
 * the DSId that remotingMessage then puts in its headers.
 */
#include "Messages.h"

#include <QUuid>

namespace amf::messages {

namespace {

// An object without a class name, used for headers and the ping's body. An empty list gives an
// object with no members, which is not the same as a null value.
std::shared_ptr<Object> anonymous(const QList<Member> &members)
{
    auto o = std::make_shared<Object>();
    o->members = members;
    return o;
}

// Only a null QString, such as a field never set, becomes null; an empty but non-null one stays a
// string.
Value textOrNull(const QString &s)
{
    return s.isNull() ? Value::null() : Value(s);
}

// Tries the text member first, then the byte form under the same name plus "Bytes": "messageId"
// falls back to "messageIdBytes". uuidText turns anything but 16 bytes into an empty string.
QString idMember(const Value &message, const char *name)
{
    const Value text = message[QString::fromLatin1(name)];
    if (text.isString())
        return text.toString();
    return uuidText(message[QString::fromLatin1(name) + QLatin1String("Bytes")].toByteArray());
}

} // namespace

QString createMessageId()
{
    // QUuid prints lower-case hex, hence toUpper.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QString uuidText(const QByteArray &bytes)
{
    // Without this check QUuid would make a null id of the wrong length and print it as zeros, so
    // an absent id would look like a real one.
    if (bytes.size() != 16)
        return {};
    return QUuid::fromRfc4122(bytes).toString(QUuid::WithoutBraces).toUpper();
}

QByteArray uuidBytes(const QString &text)
{
    // Text that does not parse gives a null QUuid, reported as an empty array so that callers can
    // test isEmpty.
    const QUuid id = QUuid::fromString(text);
    return id.isNull() ? QByteArray() : id.toRfc4122();
}

Value ping(const QString &messageId)
{
    auto m = std::make_shared<Object>(QString::fromLatin1(CommandMessageClass));
    // DSId is "nil" because the session has no id until the reply assigns one.
    m->members = {
        {QStringLiteral("operation"), ClientPingOperation},
        {QStringLiteral("correlationId"), QString()},
        {QStringLiteral("body"), Value(anonymous({}))},
        {QStringLiteral("clientId"), Value::null()},
        {QStringLiteral("destination"), QString()},
        {QStringLiteral("headers"),
         Value(anonymous({{QStringLiteral("DSMessagingVersion"), 1.0},
                          {QStringLiteral("DSId"), QStringLiteral("nil")}}))},
        {QStringLiteral("messageId"), messageId},
        {QStringLiteral("timestamp"), 0.0},
        {QStringLiteral("timeToLive"), 0.0},
    };
    return Value(m);
}

// The arguments become one Array in the body, in call order; a call without arguments still sends
// an empty Array.
Value remotingMessage(const QString &destination, const QString &operation,
                      const QList<Value> &arguments, const QString &dsId, const QString &messageId)
{
    auto m = std::make_shared<Object>(QString::fromLatin1(RemotingMessageClass));
    m->members = {
        {QStringLiteral("operation"), operation},
        {QStringLiteral("source"), Value::null()},
        {QStringLiteral("destination"), destination},
        {QStringLiteral("body"), Value(std::make_shared<Array>(arguments))},
        {QStringLiteral("headers"), Value(anonymous({{QStringLiteral("DSId"), dsId}}))},
        {QStringLiteral("messageId"), messageId},
        {QStringLiteral("clientId"), Value::null()},
        {QStringLiteral("timestamp"), 0.0},
        {QStringLiteral("timeToLive"), 0.0},
    };
    return Value(m);
}

Value acknowledge(const Acknowledgement &ack, bool small)
{
    // The small form leaves out empty headers and ids that have no byte form, whereas the full
    // form below keeps every member and fills gaps with null.
    if (small) {
        auto m = std::make_shared<Object>(QString::fromLatin1(SmallAcknowledgeClass));
        m->externalizable = true;
        m->members.append({QStringLiteral("body"), ack.body});
        if (!ack.headers.isEmpty())
            m->members.append({QStringLiteral("headers"), Value(anonymous(ack.headers))});
        m->members.append({QStringLiteral("timestamp"), ack.timestamp});
        const QByteArray client = uuidBytes(ack.clientId);
        if (!client.isEmpty())
            m->members.append({QStringLiteral("clientIdBytes"), Value::byteArray(client)});
        const QByteArray id = uuidBytes(ack.messageId);
        if (!id.isEmpty())
            m->members.append({QStringLiteral("messageIdBytes"), Value::byteArray(id)});
        // A correlation id that is not a UUID is kept as text so the caller can still match the
        // reply: "abc" has no byte form and goes out as correlationId, which idMember reads first.
        const QByteArray correlation = uuidBytes(ack.correlationId);
        if (!correlation.isEmpty())
            m->members.append(
                {QStringLiteral("correlationIdBytes"), Value::byteArray(correlation)});
        else if (!ack.correlationId.isEmpty())
            m->members.append({QStringLiteral("correlationId"), ack.correlationId});
        return Value(m);
    }
    auto m = std::make_shared<Object>(QString::fromLatin1(AcknowledgeMessageClass));
    m->members = {
        {QStringLiteral("body"), ack.body},
        {QStringLiteral("clientId"), textOrNull(ack.clientId)},
        {QStringLiteral("correlationId"), textOrNull(ack.correlationId)},
        {QStringLiteral("destination"), Value::null()},
        {QStringLiteral("headers"), Value(anonymous(ack.headers))},
        {QStringLiteral("messageId"), textOrNull(ack.messageId)},
        {QStringLiteral("timestamp"), ack.timestamp},
        {QStringLiteral("timeToLive"), 0.0},
    };
    return Value(m);
}

// Errors have only the full form, with ids as text. An empty faultDetail becomes null, but an
// empty, non-null faultCode or faultString stays a string.
Value errorMessage(const Error &error)
{
    auto m = std::make_shared<Object>(QString::fromLatin1(ErrorMessageClass));
    m->members = {
        {QStringLiteral("body"), Value::null()},
        {QStringLiteral("clientId"), textOrNull(error.clientId)},
        {QStringLiteral("correlationId"), textOrNull(error.correlationId)},
        {QStringLiteral("destination"), Value::null()},
        {QStringLiteral("headers"), Value(anonymous({}))},
        {QStringLiteral("messageId"), textOrNull(error.messageId)},
        {QStringLiteral("timestamp"), error.timestamp},
        {QStringLiteral("timeToLive"), 0.0},
        {QStringLiteral("faultCode"), textOrNull(error.faultCode)},
        {QStringLiteral("faultString"), textOrNull(error.faultString)},
        {QStringLiteral("faultDetail"),
         error.faultDetail.isEmpty() ? Value::null() : Value(error.faultDetail)},
        {QStringLiteral("rootCause"), error.rootCause},
        {QStringLiteral("extendedData"), Value::null()},
    };
    return Value(m);
}

Value arrayCollection(const QList<Value> &items)
{
    auto c = std::make_shared<Object>(QString::fromLatin1(ArrayCollectionClass));
    c->externalizable = true;
    c->members.append({QStringLiteral("source"), Value(std::make_shared<Array>(items))});
    return Value(c);
}

Value objectProxy(const Value &object)
{
    auto p = std::make_shared<Object>(QString::fromLatin1(ObjectProxyClass));
    p->externalizable = true;
    p->members.append({QStringLiteral("object"), object});
    return Value(p);
}

bool isErrorMessage(const Value &message)
{
    const Object *o = message.object();
    return o && o->className == QLatin1String(ErrorMessageClass);
}

// Class names are compared exactly, so an ErrorMessage gives false here and needs isErrorMessage.
bool isAcknowledgement(const Value &message)
{
    const Object *o = message.object();
    return o && (o->className == QLatin1String(AcknowledgeMessageClass) ||
                 o->className == QLatin1String(SmallAcknowledgeClass));
}

Value body(const Value &message)
{
    return message["body"];
}

// Looks up the name inside the nested headers object: header(reply, "DSId") reads the id from a
// ping's reply.
Value header(const Value &message, const QString &name)
{
    return message["headers"][name];
}

QString correlationId(const Value &message)
{
    return idMember(message, "correlationId");
}

QString messageId(const Value &message)
{
    return idMember(message, "messageId");
}

QString clientId(const Value &message)
{
    return idMember(message, "clientId");
}

} // namespace amf::messages
