#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The rules of the search form's street-name completion, apart from the
// network: when to ask the street list, which reply to use, and whether the
// form shows its suggestion list ("autocomplete") or its other rows ("normal").
class StreetCompletion
{
public:
    enum class State
    {
        Normal,
        Autocomplete
    };

    // A change the user made to the street text. Returns true when a street-list
    // request for requestText(text) is to be sent; then the form waits.
    bool textChanged(const QString &text);
    static QString requestText(const QString &text) { return text.toUpper(); }

    // A reply to any request in flight. Only the first one while waiting is
    // used; returns false for a reply that is dropped.
    bool replyArrived(const QByteArray &body);

    // The user picked suggestion row; returns the street name it sets.
    QString pick(int row);
    // The street field gained the focus: an open suggestion list closes.
    void focusGained() { m_state = State::Normal; }

    State state() const { return m_state; }
    bool waiting() const { return m_waiting; }
    bool listSelect() const { return m_listSelect; }
    const QStringList &rows() const { return m_rows; }

    // The street names of a street-list reply; anything but a JSON array is none.
    static QStringList parseReply(const QByteArray &body);

private:
    State m_state = State::Normal;
    bool m_waiting = false;
    bool m_listSelect = false;
    QStringList m_rows;
};
