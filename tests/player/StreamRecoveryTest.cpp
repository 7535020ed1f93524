/*
 * Plays streams from a local server that misbehaves on purpose through a real PlayerSession and
 * view, checking the order of play states, the reconnect attempts and their timing. The fixture
 * records state numbers without repeats, with their elapsed times, and whether a picture was still
 * shown on entering Reconnecting. Open resets these records, so a test can open a second address.
 * Parameterised suites cover streams that never play, which must end Ready without any attempt,
 * and streams that break, which must reconnect and play again. Single tests cover a good stream,
 * files played to their end, and stop or a new channel during reconnecting.
 */
#include "player/PlayerSession.h"
#include "player/VideoWidget.h"
#include "support/Eventually.h"
#include "support/LocalHttpServer.h"
#include "support/MisbehavingServer.h"
#include "support/QtPrinters.h"
#include "support/TestMedia.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <iostream>

namespace {

// The production figures scaled down: stall 1 s, opening bound 4 s, back-off
// 0.1, 0.2, 0.4, 0.8, 1.5, 3 s.
WatchdogTiming Quick() { return {1000, 4000, {100, 200, 400, 800, 1500, 3000}}; }

// A session with a view, against the misbehaving server, recording every
// play state (Buffering aside: it comes and goes with the cache) and every
// reconnect attempt, with when they came.
class StreamRecoveryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString media = testmedia::Folder();
        // Without the generated clips every test of the fixture is skipped rather than failed.
        if (media.isEmpty())
            GTEST_SKIP() << "ffmpeg could not make the test video";
        server = std::make_unique<MisbehavingServer>(media + "/pattern.ts", 8.0, media + "/pattern.mp4");
        ASSERT_TRUE(server->Start());
        host.resize(320, 240);
        host.show();
        view = new VideoWidget(&host);
        view->setGeometry(0, 0, 320, 240);
        view->show();
        player.AttachView(view);
        // Buffering is dropped, and a state equal to the last one recorded is not added again, so
        // Playing, Playing, Reconnecting records as 3,11. With host as the context object, the
        // connection goes when host does.
        QObject::connect(&player, &PlayerSession::playStateChanged, &host, [this](PlayState s) {
            if (s == PlayState::Buffering || (!states.isEmpty() && states.last() == QString::number(int(s))))
                return;
            states << QString::number(int(s));
            if (s == PlayState::Reconnecting) {
                // Only the first reconnect is timed; later ones keep the earlier time.
                firstReconnectMs = firstReconnectMs < 0 ? clock.elapsed() : firstReconnectMs;
                // Stays true only if every entry into Reconnecting found a frame still on the
                // view.
                pictureKept = pictureKept && !view->Frame().isNull();
            }
            // Recovery is the first Playing after the first reconnect, never the initial Playing
            // that comes before it.
            if (s == PlayState::Playing && firstReconnectMs >= 0 && recoveredMs < 0)
                recoveredMs = clock.elapsed();
            if (s == PlayState::Ready)
                readyMs = clock.elapsed();
            if (s == PlayState::MediaEnded)
                endedMs = clock.elapsed();
        });
        // Each reconnecting signal appends its attempt number, so tests can check that attempts
        // count 1, 2, 3 with no gaps.
        QObject::connect(&player, &PlayerSession::reconnecting, &host, [this](int attempt) { attempts << attempt; });
        ASSERT_TRUE(player.Create());
    }
    void TearDown() override
    {
        player.Close();
        // The server is null when SetUp skipped before creating it, and TearDown still runs.
        if (server)
            server->Stop();
    }
    void Open(const QString& address, streamaddress::Origin origin = streamaddress::Origin::Outside)
    {
        states.clear();
        attempts.clear();
        // Times start at -1 and are measured from this open, so after a second open only that
        // stream's states and times are kept.
        firstReconnectMs = recoveredMs = readyMs = endedMs = -1;
        clock.start();
        player.OpenUrl(address, origin);
    }
    QString Sequence() const { return states.join(','); }

    std::unique_ptr<MisbehavingServer> server;
    QWidget host;
    VideoWidget* view = nullptr;
    // Built with Quick timing, so stalls, back-offs and the opening bound take seconds.
    PlayerSession player{nullptr, Quick()};
    QStringList states;
    QList<int> attempts;
    QElapsedTimer clock;
    qint64 firstReconnectMs = -1, recoveredMs = -1, readyMs = -1, endedMs = -1;
    bool pictureKept = true;
};

// 1 Stopped, 3 Playing, 9 Transitioning, 10 Ready, 11 Reconnecting.
struct FailureCase {
    const char* name;
    const char* path; // "" for a refused connection
    const char* reason;
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class StreamThatNeverPlays : public StreamRecoveryTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(StreamThatNeverPlays, IsUnavailableWithinTheOpeningBoundAndNeverReconnects)
{
    const FailureCase& c = GetParam();
    Open(*c.path ? server->Url(c.path) : QString("http://127.0.0.1:%1/good").arg(LocalHttpServer::RefusedPort()));
    // Ready (10) is where a stream that never played lands; 8 s is twice the opening bound.
    ASSERT_EVENTUALLY(!states.isEmpty() && states.last() == "10", 8000) << Sequence().toStdString();
    EXPECT_EQ(Sequence(), "9,10");
    // Ready must come within the 4 s opening bound plus 1 s of slack, that is, under 5000 ms from
    // the open.
    EXPECT_LT(readyMs, Quick().openBoundMs + 1000);
    EXPECT_EQ(player.LastError(), c.reason);
    std::cout << c.name << ": unavailable after " << readyMs << " ms\n";
    // Waits half a second more, so that a late reconnect would show in the sequence.
    QTest::qWait(500);
    EXPECT_EQ(Sequence(), "9,10") << "no attempts follow a stream that never played";
    EXPECT_TRUE(attempts.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Servers, StreamThatNeverPlays,
                         ::testing::Values(FailureCase{"Refused", "", "refused"},
                                           FailureCase{"NotFound", "404", "not found"},
                                           FailureCase{"Garbage", "garbage", "not a media stream"},
                                           FailureCase{"AcceptsAndIsSilent", "silent", "no data"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RecoveryCase {
    const char* name;
    const char* path;
    int minAttempts; // failed reloads expected before pictures flow again
};
void PrintTo(const RecoveryCase& c, std::ostream* os) { *os << c.name; }

class StreamThatBreaks : public StreamRecoveryTest, public ::testing::WithParamInterface<RecoveryCase> {};

TEST_P(StreamThatBreaks, ReconnectsKeepingThePictureAndPlaysAgain)
{
    const RecoveryCase& c = GetParam();
    Open(server->Url(c.path));
    // 9,3,11,3 is Transitioning, Playing, Reconnecting and Playing again; 30 s leaves room for the
    // 8 s outage plus its back-off.
    ASSERT_EVENTUALLY(Sequence().startsWith("9,3,11,3"), 30000) << Sequence().toStdString();
    EXPECT_TRUE(pictureKept) << "the last picture stays while reconnecting";
    ASSERT_FALSE(attempts.isEmpty());
    EXPECT_EQ(attempts.first(), 1);
    // Longer outages leave room for more failed reloads, so the lower bound grows from 1 for a
    // stall to 4 for an 8 s drop.
    EXPECT_GE(attempts.last(), c.minAttempts) << "attempts counted up while the server was down";
    // Attempts must rise by exactly one each time, with none skipped or repeated.
    for (int i = 1; i < attempts.size(); ++i)
        EXPECT_EQ(attempts[i], attempts[i - 1] + 1);
    // After recovery the count is back to 0 and no error is kept.
    EXPECT_EQ(player.ReconnectAttempt(), 0);
    EXPECT_EQ(player.LastError(), "");
    std::cout << c.name << ": reconnecting at " << firstReconnectMs << " ms, playing again at " << recoveredMs
              << " ms after " << attempts.size() << " attempt(s)\n";
}

INSTANTIATE_TEST_SUITE_P(Servers, StreamThatBreaks,
                         ::testing::Values(RecoveryCase{"StallsAfterTwoSeconds", "stall", 1},
                                           RecoveryCase{"DropsForThreeSeconds", "drop3", 2},
                                           RecoveryCase{"DropsForEightSeconds", "drop8", 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StreamRecoveryTest, AGoodStreamPlaysWithoutReconnecting)
{
    Open(server->Url("good"));
    ASSERT_EVENTUALLY(Sequence() == "9,3", 10000) << Sequence().toStdString();
    QTest::qWait(3000); // three stall periods of steady data
    EXPECT_EQ(Sequence(), "9,3");
    // A single request shows that no reload was made.
    EXPECT_EQ(server->Requests("good"), 1);
}

// 8 MediaEnded.
TEST_F(StreamRecoveryTest, AnOnDemandFilePlayedToItsEndEndsWithoutReconnecting)
{
    Open(server->Url("file"));
    // 8 then 1 is MediaEnded followed by Stopped.
    ASSERT_EVENTUALLY(Sequence() == "9,3,8,1", 15000) << Sequence().toStdString();
    QTest::qWait(1000); // longer than the first back-off steps
    EXPECT_EQ(Sequence(), "9,3,8,1");
    EXPECT_TRUE(attempts.isEmpty());
    // A single request means the end of the file was not taken for a broken connection.
    EXPECT_EQ(server->Requests("file"), 1);
}

TEST_F(StreamRecoveryTest, AnOnDemandFileWhoseConnectionDropsIsReloadedWhereItBrokeAndEndsAtItsEnd)
{
    Open(server->Url("filedrop"));
    // A third of the file, an outage of 6 s, then the rest of it.
    ASSERT_EVENTUALLY(Sequence().startsWith("9,3,11,3"), 30000) << Sequence().toStdString();
    EXPECT_TRUE(pictureKept);
    EXPECT_GE(attempts.size(), 2) << "attempts go on while the server is down";
    // The full sequence adds MediaEnded and Stopped after playback resumed.
    ASSERT_EVENTUALLY(Sequence() == "9,3,11,3,8,1", 15000) << Sequence().toStdString();
    // The clip lasts 8 s and broke after a third of it: the rest takes less.
    EXPECT_LT(endedMs - recoveredMs, 7000) << "the reload goes on where the file broke";
    EXPECT_EQ(player.LastError(), "");
    const int requests = server->Requests("filedrop");
    QTest::qWait(1000);
    // The request count taken after the end must not grow.
    EXPECT_EQ(server->Requests("filedrop"), requests) << "a file read to its end is not loaded again";
    std::cout << "file: reconnecting at " << firstReconnectMs << " ms, playing again at " << recoveredMs << " ms after "
              << attempts.size() << " attempt(s), ended at " << endedMs << " ms\n";
}

TEST_F(StreamRecoveryTest, ALocalFileCutShortEndsWithoutReconnecting)
{
    // The file's index announces 8 s; only the first third of it is there.
    QFile whole(testmedia::Folder() + "/pattern.mp4");
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    // The cut copy goes into the test work folder, so the served clip stays whole.
    const QString cut = QString(ORVANTIX_TEST_WORK_DIR) + "/media/cut-short.mp4";
    QFile out(cut);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // Integer division keeps the first third of the bytes, so a 900-byte file would keep 300, and
    // the data runs out long before the length the index announces.
    out.write(bytes.left(bytes.size() / 3));
    out.close();

    // Opened as a user's own file rather than through the server.
    Open(cut, streamaddress::Origin::User);
    // Either Stopped or Ready may end the sequence; what matters is that Reconnecting (11) never
    // appears.
    ASSERT_EVENTUALLY(Sequence().endsWith(",1") || Sequence().endsWith(",10"), 10000) << Sequence().toStdString();
    QTest::qWait(1000);
    EXPECT_FALSE(states.contains("11")) << Sequence().toStdString();
    EXPECT_TRUE(attempts.isEmpty());
}

TEST_F(StreamRecoveryTest, StopWhileReconnectingEndsTheAttemptsAtOnce)
{
    Open(server->Url("stall"));
    ASSERT_EVENTUALLY(Sequence() == "9,3,11", 15000) << Sequence().toStdString();
    player.stop();
    // Stopped is expected with no wait, so stop() must take effect at once, even during
    // reconnecting.
    EXPECT_EQ(Sequence(), "9,3,11,1");
    EXPECT_EQ(player.ReconnectAttempt(), 0);
    EXPECT_TRUE(view->Frame().isNull()) << "a stopped stream leaves black";
    const int requests = server->Requests("stall");
    QTest::qWait(1500); // longer than the first back-off steps together
    // An unchanged request count after the wait shows that no pending reload went on.
    EXPECT_EQ(server->Requests("stall"), requests);
    EXPECT_EQ(Sequence(), "9,3,11,1");
}

TEST_F(StreamRecoveryTest, AnotherChannelWhileReconnectingEndsTheAttempts)
{
    Open(server->Url("stall"));
    ASSERT_EVENTUALLY(Sequence() == "9,3,11", 15000) << Sequence().toStdString();
    const int requests = server->Requests("stall");
    // Opening another address resets the records, so the states below belong to the good stream
    // alone.
    Open(server->Url("good"));
    ASSERT_EVENTUALLY(Sequence() == "9,3", 10000) << Sequence().toStdString();
    QTest::qWait(1500);
    // The stalled address gets no further request after the switch.
    EXPECT_EQ(server->Requests("stall"), requests);
    EXPECT_EQ(Sequence(), "9,3");
    EXPECT_TRUE(attempts.isEmpty());
}

} // namespace
