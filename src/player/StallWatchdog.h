#pragma once

#include <QString>
#include <QtGlobal>
#include <vector>

// Decides when a stream is unavailable or must be loaded again. It keeps no
// clock and no timer: every input carries the time (milliseconds on any
// monotonic clock), and Deadline() says when the owner must call Tick next.
//
// Opening: a stream that shows no first picture within `openBoundMs` is
// unavailable: "no data" when the server did not answer, "not a media
// stream" when what it sent was never recognised, "timed out" when the
// stream was recognised but showed no picture.
// Playing: a live stream whose cache has not grown for `stallMs`, or that
// the engine ended, is reloaded after the back-off steps (the last step
// repeats) until pictures flow again or the owner stops it. A reload that
// shows no picture within `openBoundMs`, or whose cache does not grow for
// `stallMs`, counts as a failed attempt.
// A finite stream (a file) is no live stream: its end is its end, unless the
// engine ended it before the whole of it was read; then its connection broke
// and it is reloaded like a live one, but only as many times as there are
// back-off steps: then it is unavailable ("connection lost").
struct WatchdogTiming {
    qint64 stallMs = 5000;
    // A stream without a first picture after this long is unavailable.
    qint64 openBoundMs = 15000;
    std::vector<qint64> backoffMs{1000, 2000, 4000, 8000, 15000, 30000};
};

class StallWatchdog {
public:
    using Timing = WatchdogTiming;
    enum class Phase { Idle, Opening, Playing, Waiting, Reloading };
    enum class Action {
        None,
        Reconnecting, // a stall began or an attempt failed: say so, keep the picture, wait
        Reload,       // load the same address again now
        Recovered,    // pictures flow again
        Unavailable,  // the opening failed; reason() says why
        EndAsToday,   // a finite stream ended: nothing to recover
    };

    explicit StallWatchdog(Timing timing = {});

    // The user's load of a stream; `live` is false for finite media.
    void Open(qint64 now, bool live);
    // From the next opening on, a stream must show its first picture within `ms`.
    void SetOpenBound(qint64 ms) { timing.openBoundMs = ms; }
    qint64 OpenBound() const { return timing.openBoundMs; }
    // The stream turned out to be finite (its duration is known).
    void SetFinite() { live = false; }
    // The server answered: what comes is read and probed.
    void StreamAnswered() { answered = true; }
    // The engine's cache end moved forward.
    Action DataArrived(qint64 now);
    // The demuxer read the stream's end: no more data is expected, so its
    // absence is no stall; the engine's end of file decides.
    void DemuxerAtEnd(bool atEnd) { atEnd_ = atEnd; }
    // The stream plays: its first picture is shown (or, without video, its sound started).
    Action FrameShown(qint64 now);
    // The engine ended the stream (end of file or error) without the user;
    // `wholeStreamRead` when a finite stream was read to its end.
    Action Ended(qint64 now, bool wholeStreamRead = false);
    Action Tick(qint64 now);
    // The user's stop, another stream, closing.
    void Stop();

    Phase State() const { return phase; }
    bool Live() const { return live; }
    bool Reconnecting() const { return phase == Phase::Waiting || phase == Phase::Reloading; }
    int Attempt() const { return attempt; }
    QString Reason() const { return reason; }
    // When Tick must run next; -1 for never.
    qint64 Deadline() const;

private:
    Action Fail(qint64 now);

    Timing timing;
    Phase phase = Phase::Idle;
    bool live = true;
    bool atEnd_ = false;
    bool sawData = false;
    bool answered = false;
    qint64 phaseStart = 0; // opening, reload or wait began
    qint64 lastData = 0;
    int attempt = 0;
    QString reason;
};
