#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

struct ChangeNotice
{
    QString kind;  // "propertyChange" for field changes
    QString field; // the field's name
    QVariant oldValue;
    QVariant newValue;
};

// Observers by kind of notice, told at once, on the caller's thread, in subscription order.
class Notifier
{
public:
    using Observer = std::function<void(const ChangeNotice &)>;

    int subscribe(const QString &kind, Observer observer);
    void unsubscribe(int id);
    void send(const ChangeNotice &notice) const;
    bool hasObservers(const QString &kind) const;

private:
    struct Entry
    {
        int id;
        QString kind;
        std::shared_ptr<Observer> observer;
    };
    QList<Entry> m_entries;
    int m_nextId = 1;
};
