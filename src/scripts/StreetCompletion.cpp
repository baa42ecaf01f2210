/*
 * Works as a small state machine: textChanged starts a wait, replyArrived ends it and decides
 * whether suggestions open, and pick closes them and sets a flag that holds back the next list.
 */
#include "StreetCompletion.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

bool StreetCompletion::textChanged(const QString &text)
{
    if (text.size() > 3) {
        m_waiting = true;
        return true;
    }
    m_state = State::Normal;
    return false;
}

bool StreetCompletion::replyArrived(const QByteArray &body)
{
    if (!m_waiting)
        return false;
    m_waiting = false;
    m_rows = parseReply(body);
    if (!m_rows.isEmpty() && !m_listSelect) {
        m_state = State::Autocomplete;
    } else {
        m_state = State::Normal;
        // The flag is cleared by any reply that is used without opening the list, even an empty
        // one, so one pick suppresses one reply at most.
        m_listSelect = false;
    }
    return true;
}

QString StreetCompletion::pick(int row)
{
    // value() gives an empty string for a row out of range, where indexing would be invalid.
    const QString street = m_rows.value(row);
    m_listSelect = true;
    m_state = State::Normal;
    return street;
}

QStringList StreetCompletion::parseReply(const QByteArray &body)
{
    QStringList names;
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isArray())
        return names;
    const QJsonArray array = doc.array();
    for (const QJsonValue &item : array) {
        if (item.isObject())
            names.append(item.toObject().value(QLatin1String("FULL_STREET_NAME")).toString());
    }
    return names;
}
