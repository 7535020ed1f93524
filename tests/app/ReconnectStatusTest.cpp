#include "support/Eventually.h"
#include "support/MainWindowFixture.h"
#include "support/MisbehavingServer.h"
#include "support/QtPrinters.h"
#include "support/TestMedia.h"

#include <QTest>

namespace {

// The main window with its own player, at the program's real figures
// (5 s without data is a stall), against a stream that stalls after 2 s.
class ReconnectStatusTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        const QString media = testmedia::Folder();
        if (media.isEmpty())
            GTEST_SKIP() << "ffmpeg could not make the test video";
        server = std::make_unique<MisbehavingServer>(media + "/pattern.ts", 8.0);
        ASSERT_TRUE(server->Start());
        Start();
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        if (server)
            server->Stop();
    }
    std::unique_ptr<MisbehavingServer> server;
};

TEST_F(ReconnectStatusTest, AStallSaysReconnectingThenTheChannelAgainAndStopEndsIt)
{
    StatusRecorder status(window->StatusLine());
    window->PlayChannel(Channel{"Live One", server->Url("stall"), streamaddress::Origin::Outside});
    ASSERT_EVENTUALLY(status.Saw("Reconnecting... (attempt 1)"), 20000) << status.Texts().join(" | ").toStdString();
    ASSERT_EVENTUALLY_EQ(window->StatusLine()->Text(), QString("Live One"), 15000);
    const QStringList texts = status.Texts();
    const qsizetype reconnecting = texts.indexOf("Reconnecting... (attempt 1)");
    // The stall shows as the engine's wait for data until the watchdog calls it one.
    EXPECT_TRUE(texts.value(reconnecting - 1).startsWith("Buffering ")) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts.mid(0, reconnecting).contains("Live One"));
    EXPECT_EQ(texts.value(reconnecting + 1), "Live One") << texts.join(" | ").toStdString();
    EXPECT_EQ(window->Player().get_playState(), PlayState::Playing);

    // The next stall; the user stops while it reconnects.
    ASSERT_EVENTUALLY_EQ(window->Player().get_playState(), PlayState::Reconnecting, 20000);
    EXPECT_EQ(window->StatusLine()->Text(), "Reconnecting... (attempt 1)");
    CPanelPlay* strip = window->PlayPanel();
    QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, strip->PlayRect().center());
    EXPECT_EQ(window->StatusLine()->Text(), "Stopped");
    EXPECT_EQ(window->Player().get_playState(), PlayState::Stopped);
}

} // namespace
