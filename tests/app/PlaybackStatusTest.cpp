/*
 * Plays real media from a local ServedMedia server through the main window and checks the status
 * line, the play strip's state, volume and mute, and the keep-awake and buffering timers. SetUp
 * skips each test when the server cannot start, since the media has to be made with ffmpeg first,
 * and otherwise opens the window. The helpers play a channel, click the strip's play button and
 * send wheel events as the window receives them. StatusRecorder keeps the order of the status
 * texts, so states that pass quickly can still be checked afterwards.
 */
#include "app/CommandIds.h"
#include "gui/ScreenSaver.h"
#include "player/VideoWidget.h"
#include "support/Eventually.h"
#include "support/MainWindowFixture.h"
#include "support/QtPrinters.h"
#include "support/ServedMedia.h"

#include <QRegularExpression>
#include <QTest>
#include <QWheelEvent>

namespace {

class PlaybackStatusTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        if (!server.Start())
            GTEST_SKIP() << "ffmpeg could not make the test video";
        Start();
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        // Stop runs only when the server tests true, since SetUp may have skipped before it
        // started.
        if (server)
            server->Stop();
        // The screensaver hook is cleared so a counter captured by one test is not called after
        // that test ends.
        screensaver::SetHook(nullptr);
    }

    void PlayChannel(const QString& address, const QString& name)
    {
        window->PlayChannel(Channel{name, address, streamaddress::Origin::Outside});
    }
    // Clicks the playback strip's play/pause button.
    void ClickPlayStop()
    {
        CPanelPlay* strip = window->PlayPanel();
        QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, strip->PlayRect().center());
    }
    void Wheel(int delta)
    {
        // The angle delta is (0, delta); 120 is one notch of a standard wheel.
        QWheelEvent event(QPointF(10, 10), window->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(window.get(), &event);
    }
    // True while the keep-awake timer runs.
    bool KeepAwake() const { return window->Timers().IsActive(CLumivaneDlg::TIMER_KEEPAWAKE); }

    ServedMedia server;
};

TEST_F(PlaybackStatusTest, AGoodStreamShowsOpeningBufferingThenTheChannelName)
{
    // The server sends the first seconds at once, then slows down below the
    // stream's rate, so the player runs dry and waits for data.
    server->SetThrottle(9000);
    server->SetUnthrottledPrefix(40000);
    StatusRecorder status(window->StatusLine());
    PlayChannel(server->Url("pattern.ts"), "Test Channel");
    EXPECT_TRUE(window->PlayPanel()->channelLoaded);
    EXPECT_TRUE(window->PlayPanel()->playing);
    EXPECT_TRUE(KeepAwake());
    ASSERT_EVENTUALLY_EQ(window->StatusLine()->Text(), QString("Test Channel"), 30000);
    // Texts index 0 holds what the line showed before; index 1 must be the connecting text and
    // index 2 the channel name, before any buffering.
    EXPECT_EQ(status.Texts().value(1), "Connecting...");
    ASSERT_EVENTUALLY(status.SawPrefix("Buffering "), 30000);
    ASSERT_EVENTUALLY_EQ(window->StatusLine()->Text(), QString("Test Channel"), 30000);
    EXPECT_EQ(status.Texts().value(2), "Test Channel") << status.Texts().join(" | ").toStdString();
    for (const QString& t : status.Texts()) {
        if (t.startsWith("Buffering ")) {
            // Each buffering text shows a whole percentage of one to three digits.
            EXPECT_TRUE(QRegularExpression("^Buffering \\d{1,3}%$").match(t).hasMatch()) << t.toStdString();
        }
    }
    // Once playing, the next tick stops the buffering timer.
    ASSERT_EVENTUALLY(!window->Timers().IsActive(CLumivaneDlg::TIMER_BUFFERING), 1000);
    EXPECT_EQ(window->StatusLine()->Text(), "Test Channel");

    // The strip's stop: stopped, and the keep-awake timer ends; its play
    // starts the same channel again.
    ClickPlayStop();
    // A click while playing stops the stream and the keep-awake timer; a second click plays the
    // same channel again.
    EXPECT_FALSE(window->PlayPanel()->playing);
    EXPECT_EQ(window->StatusLine()->Text(), "Stopped");
    EXPECT_EQ(window->Player().get_playState(), PlayState::Stopped);
    EXPECT_FALSE(KeepAwake());
    ClickPlayStop();
    EXPECT_TRUE(window->PlayPanel()->playing);
    EXPECT_TRUE(KeepAwake());
    ASSERT_EVENTUALLY_EQ(window->StatusLine()->Text(), QString("Test Channel"), 30000);
}

TEST_F(PlaybackStatusTest, AFailingStreamSaysItIsUnavailable)
{
    PlayChannel(server->Url("missing.ts"), "Gone");
    ASSERT_EVENTUALLY_EQ(window->StatusLine()->Text(), QString("Stream unavailable"), 20000);
    // A pack with only six status lines shows its ready text instead.
    window->LanguagePack().sections[CLanguage::Status].removeLast();
    PlayChannel(server->Url("missing.ts"), "Gone");
    ASSERT_EVENTUALLY_EQ(window->StatusLine()->Text(), QString("Ready"), 20000);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PlaybackStatusTest, SpaceDoesNothingBeforeAChannelThenAlternatesStopAndPlay)
{
    // Before any channel Space does nothing, and the player stays Undefined.
    QTest::keyClick(window.get(), Qt::Key_Space);
    EXPECT_FALSE(window->PlayPanel()->playing);
    EXPECT_EQ(window->Player().get_playState(), PlayState::Undefined);

    PlayChannel(server->Url("pattern.ts"), "Test Channel");
    ASSERT_EVENTUALLY_EQ(window->Player().get_playState(), PlayState::Playing, 20000);
    QTest::keyClick(window.get(), Qt::Key_Space);
    EXPECT_FALSE(window->PlayPanel()->playing);
    EXPECT_EQ(window->Player().get_playState(), PlayState::Stopped);
    // The keyboard command leaves the keep-awake timer running.
    EXPECT_TRUE(KeepAwake());
    QTest::keyClick(window.get(), Qt::Key_Space);
    EXPECT_TRUE(window->PlayPanel()->playing);
    ASSERT_EVENTUALLY_EQ(window->Player().get_playState(), PlayState::Playing, 20000);

    // Space reported by the full-screen video stops the stream only.
    window->Player().put_fullScreen(true);
    // In full screen Space only stops the stream: the strip stays in its playing state and the
    // keep-awake timer keeps running.
    QTest::keyClick(window->VideoView(), Qt::Key_Space);
    EXPECT_EQ(window->Player().get_playState(), PlayState::Stopped);
    EXPECT_TRUE(window->PlayPanel()->playing);
    EXPECT_TRUE(KeepAwake());
    window->Player().put_fullScreen(false);
}

TEST_F(PlaybackStatusTest, WheelSliderAndMute)
{
    // The wheel clamps the volume: from 98 one notch up gives 100 and the next leaves it there;
    // from 3 one notch down gives 0.
    window->SetVolume(98);
    Wheel(120);
    EXPECT_EQ(window->Settings().soundVolume, 100);
    Wheel(120);
    EXPECT_EQ(window->Settings().soundVolume, 100);
    EXPECT_EQ(window->PlayPanel()->volume, 100);
    window->SetVolume(3);
    Wheel(-120);
    EXPECT_EQ(window->Settings().soundVolume, 0);
    Wheel(-120);
    EXPECT_EQ(window->Settings().soundVolume, 0);
    ASSERT_EVENTUALLY_EQ(window->Player().EngineVolume(), 0.0, 2000);

    // Mute on, then the slider: heard at the slider's volume, still muted;
    // mute off keeps that volume.
    window->OnMuteToggled(true);
    EXPECT_EQ(window->Settings().soundMute, 1);
    // Moving the slider while muted makes the engine play at 60, but the mute setting stays 1.
    window->SetVolume(60);
    ASSERT_EVENTUALLY_EQ(window->Player().EngineVolume(), 60.0, 2000);
    EXPECT_EQ(window->Settings().soundMute, 1);
    window->OnMuteToggled(false);
    EXPECT_EQ(window->Settings().soundMute, 0);
    ASSERT_EVENTUALLY_EQ(window->Player().EngineVolume(), 60.0, 2000);

    // The mute command and the player's M key share one toggle.
    window->OnCommand(cmd::ID_MUTE);
    EXPECT_TRUE(window->PlayPanel()->muted);
    ASSERT_EVENTUALLY_EQ(window->Player().EngineVolume(), 0.0, 2000);
    QTest::keyClick(window->VideoView(), Qt::Key_M);
    EXPECT_FALSE(window->PlayPanel()->muted);
    EXPECT_EQ(window->Settings().soundMute, 0);
    ASSERT_EVENTUALLY_EQ(window->Player().EngineVolume(), 60.0, 2000);
    EXPECT_FALSE(window->Player().EngineMuted());
}

TEST_F(PlaybackStatusTest, KeepAwakeRestartsTheIdleCountdownUnlessMinimised)
{
    int resets = 0;
    screensaver::SetHook([&] { ++resets; });
    PlayChannel(server->Url("pattern.ts"), "Test Channel");
    // The tick is every 30000 ms; TickForTesting runs it at once.
    EXPECT_EQ(window->Timers().Interval(CLumivaneDlg::TIMER_KEEPAWAKE), 30000);
    // Drive the timer's tick directly rather than waiting 30 seconds.
    window->TickForTesting(CLumivaneDlg::TIMER_KEEPAWAKE);
    EXPECT_EQ(resets, 1);
    window->showMinimized();
    // A minimised window must not reset the screensaver's idle countdown.
    window->TickForTesting(CLumivaneDlg::TIMER_KEEPAWAKE);
    EXPECT_EQ(resets, 1);
}

TEST_F(PlaybackStatusTest, KeepAwakeOutlivesTheStreamsEndAndClosingStopsBothTimers)
{
    PlayChannel(server->Url("short.ts"), "Short");
    ASSERT_EVENTUALLY_EQ(window->StatusLine()->Text(), QString("Short"), 20000);
    ASSERT_EVENTUALLY_EQ(window->StatusLine()->Text(), QString("Stopped"), 20000);
    // After the stream ends on its own, the keep-awake timer and the strip's playing state both
    // stay.
    EXPECT_TRUE(KeepAwake());
    EXPECT_TRUE(window->PlayPanel()->playing);
    // A buffering state starts the buffering timer, so Destroy can be checked to stop both timers.
    emit window->Player().playStateChanged(PlayState::Buffering);
    EXPECT_TRUE(window->Timers().IsActive(CLumivaneDlg::TIMER_BUFFERING));
    window->Destroy();
    EXPECT_FALSE(KeepAwake());
    EXPECT_FALSE(window->Timers().IsActive(CLumivaneDlg::TIMER_BUFFERING));
}

} // namespace
