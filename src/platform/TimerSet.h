#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>

// Timers keyed by number, as a window's timers are: starting a running timer
// restarts it with the new period; every tick calls the handler with the id.
class TimerSet {
public:
    explicit TimerSet(std::function<void(int id)> onTick);

    void Start(int id, int periodMs);
    void Kill(int id);
    bool IsActive(int id) const;
    int Interval(int id) const;

private:
    std::function<void(int)> onTick;
    std::map<int, std::unique_ptr<QTimer>> timers;
};
