#pragma once

#include <QObject>
#include <functional>

// A repeating or single-shot timer behind an interface, so that tests drive time themselves.
class Timer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void start(int intervalMs) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual int interval() const = 0;
    virtual void setSingleShot(bool singleShot) = 0;

signals:
    void timeout();
};

// Timers and "at the next screen update".
class Scheduler : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual Timer *createTimer(QObject *parent) = 0;
    // Runs fn once at the next frame, unless context is gone by then.
    virtual void nextFrame(QObject *context, std::function<void()> fn) = 0;
    // Runs fn once after ms, unless context is gone by then.
    void singleShot(int ms, QObject *context, std::function<void()> fn);
};
