#pragma once

#include "TaskError.h"

#include <QObject>
#include <QPointer>

class QNetworkReply;

// What a task returns at once: exactly one of completed() or failed() follows, later, on the
// thread that started it; the object deletes itself afterwards. abort() cancels the request and
// neither signal is emitted.
class PendingResult : public QObject
{
    Q_OBJECT
public:
    explicit PendingResult(QObject *parent = nullptr);
    // Deleted before it finished (with its task, say): the request is cancelled.
    ~PendingResult() override;

    bool isFinished() const { return m_finished; }
    TaskError error() const { return m_error; }
    void abort();

    // For tasks: ties the network reply to this result, so that abort() cancels it.
    void setReply(QNetworkReply *reply);
    void fail(const TaskError &error);

signals:
    void completed();
    void failed(const TaskError &error);

protected:
    void finishCompleted();

private:
    QPointer<QNetworkReply> m_reply;
    TaskError m_error;
    bool m_finished = false;
};

// A pending result that carries a value of type T once completed() has been emitted.
template <typename T> class Pending : public PendingResult
{
public:
    using PendingResult::PendingResult;

    const T &result() const { return m_result; }
    void complete(T result)
    {
        m_result = std::move(result);
        finishCompleted();
    }

private:
    T m_result{};
};
