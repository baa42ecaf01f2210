#pragma once

#include "Value.h"

#include <QList>
#include <QString>

// The message classes of AMF remoting: building them (requests here, replies in the local
// county services) and reading them in full or small form alike.
namespace amf::messages {

inline constexpr char RemotingMessageClass[] = "flex.messaging.messages.RemotingMessage";
inline constexpr char CommandMessageClass[] = "flex.messaging.messages.CommandMessage";
inline constexpr char AcknowledgeMessageClass[] = "flex.messaging.messages.AcknowledgeMessage";
inline constexpr char ErrorMessageClass[] = "flex.messaging.messages.ErrorMessage";
inline constexpr char ArrayCollectionClass[] = "flex.messaging.io.ArrayCollection";
inline constexpr char ObjectProxyClass[] = "flex.messaging.io.ObjectProxy";
inline constexpr char SmallAcknowledgeClass[] = "DSK";

inline constexpr int ClientPingOperation = 5;

// 36 characters of upper-case hex with dashes, as the broker takes message ids.
QString createMessageId();
// The text form of a 16-byte id (the small forms' *IdBytes); empty unless 16 bytes.
QString uuidText(const QByteArray &bytes);
// The 16 bytes of an id in text form; empty when it is not one.
QByteArray uuidBytes(const QString &text);

// The first message of a session: a full CommandMessage asking for small messages.
Value ping(const QString &messageId = createMessageId());
// One call of `operation` on `destination`; `dsId` is the id the ping's reply assigned.
Value remotingMessage(const QString &destination, const QString &operation,
                      const QList<Value> &arguments, const QString &dsId,
                      const QString &messageId = createMessageId());

struct Acknowledgement
{
    Value body = Value::null();
    QString correlationId; // the request's messageId
    QString clientId;
    QString messageId = createMessageId();
    double timestamp = 0;
    QList<Member> headers; // e.g. DSId on a ping's reply
};
// As the broker answers: the small form DSK (ids as bytes), or the full AcknowledgeMessage.
Value acknowledge(const Acknowledgement &ack, bool small = true);

struct Error
{
    QString faultCode;
    QString faultString;
    QString faultDetail; // empty: null on the wire
    Value rootCause = Value::null();
    QString correlationId;
    QString clientId;
    QString messageId = createMessageId();
    double timestamp = 0;
};
Value errorMessage(const Error &error);

Value arrayCollection(const QList<Value> &items);
Value objectProxy(const Value &object);

// Reading a received message, whichever form it came in.
bool isErrorMessage(const Value &message);
bool isAcknowledgement(const Value &message);
Value body(const Value &message);
Value header(const Value &message, const QString &name);
QString correlationId(const Value &message);
QString messageId(const Value &message);
QString clientId(const Value &message);

} // namespace amf::messages
