/*
 * Keeps one QTimer per id, created on the first Start, and reports every timeout to a single
 * handler along with the id.
 */
#include "platform/TimerSet.h"

TimerSet::TimerSet(std::function<void(int)> handler)
    : onTick(std::move(handler))
{
}

void TimerSet::Start(int id, int periodMs)
{
    auto& timer = timers[id];
    if (!timer) {
        timer = std::make_unique<QTimer>();
        // The timer is connected only when it is created, so restarting it never adds a second
        // call per tick.
        QObject::connect(timer.get(), &QTimer::timeout, [this, id] { onTick(id); });
    }
    timer->start(periodMs);
}

void TimerSet::Kill(int id)
{
    auto it = timers.find(id);
    // Kill stops the timer but keeps it, so Interval still reports its period. An unknown id is
    // ignored.
    if (it != timers.end())
        it->second->stop();
}

bool TimerSet::IsActive(int id) const
{
    auto it = timers.find(id);
    return it != timers.end() && it->second->isActive();
}

int TimerSet::Interval(int id) const
{
    auto it = timers.find(id);
    return it == timers.end() ? 0 : it->second->interval();
}
