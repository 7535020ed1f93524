#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

// Waiting for something that happens later, with gtest's assertions (Qt's
// QTRY_ macros report to QTest's own log and would pass a gtest case).
namespace testsupport {

// Processes events until `condition` holds or `ms` have passed.
inline bool WaitFor(const std::function<bool()>& condition, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QTest::qSleep(1);
    }
    return true;
}

} // namespace testsupport

#define ASSERT_EVENTUALLY(condition, ms)                                                                           \
    ASSERT_TRUE(::testsupport::WaitFor([&] { return bool(condition); }, ms))                                      \
        << "still false after " << (ms) << " ms: " #condition

#define ASSERT_EVENTUALLY_EQ(actual, expected, ms)                                                                 \
    do {                                                                                                           \
        ::testsupport::WaitFor([&] { return (actual) == (expected); }, ms);                                       \
        ASSERT_EQ(actual, expected) << "after waiting " << (ms) << " ms";                                          \
    } while (0)
