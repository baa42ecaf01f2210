/*
 * Builds a one-shot delay on createTimer, with context as the timer's parent.
 */
#include "Scheduler.h"

void Scheduler::singleShot(int ms, QObject *context, std::function<void()> fn)
{
    Timer *timer = createTimer(context);
    timer->setSingleShot(true);
    connect(timer, &Timer::timeout, timer, [timer, fn = std::move(fn)] {
        // Deferred deletion, because the timer is still emitting timeout here.
        timer->deleteLater();
        fn();
    });
    timer->start(ms);
}
