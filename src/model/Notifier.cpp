/*
 * Keeps observers in one list, each under the kind it asked for, and calls the matching ones
 * directly from send; the id given out on subscribing is the handle for removal.
 */
#include "Notifier.h"

#include <algorithm>

int Notifier::subscribe(const QString &kind, Observer observer)
{
    const int id = m_nextId++;
    m_entries.append({id, kind, std::make_shared<Observer>(std::move(observer))});
    return id;
}

void Notifier::unsubscribe(int id)
{
    m_entries.removeIf([id](const Entry &e) { return e.id == id; });
}

void Notifier::send(const ChangeNotice &notice) const
{
    // A copy: observers may subscribe or unsubscribe while they are told.
    const QList<Entry> entries = m_entries;
    // The copy shares each observer through its shared_ptr, so one that unsubscribes itself stays
    // alive during its call.
    for (const Entry &e : entries) {
        if (e.kind == notice.kind)
            (*e.observer)(notice);
    }
}

bool Notifier::hasObservers(const QString &kind) const
{
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [&kind](const Entry &e) { return e.kind == kind; });
}
