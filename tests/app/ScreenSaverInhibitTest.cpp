/*
 * Checks how the main window keeps the desktop awake while it plays. When a FakeScreenSaver serves
 * the screen saver interface on the private bus, playing in a visible window must hold an Inhibit.
 * Stopping, minimising, the end of a stream or the link going away must release it, and the fake
 * logs each call with its cookie. Without the service, the keep-awake timer instead resets the
 * idle countdown through a hook that the fixture counts in resets.
 */
#include "app/CommandIds.h"
#include "app/DesktopLink.h"
#include "gui/ScreenSaver.h"
#include "support/Eventually.h"
#include "support/FakeScreenSaver.h"
#include "support/MainWindowFixture.h"
#include "support/PrivateBus.h"
#include "support/TestMedia.h"

namespace {

// The main window linked to a private bus, with or without a screen saver
// service on it; resets of the idle countdown are counted.
class KeepAwake : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        media = testmedia::Folder();
        if (media.isEmpty())
            GTEST_SKIP() << "no test media (ffmpeg missing)";
        if (!bus.Start())
            GTEST_SKIP() << bus.Problem().toStdString();
        // The hook captures this, so TearDown clears it before the fixture goes away.
        screensaver::SetHook([this] { ++resets; });
    }
    void TearDown() override
    {
        link.reset();
        screensaver::SetHook(nullptr);
        MainWindowFixture::TearDown();
    }
    // The window is shown because the inhibit is held only while the window is visible.
    void Link()
    {
        Start();
        window->show();
        link = std::make_unique<DesktopLink>(*window, bus.Connect("program"));
    }
    void Play()
    {
        window->PlayChannel(Channel{"Pattern", media + "/pattern.ts", streamaddress::Origin::User});
        ASSERT_EVENTUALLY(window->Player().get_playState() == PlayState::Playing, 15000);
    }
    void ExpectCalls(const QStringList& expected)
    {
        // Waits for at least as many calls, then compares the whole log, so an extra or reordered
        // call fails as well.
        ASSERT_EVENTUALLY(saver.Calls().size() >= expected.size(), 5000) << saver.Calls().join(", ").toStdString();
        EXPECT_EQ(saver.Calls(), expected);
    }

    QString media;
    PrivateBus bus;
    FakeScreenSaver saver;
    std::unique_ptr<DesktopLink> link;
    int resets = 0;
};

} // namespace

TEST_F(KeepAwake, InhibitIsHeldWhilePlayingInAVisibleWindowAndReleasedInOrder)
{
    // The service is on the bus before the link is made.
    ASSERT_TRUE(saver.Serve(bus.Connect("saver")));
    Link();
    EXPECT_TRUE(saver.Calls().isEmpty());

    Play();
    // Each Inhibit gets a new cookie from the fake (42, then 43 and 44), and each UnInhibit hands
    // back the one received just before.
    ExpectCalls({"Inhibit 42"});
    EXPECT_EQ(saver.LastReason(), window->LanguagePack().Text(CLanguage::ScreenSaverReason));
    EXPECT_FALSE(saver.LastReason().isEmpty());

    window->OnCommand(cmd::ACCEL_PLAY_STOP); // Space: stop
    ExpectCalls({"Inhibit 42", "UnInhibit 42"});

    window->OnCommand(cmd::ACCEL_PLAY_STOP); // Space: play again
    ASSERT_EVENTUALLY(window->Player().get_playState() == PlayState::Playing, 15000);
    ExpectCalls({"Inhibit 42", "UnInhibit 42", "Inhibit 43"});

    window->showMinimized();
    ExpectCalls({"Inhibit 42", "UnInhibit 42", "Inhibit 43", "UnInhibit 43"});
    // A tick while minimised must not inhibit again; the list checked after showNormal would show
    // any such call.
    window->TickForTesting(CLumivaneDlg::TIMER_KEEPAWAKE); // minimised: nothing to hold

    window->showNormal();
    ExpectCalls({"Inhibit 42", "UnInhibit 42", "Inhibit 43", "UnInhibit 43", "Inhibit 44"});
    window->TickForTesting(CLumivaneDlg::TIMER_KEEPAWAKE); // already held

    link.reset(); // the program ends
    ExpectCalls({"Inhibit 42", "UnInhibit 42", "Inhibit 43", "UnInhibit 43", "Inhibit 44", "UnInhibit 44"});
    // While the service is present, the timer never falls back to resetting the countdown.
    EXPECT_EQ(resets, 0) << "the inhibit replaces the periodic reset";
}

TEST_F(KeepAwake, AStreamThatEndsReleasesTheInhibit)
{
    ASSERT_TRUE(saver.Serve(bus.Connect("saver")));
    Link();
    window->PlayChannel(Channel{"Short", media + "/short.ts", streamaddress::Origin::User});
    ExpectCalls({"Inhibit 42"});
    // short.ts ends on its own, so the release comes without any stop.
    ExpectCalls({"Inhibit 42", "UnInhibit 42"});
}

TEST_F(KeepAwake, WithoutTheServiceTheTimerResetsTheIdleCountdownAsBefore)
{
    Link();
    Play();
    // With no service, a tick resets the countdown once; while minimised, a tick does nothing.
    window->TickForTesting(CLumivaneDlg::TIMER_KEEPAWAKE);
    EXPECT_EQ(resets, 1);
    window->showMinimized();
    window->TickForTesting(CLumivaneDlg::TIMER_KEEPAWAKE);
    EXPECT_EQ(resets, 1);
    EXPECT_TRUE(saver.Calls().isEmpty());
}
