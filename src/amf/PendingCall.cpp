/*
 * Each outcome first sets m_finished, so a second outcome, even one arriving from a slot during
 * the emit, is ignored; deleteLater waits for the event loop, keeping the object valid for its
 * slots.
 */
#include "PendingCall.h"

#include "Messages.h"

namespace amf {

PendingCall::PendingCall(const QString &operation, const QList<Value> &arguments, QObject *parent)
    : QObject(parent), m_operation(operation), m_arguments(arguments),
      m_messageId(messages::createMessageId())
{}

void PendingCall::succeed(const Value &body)
{
    if (m_finished)
        return;
    m_finished = true;
    emit resultReceived(body);
    emit finished();
    deleteLater();
}

void PendingCall::fail(const Fault &fault)
{
    if (m_finished)
        return;
    m_finished = true;
    emit faultReceived(fault);
    emit finished();
    deleteLater();
}

} // namespace amf
