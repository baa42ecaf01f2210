#pragma once

#include <QObject>
#include <QUrl>

// Watches whether an address answers; reports the first result and every change.
class ReachabilityProbe : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void status(bool reachable);
};

class ProbeFactory : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // A running probe of url, owned by parent; deleting it stops it.
    virtual ReachabilityProbe *start(const QUrl &url, QObject *parent) = 0;
};
