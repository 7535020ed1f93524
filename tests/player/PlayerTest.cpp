#include "player/PlayerSession.h"
#include "player/VideoRenderer.h"
#include "player/VideoWidget.h"
#include "support/Eventually.h"
#include "support/LocalHttpServer.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"
#include "support/ServedMedia.h"
#include "support/TestMedia.h"

#include <QFile>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

// A window that hosts the video view and records what the session reports.
class RecordingHost : public QWidget {
public:
    struct Key {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool operator==(const Key&) const = default;
    };
    void Listen(PlayerSession& session)
    {
        QObject::connect(&session, &PlayerSession::playStateChanged, this, [this](PlayState s) { states.push_back(s); });
        QObject::connect(&session, &PlayerSession::failed, this, [this](const QString& reason) { reasons << reason; });
        QObject::connect(&session, &PlayerSession::keyPressed, this,
                         [this](int key, Qt::KeyboardModifiers modifiers) { keys.push_back({key, modifiers}); });
        QObject::connect(&session, &PlayerSession::videoClicked, this, [this] { ++clicks; });
    }
    bool Saw(PlayState state) const { return std::find(states.begin(), states.end(), state) != states.end(); }
    int Errors() const { return int(reasons.size()); }

    std::vector<PlayState> states;
    std::vector<Key> keys;
    QStringList reasons;
    int clicks = 0;
};

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!server.Start())
            GTEST_SKIP() << "ffmpeg could not make the test video";
        host.resize(320, 240);
        host.show();
        view = new VideoWidget(&host);
        view->setGeometry(0, 0, 320, 240);
        view->show();
        host.Listen(player);
        player.AttachView(view);
        ASSERT_TRUE(player.Create());
    }
    void TearDown() override
    {
        player.Close();
        if (server)
            server->Stop();
    }

    QColor PixelAt(double fx, double fy)
    {
        const QImage& frame = view->Frame();
        return frame.pixelColor(int(frame.width() * fx), int(frame.height() * fy));
    }

    ServedMedia server;
    RecordingHost host;
    VideoWidget* view = nullptr; // a child of the host
    PlayerSession player;
};

struct StreamCase {
    const char* name;
    const char* path;
};

void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }

class PlayerStreamTest : public PlayerTest, public ::testing::WithParamInterface<StreamCase> {};

TEST_P(PlayerStreamTest, OpensPlaysShowsThePatternStopsAndReopens)
{
    player.OpenUrl(server->Url(GetParam().path));
    ASSERT_FALSE(host.states.empty());
    EXPECT_EQ(host.states.front(), PlayState::Transitioning);
    ASSERT_EVENTUALLY(host.Saw(PlayState::Playing), 20000);
    EXPECT_EQ(host.Errors(), 0);

    // The picture in the widget is the pattern: red left, blue right.
    ASSERT_EVENTUALLY(testmedia::Near(PixelAt(0.25, 0.5), testmedia::LeftColour()), 5000);
    EXPECT_TRUE(testmedia::Near(PixelAt(0.75, 0.5), testmedia::RightColour())) << PixelAt(0.75, 0.5).name().toStdString();
    EXPECT_GE(player.MsToFirstFrame(), player.MsToEngineStart());

    player.stop();
    EXPECT_EQ(host.states.back(), PlayState::Stopped);
    EXPECT_EQ(player.get_playState(), PlayState::Stopped);
    // Neither the last picture nor those still on their way stay on screen.
    QTest::qWait(300);
    EXPECT_TRUE(view->Frame().isNull());

    host.states.clear();
    player.play();
    EXPECT_EQ(host.states.front(), PlayState::Transitioning);
    ASSERT_EVENTUALLY(host.Saw(PlayState::Playing), 20000);
}

INSTANTIATE_TEST_SUITE_P(Formats, PlayerStreamTest,
                         ::testing::Values(StreamCase{"MpegTs", "pattern.ts"}, StreamCase{"Hls", "pattern.m3u8"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerTest, AStreamPlayedToItsEndReportsMediaEndedThenStopped)
{
    player.OpenUrl(server->Url("short.ts"));
    ASSERT_EVENTUALLY(host.Saw(PlayState::Playing), 20000);
    ASSERT_EVENTUALLY_EQ(player.get_playState(), PlayState::Stopped, 20000);
    ASSERT_GE(host.states.size(), 2u);
    EXPECT_EQ(host.states[host.states.size() - 2], PlayState::MediaEnded);
    EXPECT_EQ(host.Errors(), 0);
    EXPECT_TRUE(view->Frame().isNull());

    // Play after the end opens the stream again.
    host.states.clear();
    player.play();
    ASSERT_EVENTUALLY(host.Saw(PlayState::Playing), 20000);
}

TEST_F(PlayerTest, SwitchingStreamsReportsOnlyTheNewStream)
{
    player.OpenUrl(server->Url("pattern.ts"));
    ASSERT_EVENTUALLY(host.Saw(PlayState::Playing), 20000);

    // Straight from a playing stream to one that fails: nothing of the old
    // stream may show through as "playing".
    host.states.clear();
    player.OpenUrl(server->Url("missing.ts"));
    ASSERT_EVENTUALLY(host.Saw(PlayState::Ready), 20000);
    EXPECT_EQ(host.states, (std::vector<PlayState>{PlayState::Transitioning, PlayState::Ready}));
    EXPECT_EQ(host.Errors(), 1);

    // Two loads in a row: the first one's events are not reported.
    host.states.clear();
    player.OpenUrl(server->Url("missing.ts"));
    player.OpenUrl(server->Url("pattern.ts"));
    ASSERT_EVENTUALLY(host.Saw(PlayState::Playing), 20000);
    EXPECT_FALSE(host.Saw(PlayState::Ready));
    EXPECT_EQ(host.Errors(), 1);

    // A stop right after a load stays stopped.
    host.states.clear();
    player.OpenUrl(server->Url("pattern.ts"));
    player.stop();
    QTest::qWait(1500);
    EXPECT_EQ(host.states.back(), PlayState::Stopped);
    EXPECT_EQ(player.get_playState(), PlayState::Stopped);
}

// The engine's first picture is usually rendered and shown before its
// playback start comes through the event queue. It must count as the first
// frame then, not the one after it (half a second later in this clip), and
// a picture of the stream played before must never count.
TEST_F(PlayerTest, TheFirstPictureOfAStreamCountsAsItsFirstFrame)
{
    QColor firstShown;
    QObject::connect(view, &VideoWidget::frameShown, &host, [&](bool first) {
        if (first && !firstShown.isValid())
            firstShown = PixelAt(0.25, 0.5);
    });
    struct Case {
        const char* from;
        const char* name;
    } cases[] = {{nullptr, "from nothing"}, {"pattern.ts", "switched from another stream"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.from) {
            player.OpenUrl(server->Url(c.from));
            ASSERT_EVENTUALLY(host.Saw(PlayState::Playing), 20000);
            QTest::qWait(200);
        }
        host.states.clear();
        firstShown = QColor();
        player.OpenUrl(server->Url("slow.ts"));
        ASSERT_EVENTUALLY(host.Saw(PlayState::Playing), 20000);
        ASSERT_TRUE(firstShown.isValid());
        EXPECT_TRUE(testmedia::Near(firstShown, testmedia::SlowColour())) << firstShown.name().toStdString();
        EXPECT_LT(player.MsToFirstFrame() - player.MsToEngineStart(), 250);
        player.stop();
    }
}

// The renderer keeps only the newest frame for the GUI: after the GUI thread
// stalled for a second, it shows one picture, not the pile rendered meanwhile.
TEST_F(PlayerTest, AStalledGuiGetsOnlyTheNewestFrame)
{
    player.OpenUrl(server->Url("pattern.ts"));
    ASSERT_EVENTUALLY(host.Saw(PlayState::Playing), 20000);
    int shown = 0;
    QObject::connect(view, &VideoWidget::frameShown, &host, [&] { ++shown; });
    QTest::qWait(300);
    ASSERT_GT(shown, 2) << "frames keep coming while the GUI runs";
    VideoRenderer::PeakFrameBuffersForTesting(true);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    shown = 0;
    QCoreApplication::processEvents();
    EXPECT_LE(shown, 1);
    // Meanwhile the engine went on rendering, with no more buffers than the
    // picture shown and the one after it.
    QTest::qWait(300);
    EXPECT_LE(VideoRenderer::PeakFrameBuffersForTesting(), 2);
}

TEST_F(PlayerTest, VolumeAndStretchReachTheEngineAndMuteStaysOff)
{
    player.put_volume(37);
    ASSERT_EVENTUALLY_EQ(player.EngineVolume(), 37.0, 2000);
    player.lastVolume = 64;
    player.SetMute(true);
    ASSERT_EVENTUALLY_EQ(player.EngineVolume(), 0.0, 2000);
    player.SetMute(false);
    ASSERT_EVENTUALLY_EQ(player.EngineVolume(), 64.0, 2000);
    EXPECT_FALSE(player.EngineMuted());

    player.put_stretchToFit(false);
    ASSERT_EVENTUALLY(player.EngineUnscaled(), 2000);
    player.put_stretchToFit(true);
    ASSERT_EVENTUALLY(!player.EngineUnscaled(), 2000);
}

struct FailureCase {
    const char* name;
    const char* reason;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class PlayerFailureTest : public PlayerTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(PlayerFailureTest, ReportsAnErrorAndReadyWithoutHanging)
{
    const std::string which = GetParam().name;
    QString address;
    if (which == "NotFound")
        address = server->Url("missing.ts");
    else if (which == "Refused")
        address = QString("http://127.0.0.1:%1/pattern.ts").arg(LocalHttpServer::RefusedPort());
    else
        address = server->Url("notvideo.ts");

    LogCapture log;
    player.OpenUrl(address);
    ASSERT_EVENTUALLY(host.Saw(PlayState::Ready), 20000);
    EXPECT_EQ(host.Errors(), 1);
    EXPECT_TRUE(log.Saw("orvantix.player", {"stream failed", address, GetParam().reason}))
        << "the address and the reason are logged";
    EXPECT_FALSE(host.Saw(PlayState::Playing));
    EXPECT_TRUE(player.LastError().startsWith(GetParam().reason)) << player.LastError().toStdString();
    EXPECT_EQ(host.reasons.value(0), player.LastError()) << "the signal carries the reason";

    // The player is still usable afterwards.
    host.states.clear();
    player.OpenUrl(server->Url("pattern.ts"));
    ASSERT_EVENTUALLY(host.Saw(PlayState::Playing), 20000);
}

INSTANTIATE_TEST_SUITE_P(Streams, PlayerFailureTest,
                         ::testing::Values(FailureCase{"NotFound", "not found"}, FailureCase{"Refused", "refused"},
                                           FailureCase{"Unrecognised", "unrecognised format"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerTest, KeysAndClicksInTheVideoAreReported)
{
    VideoWidget* video = view;
    QTest::keyClick(video, Qt::Key_Space);
    QTest::keyClick(video, Qt::Key_M, Qt::ShiftModifier | Qt::ControlModifier);
    QTest::keyClick(video, Qt::Key_Return);
    // Modifier keys are reported as keys of their own.
    using Key = RecordingHost::Key;
    const Qt::KeyboardModifiers shiftCtrl = Qt::ShiftModifier | Qt::ControlModifier;
    const std::vector<Key> expected = {{Qt::Key_Space, Qt::NoModifier},
                                       {Qt::Key_Shift, Qt::ShiftModifier},
                                       {Qt::Key_Control, shiftCtrl},
                                       {Qt::Key_M, shiftCtrl},
                                       {Qt::Key_Return, Qt::NoModifier}};
    EXPECT_EQ(host.keys, expected);
    QTest::mouseClick(video, Qt::LeftButton);
    EXPECT_EQ(host.clicks, 1);
}

TEST_F(PlayerTest, FullScreenShowsTheVideoAloneAndComesBack)
{
    VideoWidget* video = view;
    const QRect home = video->geometry();
    player.put_fullScreen(true);
    EXPECT_TRUE(video->isWindow());
    EXPECT_TRUE(player.get_fullScreen());
    // Transient for the window it came from, so a window manager keeps it
    // above that window instead of leaving it behind.
    ASSERT_TRUE(video->windowHandle());
    EXPECT_EQ(video->windowHandle()->transientParent(), host.windowHandle());
    QTest::keyClick(video, Qt::Key_Escape);
    EXPECT_FALSE(player.get_fullScreen());
    EXPECT_FALSE(video->isWindow());
    EXPECT_EQ(video->parentWidget(), &host);
    EXPECT_EQ(video->geometry(), home);
    QTest::mouseDClick(video, Qt::LeftButton);
    EXPECT_TRUE(player.get_fullScreen());
    player.put_fullScreen(false);
    EXPECT_FALSE(video->isWindow());

    // Closing the full-screen window (Alt+F4) only leaves full screen.
    player.put_fullScreen(true);
    EXPECT_FALSE(video->close());
    EXPECT_FALSE(player.get_fullScreen());
    EXPECT_FALSE(video->isWindow());
    EXPECT_TRUE(video->isVisible());
    EXPECT_EQ(video->geometry(), home);
}

TEST(PlayerCreation, AFailedCreateReleasesWhatExistsAndCloseIsRepeatable)
{
    PlayerSession player;
    PlayerSession::SetCreateFailureForTesting(true);
    EXPECT_FALSE(player.Create());
    PlayerSession::SetCreateFailureForTesting(false);
    player.Close();
    player.Close();
    player.OpenUrl("http://127.0.0.1:1/none.ts"); // nothing to talk to: no crash
    player.put_volume(10);
    player.stop();
}

} // namespace

// The session needs no window: it plays a served stream on its own, frames
// and all, and reports its states.
TEST(PlayerSessionAlone, PlaysAServedStreamWithoutAnyWindow)
{
    ServedMedia server;
    if (!server.Start())
        GTEST_SKIP() << "ffmpeg could not make the test video";
    PlayerSession session;
    QSignalSpy states(&session, &PlayerSession::playStateChanged);
    QSignalSpy failures(&session, &PlayerSession::failed);
    ASSERT_TRUE(session.Create());
    EXPECT_EQ(session.View(), nullptr);
    session.OpenUrl(server.Url("pattern.ts"));
    ASSERT_EVENTUALLY_EQ(session.get_playState(), PlayState::Playing, 20000);
    EXPECT_GE(session.MsToFirstFrame(), 0) << "a frame was rendered and taken";
    ASSERT_GE(states.size(), 2);
    EXPECT_EQ(states.first().first().value<PlayState>(), PlayState::Transitioning);
    EXPECT_EQ(states.last().first().value<PlayState>(), PlayState::Playing);
    session.stop();
    EXPECT_EQ(states.last().first().value<PlayState>(), PlayState::Stopped);
    EXPECT_TRUE(failures.isEmpty());
    session.Close();
}

namespace {

using streamaddress::Origin;

// Addresses that make the engine write files, listen or read local files
// never reach it, whoever asks: the player reports a failed stream instead.
TEST_F(PlayerTest, RefusedAddressesNeverReachTheEngine)
{
    ScratchFolder scratch;
    const QString written = scratch.Path() + "written.txt";
    const QString writesFile = "av://lavfi:sine=d=1,ametadata=mode=add:key=k:value=v,ametadata=mode=print:file=" + written;
    const int port = LocalHttpServer::RefusedPort();
    const struct {
        const char* label;
        QString address;
        Origin origin;
    } cases[] = {
        {"filter graph from a catalogue", writesFile, Origin::Outside},
        {"filter graph typed in", writesFile, Origin::User},
        {"listening socket", QString("tcp://127.0.0.1:%1?listen").arg(port), Origin::User},
        {"listening http", QString("http://127.0.0.1:%1/?listen=1").arg(port), Origin::Outside},
        {"local file from a catalogue", server.Folder() + "/pattern.ts", Origin::Outside},
    };

    // What played before stops and never shows through.
    player.OpenUrl(server->Url("pattern.ts"));
    ASSERT_EVENTUALLY(host.Saw(PlayState::Playing), 20000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        LogCapture log;
        host.states.clear();
        host.reasons.clear();
        player.OpenUrl(c.address, c.origin);
        EXPECT_EQ(host.states, (std::vector<PlayState>{PlayState::Transitioning, PlayState::Ready}));
        EXPECT_EQ(host.Errors(), 1);
        EXPECT_EQ(player.LastError(), "not allowed");
        EXPECT_TRUE(log.Saw("orvantix.player", {c.address})) << "the address is logged";

        QTcpSocket probe;
        probe.connectToHost("127.0.0.1", quint16(port));
        EXPECT_FALSE(probe.waitForConnected(500)) << "nothing listens";
        QTest::qWait(500);
        EXPECT_FALSE(QFile::exists(written)) << "the filter graph ran";
        EXPECT_FALSE(host.Saw(PlayState::Playing));
        EXPECT_EQ(player.get_playState(), PlayState::Ready);
    }
}

// The user's own local files play, and so do the built-in demo channels
// from anywhere; Play after Stop opens the same address with the same origin.
TEST_F(PlayerTest, UserFilesAndDemoChannelsPlay)
{
    const struct {
        const char* label;
        QString address;
        Origin origin;
    } cases[] = {
        {"local path", server.Folder() + "/pattern.ts", Origin::User},
        {"file address", QUrl::fromLocalFile(server.Folder() + "/pattern.ts").toString(), Origin::User},
        {"demo channel", "orvantix-demo:colour-bars-sd", Origin::Outside},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        host.states.clear();
        host.reasons.clear();
        player.OpenUrl(c.address, c.origin);
        ASSERT_EVENTUALLY(host.Saw(PlayState::Playing), 20000);
        EXPECT_EQ(host.Errors(), 0);
        ASSERT_EVENTUALLY(!view->Frame().isNull(), 5000);
        player.stop();
        host.states.clear();
        player.play();
        ASSERT_EVENTUALLY(host.Saw(PlayState::Playing), 20000);
    }
}

// Playlists served over http: HLS ones whose segments, and plain ones whose
// entries, are streams over http, local files or filter graphs. The engine
// follows only the http ones; the player reports the others as failed
// instead of waiting for ever.
TEST_F(PlayerTest, APlaylistServedOverHttpReachesHttpStreamsOnly)
{
    ScratchFolder scratch;
    QFile::copy(server.Folder() + "/pattern000.ts", scratch.Path() + "secret.ts");
    const QString secret = QUrl::fromLocalFile(scratch.Path() + "secret.ts").toString();
    const QString written = scratch.Path() + "written.txt";
    const QString writesFile = "av://lavfi:sine=d=1,ametadata=mode=print:file=" + written;
    const auto hls = [](const QString& segment) {
        return "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:0\n"
               "#EXT-X-PLAYLIST-TYPE:VOD\n#EXTINF:1.0,\n"
            + segment + "\n#EXTINF:1.0,\n" + segment + "\n#EXT-X-ENDLIST\n";
    };
    const auto plain = [](const QString& entry) { return "#EXTM3U\n#EXTINF:-1,Entry\n" + entry + "\n"; };
    const struct {
        const char* label;
        QString content;
        bool plays;
    } cases[] = {
        {"HLS with http segments", hls(server->Url("pattern000.ts")), true},
        {"HLS with a local segment", hls(secret), false},
        {"playlist of an http stream", plain(server->Url("pattern.ts")), true},
        {"playlist of a local file", plain(secret), false},
        {"playlist of a filter graph", plain(writesFile), false},
        {"playlist of refused entries, then an http one", plain(secret) + plain(server->Url("pattern.ts")), true},
    };
    LocalHttpServer playlists(scratch.Path());
    ASSERT_TRUE(playlists.Start());
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString name = QString("list%1.m3u8").arg(++number);
        scratch.Write(name, c.content.toUtf8());
        host.states.clear();
        host.reasons.clear();
        player.OpenUrl(playlists.Url(name));
        if (c.plays) {
            ASSERT_EVENTUALLY(host.Saw(PlayState::Playing), 20000);
            EXPECT_EQ(host.Errors(), 0);
        } else {
            ASSERT_EVENTUALLY(host.Saw(PlayState::Ready), 20000);
            EXPECT_FALSE(host.Saw(PlayState::Playing));
            EXPECT_EQ(host.Errors(), 1);
        }
    }
    EXPECT_FALSE(QFile::exists(written));

    // One entry played to its end: the channel goes on with the next one.
    scratch.Write("two.m3u8", (plain(server->Url("short.ts")) + plain(server->Url("pattern.ts"))).toUtf8());
    host.states.clear();
    player.OpenUrl(playlists.Url("two.m3u8"));
    ASSERT_EVENTUALLY(host.Saw(PlayState::Playing), 20000);
    QTest::qWait(2500);
    EXPECT_FALSE(host.Saw(PlayState::MediaEnded));
    EXPECT_EQ(player.get_playState(), PlayState::Playing);
    playlists.Stop();
}

} // namespace
