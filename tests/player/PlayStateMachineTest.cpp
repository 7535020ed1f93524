/*
 * Tests PlayStateMachine, which turns engine reports into announced PlayState changes. The reports
 * are opening, loaded, playback start, first frame, cache waits, endings, stop, reconnect and
 * reload. Drive maps each word of an event string to one call and records what that call returned;
 * each parameter row compares that record and the final State(). The rows pin down that video
 * plays only after both its start and a later frame. They also show that reports after a stop or
 * before any opening are ignored, and that reconnecting holds until a picture is shown.
 */
#include "player/PlayStateMachine.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Drives the machine with a sequence of engine reports and returns every
// state it announced, by number, with "|" between the answers to each
// report: "9|6||3" is Transitioning, then Buffering, nothing, then Playing.
QString Drive(const QString& events, PlayStateMachine& m)
{
    QStringList answers;
    // Each word is one call, and the answers keep their order, so an empty entry between two bars
    // marks a report that changed nothing.
    for (const QString& event : events.split(' ', Qt::SkipEmptyParts)) {
        std::vector<PlayState> out;
        if (event == "open")
            out = m.Opening();
        else if (event == "loaded")
            out = m.Loaded();
        else if (event == "video")
            m.SetHasVideo(true);
        else if (event == "sound-only")
            m.SetHasVideo(false);
        else if (event == "started")
            out = m.PlaybackStarted();
        else if (event == "shown")
            out = m.FirstFrameShown();
        else if (event == "wait")
            out = m.CacheWait(true);
        else if (event == "resume")
            out = m.CacheWait(false);
        else if (event == "eos")
            out = m.Ended(PlayStateMachine::End::EndOfStream);
        else if (event == "error")
            out = m.Ended(PlayStateMachine::End::Error);
        else if (event == "ended")
            out = m.Ended(PlayStateMachine::End::Stopped);
        else if (event == "stop")
            out = m.StopRequested();
        else if (event == "reconnect")
            out = m.Reconnect();
        else if (event == "reload")
            out = m.EngineOpening();
        else
            ADD_FAILURE() << "unknown event " << event.toStdString();
        // Setting whether there is video announces nothing and adds no entry. So "open open loaded
        // video started shown" gives 9, nothing, 6, nothing, 3, which is "9||6||3".
        if (event == "video" || event == "sound-only")
            continue;
        QStringList numbers;
        for (PlayState s : out)
            numbers << QString::number(int(s));
        // Several states from one report are joined by commas; end of stream gives "8,1",
        // MediaEnded then Stopped.
        answers << numbers.join(',');
    }
    return answers.join('|');
}

// One sequence: its test name, the space-separated events fed to Drive, the expected Drive record,
// and the state the machine must end in.
struct MachineCase {
    const char* name;
    const char* events;
    const char* announced;
    PlayState finalState;
};

// Names a failing row by its label instead of dumping the struct's bytes.
void PrintTo(const MachineCase& c, std::ostream* os) { *os << c.name; }

class PlayStateMachineTest : public ::testing::TestWithParam<MachineCase> {};

TEST_P(PlayStateMachineTest, AnnouncesTheStatesOfAnEventSequence)
{
    const MachineCase& c = GetParam();
    // A fresh machine per row, so no row inherits state; before any opening it is Undefined, as
    // the last row's final state shows.
    PlayStateMachine m;
    // The events go into the failure message, since the test name alone does not show the
    // sequence.
    EXPECT_EQ(Drive(c.events, m).toStdString(), c.announced) << c.events;
    EXPECT_EQ(int(m.State()), int(c.finalState));
}

// 1 Stopped, 3 Playing, 6 Buffering, 8 MediaEnded, 9 Transitioning, 10 Ready, 11 Reconnecting.
INSTANTIATE_TEST_SUITE_P(
    Sequences, PlayStateMachineTest,
    ::testing::Values(
        MachineCase{"VideoPlaysOnceItsFirstFrameIsShown", "open open loaded video started shown", "9||6||3",
                    PlayState::Playing},
        MachineCase{"ACacheWaitBuffersAndPlaysOnWhenFilled", "open loaded video started shown wait resume",
                    "9|6||3|6|3", PlayState::Playing},
        MachineCase{"TheEndOfTheStreamIsMediaEndedThenStopped", "open loaded video started shown eos", "9|6||3|8,1",
                    PlayState::Stopped},
        MachineCase{"SoundOnlyPlaysAtItsStart", "open loaded sound-only started", "9|6|3", PlayState::Playing},
        MachineCase{"AFrameBeforeThePlaybackStartIsNotCounted", "open loaded video shown started", "9|6||",
                    PlayState::Buffering},
        MachineCase{"AWaitBeforeTheStartHoldsPlayingBack", "open loaded video wait started shown resume", "9|6||||3",
                    PlayState::Playing},
        MachineCase{"AFailureWhileOpeningIsReady", "open error", "9|10", PlayState::Ready},
        MachineCase{"AFailureWhilePlayingIsReady", "open loaded sound-only started error", "9|6|3|10",
                    PlayState::Ready},
        MachineCase{"LateReportsAfterAStopAreIgnored", "open loaded sound-only started stop wait shown error eos",
                    "9|6|3|1||||", PlayState::Stopped},
        MachineCase{"AStopRightAfterOpeningStaysStopped", "open stop loaded started", "9|1||", PlayState::Stopped},
        MachineCase{"AnEngineStopEndsTheStream", "open loaded sound-only started ended", "9|6|3|1",
                    PlayState::Stopped},
        MachineCase{"ReopeningAfterTheEndStartsAgain", "open loaded sound-only started eos open loaded video started shown",
                    "9|6|3|8,1|9|6||3", PlayState::Playing},
        MachineCase{"ReopeningWhilePlayingGoesBackToOpening", "open loaded sound-only started open", "9|6|3|9",
                    PlayState::Transitioning},
        MachineCase{"AReloadStaysReconnectingUntilAPictureIsShown",
                    "open loaded video started shown reconnect reload loaded wait started resume shown", "9|6||3|11||||||3",
                    PlayState::Playing},
        MachineCase{"StopOrAnotherStreamEndsReconnecting", "open loaded sound-only started reconnect stop open",
                    "9|6|3|11|1|9", PlayState::Transitioning},
        MachineCase{"AnotherStreamDuringReconnectingOpensAsUsual", "open loaded sound-only started reconnect open loaded",
                    "9|6|3|11|9|6", PlayState::Buffering},
        MachineCase{"NothingBeforeAnOpening", "loaded started shown wait error", "||||", PlayState::Undefined}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
