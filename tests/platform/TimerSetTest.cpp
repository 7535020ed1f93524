/*
 * Checks that TimerSet restarts an already running id with the new period, calls back with that
 * id, and reports killed or never-started ids inactive.
 */
#include "support/Eventually.h"
#include "platform/TimerSet.h"

#include <QTest>
#include <gtest/gtest.h>

TEST(TimerSet, StartingARunningTimerRestartsItWithTheNewPeriod)
{
    std::vector<int> ticks;
    TimerSet timers([&](int id) { ticks.push_back(id); });
    timers.Start(100, 10000);
    timers.Start(100, 20);
    EXPECT_EQ(timers.Interval(100), 20);
    ASSERT_EVENTUALLY(!ticks.empty(), 2000);
    EXPECT_EQ(ticks.front(), 100);
    timers.Kill(100);
    EXPECT_FALSE(timers.IsActive(100));
    EXPECT_FALSE(timers.IsActive(200));
}
