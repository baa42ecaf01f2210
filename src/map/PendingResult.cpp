#include "PendingResult.h"

#include <QNetworkReply>

PendingResult::PendingResult(QObject *parent) : QObject(parent) {}

void PendingResult::abort()
{
    if (m_finished)
        return;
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
