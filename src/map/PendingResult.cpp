/*
 * Lets a request end once only: abort, fail and finishCompleted each return if m_finished is set,
 * and otherwise set it before doing anything else.
 */
#include "PendingResult.h"

#include "MapRequests.h"

#include <QNetworkReply>

PendingResult::PendingResult(QObject *parent) : QObject(parent) {}

PendingResult::~PendingResult()
{
    // The reply belongs to the network manager, which would keep it, and the transfer, alive.
    if (m_reply && !m_reply->isFinished())
        MapRequests::cancel(m_reply, this);
}

void PendingResult::abort()
{
    if (m_finished)
        return;
    // Set before the reply is aborted: that emits finished at once, and the handler's fail() must
    // then stay silent.
    m_finished = true;
    if (m_reply)
        m_reply->abort();
    deleteLater();
}

void PendingResult::setReply(QNetworkReply *reply)
{
    m_reply = reply;
}

void PendingResult::fail(const TaskError &error)
{
    if (m_finished)
        return;
    m_finished = true;
    m_error = error;
    emit failed(error);
    deleteLater();
}

void PendingResult::finishCompleted()
{
    if (m_finished)
        return;
    m_finished = true;
    emit completed();
    deleteLater();
}
