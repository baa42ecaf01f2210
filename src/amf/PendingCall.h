#pragma once

#include "Fault.h"
#include "Value.h"

#include <QObject>

namespace amf {

// One call in flight on a RemotingChannel. It ends with exactly one of resultReceived or
// faultReceived, then finished, and deletes itself afterwards (hold it in a QPointer).
class PendingCall : public QObject
{
    Q_OBJECT

public:
    QString operation() const { return m_operation; }
    QString messageId() const { return m_messageId; }
    bool isFinished() const { return m_finished; }

signals:
    void resultReceived(const amf::Value &body);
    void faultReceived(const amf::Fault &fault);
    void finished();

private:
    friend class RemotingChannel;
    PendingCall(const QString &operation, const QList<Value> &arguments, QObject *parent);
    void succeed(const Value &body);
    void fail(const Fault &fault);

    QString m_operation;
    QList<Value> m_arguments;
    QString m_messageId;
    bool m_finished = false;
};

} // namespace amf
