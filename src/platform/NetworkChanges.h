#pragma once

#include <QObject>

// The system's notice that the network has changed.
class NetworkChanges : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void changed();
};
