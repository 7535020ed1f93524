/*
 * Runs the stream's recovery state machine on times the caller passes in. Open starts Opening;
 * FrameShown moves Opening or Reloading to Playing. Ended and Tick hand failures to Fail, which
 * enters Waiting with one more attempt. Tick in Waiting returns Reload once that attempt's
 * back-off step has passed. Deadline repeats Tick's tests, so the owner knows when to call Tick
 * next.
 */
#include "player/StallWatchdog.h"

#include <algorithm>

StallWatchdog::StallWatchdog(Timing t)
    : timing(std::move(t))
{
    // Waiting indexes the list at size() - 1 or below, so it must keep at least one step.
    if (timing.backoffMs.empty())
        timing.backoffMs.push_back(1000);
}

void StallWatchdog::Open(qint64 now, bool isLive)
{
    phase = Phase::Opening;
    live = isLive;
    atEnd_ = sawData = answered = false;
    phaseStart = lastData = now;
    attempt = 0;
    reason.clear();
}

void StallWatchdog::Stop()
{
    phase = Phase::Idle;
    attempt = 0;
}

StallWatchdog::Action StallWatchdog::DataArrived(qint64 now)
{
    // Only moves the stall clock; the phase changes on the next Tick or frame.
    sawData = true;
    lastData = now;
    return Action::None;
}

StallWatchdog::Action StallWatchdog::FrameShown(qint64 now)
{
    switch (phase) {
    case Phase::Opening:
        phase = Phase::Playing;
        lastData = now;
        return Action::None;
    case Phase::Reloading:
        phase = Phase::Playing;
        attempt = 0;
        lastData = now;
        return Action::Recovered;
    default:
        return Action::None;
    }
}

StallWatchdog::Action StallWatchdog::Ended(qint64 now, bool wholeStreamRead)
{
    switch (phase) {
    case Phase::Opening:
        // A stream that never played fails as it always did.
        phase = Phase::Idle;
        return Action::EndAsToday;
    case Phase::Playing:
    case Phase::Reloading:
        if (!live && wholeStreamRead) {
            phase = Phase::Idle;
            attempt = 0;
            return Action::EndAsToday;
        }
        return Fail(now);
    default:
        return Action::None;
    }
}

StallWatchdog::Action StallWatchdog::Tick(qint64 now)
{
    switch (phase) {
    case Phase::Opening:
        if (now - phaseStart < timing.openBoundMs)
            return Action::None;
        phase = Phase::Idle;
        // Data seen outranks an answer: "timed out" when both happened.
        reason = sawData ? QStringLiteral("timed out")
            : answered   ? QStringLiteral("not a media stream")
                         : QStringLiteral("no data");
        return Action::Unavailable;
    case Phase::Playing:
        if (!live || atEnd_ || now - lastData < timing.stallMs)
            return Action::None;
        return Fail(now);
    case Phase::Waiting:
        // Fail raises attempt before entering Waiting, so attempt is at least 1 here. With six
        // steps, attempt 8 reads index min(7, 5) = 5, i.e. 30000 ms: the last step repeats.
        if (now - phaseStart < timing.backoffMs[std::min<size_t>(attempt - 1, timing.backoffMs.size() - 1)])
            return Action::None;
        phase = Phase::Reloading;
        phaseStart = lastData = now;
        atEnd_ = false;
        return Action::Reload;
    case Phase::Reloading:
        if (now - phaseStart < timing.openBoundMs && (atEnd_ || now - lastData < timing.stallMs))
            return Action::None;
        return Fail(now);
    case Phase::Idle:
        break;
    }
    return Action::None;
}

StallWatchdog::Action StallWatchdog::Fail(qint64 now)
{
    // Only finite streams run out: with six steps, the seventh failure finds attempt 6 and ends as
    // unavailable. Live streams retry until stopped.
    if (!live && attempt >= int(timing.backoffMs.size())) {
        phase = Phase::Idle;
        attempt = 0;
        reason = QStringLiteral("connection lost");
        return Action::Unavailable;
    }
    ++attempt;
    phase = Phase::Waiting;
    phaseStart = now;
    return Action::Reconnecting;
}

qint64 StallWatchdog::Deadline() const
{
    switch (phase) {
    case Phase::Opening:
        return phaseStart + timing.openBoundMs;
    case Phase::Playing:
        return live && !atEnd_ ? lastData + timing.stallMs : -1;
    case Phase::Waiting:
        return phaseStart + timing.backoffMs[std::min<size_t>(attempt - 1, timing.backoffMs.size() - 1)];
    case Phase::Reloading:
        // When the demuxer is at its end, only the open bound remains.
        return std::min(phaseStart + timing.openBoundMs, atEnd_ ? phaseStart + timing.openBoundMs : lastData + timing.stallMs);
    case Phase::Idle:
        break;
    }
    return -1;
}
