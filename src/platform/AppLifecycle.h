#pragma once

#include <QObject>

// Whether the app is the one in front (activated) or sent to the background.
class AppLifecycle : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool isActive() const = 0;

signals:
    void activeChanged(bool active);
};
