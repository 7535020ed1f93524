/*
 * Drives the main window through the MPRIS D-Bus interface, as a desktop remote would. Each
 * fixture case starts a private bus and publishes the window on one connection through a
 * DesktopLink. It then calls or reads the player from a second connection, where a
 * PropertiesRecorder collects the property changes the player announces. The cases check that play
 * state, metadata, volume and zapping agree on both sides, and that OpenUri accepts network
 * addresses only. A last case runs the whole program as its own process and quits it over the bus.
 */
#include "app/DesktopLink.h"
#include "support/BusCalls.h"
#include "support/LocalHttpServer.h"
#include "support/Eventually.h"
#include "support/MainWindowFixture.h"
#include "support/PrivateBus.h"
#include "support/ProgramProcess.h"
#include "support/TestMedia.h"

#include <QDBusConnectionInterface>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

constexpr const char* kPlayer = "org.mpris.MediaPlayer2.Player";

// The main window published on a private bus, with a remote on a second
// connection recording what the player announces.
class RemoteControl : public MainWindowFixture {
protected:
    // Skips rather than fails when test media or a private bus is unavailable. The window must
    // exist (Start) before the link is built on it, and the recorder subscribes on the remote
    // connection only after the service is published.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        media = testmedia::Folder();
        if (media.isEmpty())
            GTEST_SKIP() << "no test media (ffmpeg missing)";
        if (!bus.Start())
            GTEST_SKIP() << bus.Problem().toStdString();
        Start();
        link = std::make_unique<DesktopLink>(*window, bus.Connect("program"));
        remote = bus.Connect("remote");
        recorder = std::make_unique<PropertiesRecorder>(remote, MprisService::kBaseName, MprisService::kObjectPath);
    }
    void TearDown() override
    {
        // Released in reverse order of creation, before the fixture's own teardown runs.
        recorder.reset();
        link.reset();
        MainWindowFixture::TearDown();
    }
    // Reads one player property through the remote connection, so each value comes over the bus
    // rather than straight from the window.
    QVariant Get(const char* property) { return buscalls::Get(remote, MprisService::kBaseName, kPlayer, property); }
    void Call(const char* method)
    {
        buscalls::Call(remote, MprisService::kBaseName, MprisService::kObjectPath, kPlayer, method);
    }
    void PlayPattern()
    {
        window->PlayChannel(Channel{"Pattern", media + "/pattern.ts", streamaddress::Origin::User});
        ASSERT_EVENTUALLY(window->Player().get_playState() == PlayState::Playing, 15000);
    }

    QString media;
    PrivateBus bus;
    std::unique_ptr<DesktopLink> link;
    // QDBusConnection has no default constructor, so this placeholder starts from a name and is
    // replaced by the remote connection in SetUp.
    QDBusConnection remote{QString()};
    std::unique_ptr<PropertiesRecorder> recorder;
};

} // namespace

TEST_F(RemoteControl, FollowsThePlayStateAndActsAsSpaceDoes)
{
    PlayPattern();
    EXPECT_EQ(Get("PlaybackStatus").toString(), "Playing");
    const QVariantMap track = buscalls::Map(Get("Metadata"));
    EXPECT_EQ(track.value("xesam:title").toString(), "Pattern");
    EXPECT_EQ(track.value("xesam:url").toString(), media + "/pattern.ts");

    // Pause acts as the Space key does: the strip shows the stop at once, while the bus status
    // follows later, hence the wait.
    Call("Pause");
    EXPECT_FALSE(window->PlayPanel()->playing);
    ASSERT_EVENTUALLY(Get("PlaybackStatus").toString() != "Playing", 10000);
    Call("Pause"); // already stopped: nothing changes
    EXPECT_FALSE(window->PlayPanel()->playing);
    Call("PlayPause");
    EXPECT_TRUE(window->PlayPanel()->playing);
    ASSERT_EVENTUALLY(Get("PlaybackStatus").toString() == "Playing", 15000);
    Call("Stop");
    EXPECT_FALSE(window->PlayPanel()->playing);
    Call("Play");
    EXPECT_TRUE(window->PlayPanel()->playing);

    // Played, stopped by Pause, played again by PlayPause: each announced.
    ASSERT_EVENTUALLY(recorder->ValuesOf("PlaybackStatus").size() >= 3, 10000);
    // Only the first three are compared, because Stop and Play afterwards may add more; Pause is
    // announced as Stopped, not Paused.
    EXPECT_EQ(recorder->ValuesOf("PlaybackStatus").mid(0, 3), QVariantList({"Playing", "Stopped", "Playing"}));
}

TEST_F(RemoteControl, VolumeTravelsBothWays)
{
    // From a remote to the strip, the settings and the engine.
    buscalls::Set(remote, MprisService::kBaseName, kPlayer, "Volume", 0.7);
    // 0.7 on the bus becomes 70 in the settings and on the strip, so the remote's 0..1 range maps
    // to percent.
    EXPECT_EQ(window->Settings().soundVolume, 70);
    EXPECT_EQ(window->PlayPanel()->volume, 70);
    // From the window (slider or wheel) to the remote.
    window->SetVolume(30);
    // Exactly two announcements: the remote's own 0.7 and the window's 30 sent as 0.3.
    ASSERT_EVENTUALLY(recorder->ValuesOf("Volume").size() == 2, 5000);
    EXPECT_EQ(recorder->ValuesOf("Volume"), QVariantList({0.7, 0.3}));
    EXPECT_DOUBLE_EQ(Get("Volume").toDouble(), 0.3);
}

TEST_F(RemoteControl, NextAndPreviousZapOnceThereIsAListToZapIn)
{
    PlayPattern();
    EXPECT_EQ(Get("CanGoNext"), QVariant(false)) << "a channel alone";
    std::vector<ChannelRef> files;
    for (const char* name : {"pattern.ts", "short.ts", "notvideo.ts"}) {
        ChannelRef ref;
        ref.name = name;
        ref.address = media + "/" + name;
        files.push_back(ref);
    }
    // Zapping starts at index 0 (pattern.ts). With three entries, Next moves to index 1
    // (short.ts), and two Previous calls go 1 to 0 to 2, so the list wraps round to notvideo.ts.
    window->PlayFromList(ZapList(files), 0);
    ASSERT_EVENTUALLY(Get("CanGoNext") == QVariant(true), 10000);
    EXPECT_EQ(Get("CanGoPrevious"), QVariant(true));
    Call("Next");
    EXPECT_EQ(window->CurrentChannel().name, "short.ts");
    Call("Previous");
    Call("Previous");
    EXPECT_EQ(window->CurrentChannel().name, "notvideo.ts");
}

// OpenUri plays a network stream as an address typed in would; a local
// file or another scheme is not opened.
TEST_F(RemoteControl, OpenUriPlaysNetworkStreamsOnly)
{
    EXPECT_TRUE(buscalls::Get(remote, MprisService::kBaseName, "org.mpris.MediaPlayer2", "SupportedUriSchemes")
                    .toStringList()
                    .contains("https"));
    LocalHttpServer server(media);
    ASSERT_TRUE(server.Start());
    // Refused cases: a file URL, a bare local path and a non-network scheme; after each one the
    // current channel still has no address.
    for (const QString& refused : {"file://" + media + "/pattern.ts", media + "/pattern.ts", QString("av://lavfi:testsrc")}) {
        SCOPED_TRACE(refused.toStdString());
        buscalls::Call(remote, MprisService::kBaseName, MprisService::kObjectPath, kPlayer, "OpenUri", {refused});
        EXPECT_TRUE(window->CurrentChannel().address.isEmpty());
    }
    const QString address = server.Url("pattern.ts");
    buscalls::Call(remote, MprisService::kBaseName, MprisService::kObjectPath, kPlayer, "OpenUri", {address});
    EXPECT_EQ(window->CurrentChannel().address, address);
    // An accepted address also serves as the channel's name.
    EXPECT_EQ(window->CurrentChannel().name, address);
    ASSERT_EVENTUALLY(window->Player().get_playState() == PlayState::Playing, 15000);
    // No message was shown while the stream opened.
    EXPECT_TRUE(boxes.empty());
}

// Runs the real program in its own process, so Quit has to end a live event loop and save the
// settings on the way out.
TEST(RemoteControlProgram, QuitSavesTheSettingsAndEndsWithCodeZero)
{
    PrivateBus bus;
    if (!bus.Start())
        GTEST_SKIP() << bus.Problem().toStdString();
    QTemporaryDir config;
    QProcess program;
    QProcessEnvironment env;
    // Points the child at the private bus, so its service registers there.
    env.insert("DBUS_SESSION_BUS_ADDRESS", bus.Address());
    ASSERT_TRUE(programprocess::Start(program, config.path(), programprocess::Path(), env))
        << program.readAllStandardError().toStdString();
    QDBusConnection remote = bus.Connect("remote");
    // Waits until the child has claimed the service name, since calls made before that have
    // nothing to reach.
    ASSERT_EVENTUALLY(remote.interface()->isServiceRegistered(MprisService::kBaseName).value(), 10000);
    EXPECT_EQ(buscalls::Get(remote, MprisService::kBaseName, "org.mpris.MediaPlayer2", "Identity"), "Orvantix");
    buscalls::Call(remote, MprisService::kBaseName, MprisService::kObjectPath, "org.mpris.MediaPlayer2", "Quit");
    ASSERT_TRUE(program.waitForFinished(10000)) << "still running after Quit";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    // The settings file in the temporary config folder shows that the save happened before the
    // exit.
    EXPECT_TRUE(QFile::exists(config.path() + "/Orvantix/Settings.xml"));
}
