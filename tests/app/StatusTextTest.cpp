/*
 * Checks StatusText, which builds the status line from a play state, buffer fill, failure flag,
 * channel name and reconnect attempt. It uses texts from the English pack loaded from the program
 * folder. A table of cases covers each state, and two more cases cut the pack's Status section to
 * show what happens when lines are missing.
 */
#include "app/StatusText.h"
#include "settings/CLanguage.h"

#include <gtest/gtest.h>

namespace {

// One row of the table; attempt defaults to 0 and is used only by the Reconnecting row.
struct StatusCase {
    const char* name;
    PlayState state;
    int buffering;
    bool failed;
    const char* text;
    int attempt = 0;
};

// Prints only the case name, so gtest messages stay readable.
void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }

class StatusTextTest : public ::testing::TestWithParam<StatusCase> {
protected:
    void SetUp() override
    {
        pack.programFolder = QStringLiteral(ORVANTIX_PROGRAM_DIR "/");
        ASSERT_TRUE(pack.Load("English"));
    }
    CLanguage pack;
};

TEST_P(StatusTextTest, ShowsThePacksLineForTheState)
{
    const StatusCase& c = GetParam();
    // The name "News 24" appears only when playing; the Playing row, with buffering 50 and failed
    // set, still shows just the name.
    EXPECT_EQ(StatusText(pack, c.state, c.buffering, c.failed, "News 24", c.attempt).toStdString(), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    States, StatusTextTest,
    ::testing::Values(StatusCase{"Stopped", PlayState::Stopped, 0, false, "Stopped"},
                      StatusCase{"Opening", PlayState::Transitioning, 0, false, "Connecting..."},
                      StatusCase{"ReconnectingNamesTheAttempt", PlayState::Reconnecting, 0, false,
                                 "Reconnecting... (attempt 3)", 3},
                      StatusCase{"PlayingShowsTheChannel", PlayState::Playing, 50, true, "News 24"},
                      StatusCase{"BufferingShowsTheFill", PlayState::Buffering, 37, false, "Buffering 37%"},
                      StatusCase{"BufferingFull", PlayState::Buffering, 100, false, "Buffering 100%"},
                      StatusCase{"ReadyAfterNoFailure", PlayState::Ready, 0, false, "Ready"},
                      StatusCase{"ReadyAfterAFailure", PlayState::Ready, 0, true, "Stream unavailable"},
                      StatusCase{"EndedIsWaiting", PlayState::MediaEnded, 0, false, "Waiting..."},
                      StatusCase{"UndefinedIsWaiting", PlayState::Undefined, 0, false, "Waiting..."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StatusTextTest, APackWithoutTheFailureLineSaysReady)
{
    // The failure line is the last line of the Status section, and without it a failed Ready falls
    // back to plain Ready.
    pack.sections[CLanguage::Status].removeLast();
    EXPECT_EQ(StatusText(pack, PlayState::Ready, 0, true, "x"), "Ready");
}

TEST_F(StatusTextTest, AMissingLineThrowsAsThePackDoes)
{
    // With a single-line section, Stopped needs a line that is missing and throws, while Playing
    // returns the name without reading any line.
    pack.sections[CLanguage::Status] = QStringList{"Orvantix"};
    EXPECT_THROW(StatusText(pack, PlayState::Stopped, 0, false, "x"), CLanguage::MissingLine);
    EXPECT_EQ(StatusText(pack, PlayState::Playing, 0, false, "x"), "x") << "the name needs no line";
}

} // namespace
