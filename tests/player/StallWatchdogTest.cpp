/*
 * Drives StallWatchdog through tables of timed inputs and checks, after each input, the action it
 * returns, its phase and its attempt count, then the reason it is left with. Each case opens the
 * watchdog at 0 ms with the Small timing and feeds its steps in order. A separate test checks
 * Deadline, the next time a tick could change something, through opening, playing, a stall and a
 * stop.
 */
#include "player/StallWatchdog.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Action = StallWatchdog::Action;
using Phase = StallWatchdog::Phase;

// One input at a time `at` (ms), with the action and state expected after it.
struct Step {
    qint64 at;
    // Data, Frame, End, EndOfWhole and Tick call the watchdog's timed methods; AtEnd, Stop and
    // Answered call methods that return no action, so the expected action for them is None.
    enum Input { Data, Frame, End, EndOfWhole, Tick, AtEnd, Stop, Answered } input;
    Action action;
    Phase phase;
    // Expected Attempt() after the step: 0 while no reconnect is pending, and 0 again after a
    // recovery, a stop, giving up or an end of the whole stream.
    int attempt = 0;
};

struct Case {
    const char* name;
    bool live;
    std::vector<Step> steps;
    // Expected Reason() once all steps have run; left empty for cases that end without one.
    const char* reason = "";
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Short figures keep the table readable: stall 5, open bound 15, back-off 1, 2, 4.
StallWatchdog::Timing Small() { return {5, 15, {1, 2, 4}}; }

class StallWatchdogTable : public ::testing::TestWithParam<Case> {};

TEST_P(StallWatchdogTable, TurnsEventsIntoActions)
{
    StallWatchdog dog(Small());
    // Opening at 0 makes each step's `at` the time since opening. The live flag changes how ends,
    // silence and used-up back-off steps are handled, as the finite cases below show.
    dog.Open(0, GetParam().live);
    int index = 0;
    for (const Step& s : GetParam().steps) {
        Action got = Action::None;
        switch (s.input) {
        case Step::Data: got = dog.DataArrived(s.at); break;
        case Step::Frame: got = dog.FrameShown(s.at); break;
        case Step::End: got = dog.Ended(s.at); break;
        case Step::EndOfWhole: got = dog.Ended(s.at, true); break;
        case Step::Tick: got = dog.Tick(s.at); break;
        case Step::AtEnd: dog.DemuxerAtEnd(true); break;
        case Step::Stop: dog.Stop(); break;
        case Step::Answered: dog.StreamAnswered(); break;
        }
        // Each expectation carries the step index so the failing row of the table can be found.
        EXPECT_EQ(int(got), int(s.action)) << "step " << index;
        EXPECT_EQ(int(dog.State()), int(s.phase)) << "step " << index;
        EXPECT_EQ(dog.Attempt(), s.attempt) << "step " << index;
        ++index;
    }
    EXPECT_EQ(dog.Reason().toStdString(), GetParam().reason);
}

// Traces with Small: opening without a picture fails at 0+15. A frame at 2 or data at 6 moves the
// stall deadline to 7 or 11. A stall or end while playing waits 1, then 2, then 4 before each
// Reload. A live stream repeats 4 after that, while a finite one gives up with Unavailable after
// three failed reloads. A reload with data but no picture still fails at its start plus 15
// (8+15=23). A finite stream silent from 2 to 20 is not treated as stalled, nor is a live one
// whose demuxer is at its end.
const Case cases[] = {
    {"SilentServerHasNoData", true,
     {{14, Step::Tick, Action::None, Phase::Opening}, {15, Step::Tick, Action::Unavailable, Phase::Idle}},
     "no data"},
    {"AnAnswerThatIsNeverRecognisedIsNoMediaStream", true,
     {{1, Step::Answered, Action::None, Phase::Opening}, {15, Step::Tick, Action::Unavailable, Phase::Idle}},
     "not a media stream"},
    {"DataWithoutPictureTimesOut", true,
     {{1, Step::Answered, Action::None, Phase::Opening},
      {3, Step::Data, Action::None, Phase::Opening}, {15, Step::Tick, Action::Unavailable, Phase::Idle}},
     "timed out"},
    {"FailureWhileOpeningEndsAsToday", true, {{2, Step::End, Action::EndAsToday, Phase::Idle}}},
    {"FlowingDataIsNoStall", true,
     {{2, Step::Frame, Action::None, Phase::Playing},
      {6, Step::Data, Action::None, Phase::Playing},
      {10, Step::Tick, Action::None, Phase::Playing},
      {11, Step::Tick, Action::Reconnecting, Phase::Waiting, 1}}},
    {"StallBacksOffAndRecovers", true,
     {{2, Step::Frame, Action::None, Phase::Playing},
      {7, Step::Tick, Action::Reconnecting, Phase::Waiting, 1},
      {8, Step::Tick, Action::Reload, Phase::Reloading, 1},
      {9, Step::Data, Action::None, Phase::Reloading, 1},
      {10, Step::Frame, Action::Recovered, Phase::Playing, 0}}},
    {"FailedAttemptsBackOffThenRepeatTheLastStep", true,
     {{2, Step::Frame, Action::None, Phase::Playing},
      {3, Step::End, Action::Reconnecting, Phase::Waiting, 1},
      {4, Step::Tick, Action::Reload, Phase::Reloading, 1},
      {5, Step::End, Action::Reconnecting, Phase::Waiting, 2},
      {6, Step::Tick, Action::None, Phase::Waiting, 2},
      {7, Step::Tick, Action::Reload, Phase::Reloading, 2},
      {12, Step::Tick, Action::Reconnecting, Phase::Waiting, 3}, // the reload stalled
      {16, Step::Tick, Action::Reload, Phase::Reloading, 3},
      {16, Step::End, Action::Reconnecting, Phase::Waiting, 4},
      {19, Step::Tick, Action::None, Phase::Waiting, 4},
      {20, Step::Tick, Action::Reload, Phase::Reloading, 4}}},
    {"AReloadWithDataButNoPictureFailsAtTheOpenBound", true,
     {{2, Step::Frame, Action::None, Phase::Playing},
      {7, Step::Tick, Action::Reconnecting, Phase::Waiting, 1},
      {8, Step::Tick, Action::Reload, Phase::Reloading, 1},
      {12, Step::Data, Action::None, Phase::Reloading, 1},
      {16, Step::Data, Action::None, Phase::Reloading, 1},
      {20, Step::Data, Action::None, Phase::Reloading, 1},
      {23, Step::Tick, Action::Reconnecting, Phase::Waiting, 2}}},
    {"StopEndsTheAttempts", true,
     {{2, Step::Frame, Action::None, Phase::Playing},
      {7, Step::Tick, Action::Reconnecting, Phase::Waiting, 1},
      {7, Step::Stop, Action::None, Phase::Idle},
      {30, Step::Tick, Action::None, Phase::Idle},
      {30, Step::End, Action::None, Phase::Idle}}},
    {"AFiniteStreamReadToItsEndEndsAsToday", false,
     {{2, Step::Frame, Action::None, Phase::Playing},
      {20, Step::Tick, Action::None, Phase::Playing},
      {21, Step::EndOfWhole, Action::EndAsToday, Phase::Idle}}},
    {"AFiniteStreamThatBrokeIsReloadedAndEndsAtItsEnd", false,
     {{2, Step::Frame, Action::None, Phase::Playing},
      {9, Step::End, Action::Reconnecting, Phase::Waiting, 1},
      {10, Step::Tick, Action::Reload, Phase::Reloading, 1},
      {11, Step::Frame, Action::Recovered, Phase::Playing, 0},
      {30, Step::EndOfWhole, Action::EndAsToday, Phase::Idle}}},
    {"AFiniteStreamGivesUpWhenTheBackOffStepsAreUsedUp", false,
     {{2, Step::Frame, Action::None, Phase::Playing},
      {3, Step::End, Action::Reconnecting, Phase::Waiting, 1},
      {4, Step::Tick, Action::Reload, Phase::Reloading, 1},
      {4, Step::End, Action::Reconnecting, Phase::Waiting, 2},
      {6, Step::Tick, Action::Reload, Phase::Reloading, 2},
      {6, Step::End, Action::Reconnecting, Phase::Waiting, 3},
      {10, Step::Tick, Action::Reload, Phase::Reloading, 3},
      {10, Step::End, Action::Unavailable, Phase::Idle, 0}},
     "connection lost"},
    {"AReloadedFiniteStreamWithNothingLeftEnds", false,
     {{2, Step::Frame, Action::None, Phase::Playing},
      {3, Step::End, Action::Reconnecting, Phase::Waiting, 1},
      {4, Step::Tick, Action::Reload, Phase::Reloading, 1},
      {5, Step::EndOfWhole, Action::EndAsToday, Phase::Idle, 0}}},
    {"ALiveStreamReadToItsEndIsNoStallUntilTheEngineEndsIt", true,
     {{2, Step::Frame, Action::None, Phase::Playing},
      {3, Step::AtEnd, Action::None, Phase::Playing},
      {20, Step::Tick, Action::None, Phase::Playing},
      {21, Step::End, Action::Reconnecting, Phase::Waiting, 1}}},
};

// Names each instance after its case, so a failure reads as Sequences/StallWatchdogTable.<name>.
INSTANTIATE_TEST_SUITE_P(Sequences, StallWatchdogTable, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Deadline follows the same rules as the table. It is the open bound from the open (100+15), then
// the stall period from the latest frame or data (102+5, then 104+5), then the first back-off step
// after the stall (109+1), and -1 once stopped.
TEST(StallWatchdog, DeadlineIsTheNextMomentATickCanChangeSomething)
{
    StallWatchdog dog(Small());
    dog.Open(100, true);
    EXPECT_EQ(dog.Deadline(), 115);
    dog.FrameShown(102);
    EXPECT_EQ(dog.Deadline(), 107);
    dog.DataArrived(104);
    EXPECT_EQ(dog.Deadline(), 109);
    dog.Tick(109);
    EXPECT_EQ(dog.Deadline(), 110); // first back-off step
    dog.Stop();
    EXPECT_EQ(dog.Deadline(), -1);
}

} // namespace
