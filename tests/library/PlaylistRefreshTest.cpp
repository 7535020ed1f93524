/*
 * Exercises PlaylistRefresh, which fetches a playlist from an address or reads a local file and
 * passes it to a PlaylistImporter that writes to the library database. The fixture opens the
 * library at the same path the importer writes to, stores the finished outcome and counts importer
 * writes. Refresh waits for both when needed. The tests cover HTTP import with revalidation,
 * failures that keep the old channels, a cancellable local import, an import killed in a child
 * process, RefreshPolicy due times and summary wording.
 */
#include "LibraryTestSupport.h"

#include "library/ChannelSearch.h"
#include "library/PlaylistRefresh.h"
#include "library/RefreshPolicy.h"

#include "support/Eventually.h"
#include "support/LocalHttpServer.h"
#include "support/ScratchFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <optional>

namespace {

using Reply = LocalHttpServer::Reply;

class PlaylistRefreshTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(library.Open(path)) << library.ErrorMessage().toStdString();
        QDir().mkpath(temporary);
        refresh.SetTemporaryFolder(temporary);
        QObject::connect(&refresh, &PlaylistRefresh::finished,
                         [this](qint64, const RefreshOutcome& o) { outcome = o; });
        QObject::connect(&importer, &PlaylistImporter::written, [this](qint64, bool) { ++writes; });
    }

    RefreshOutcome Refresh(qint64 id)
    {
        outcome.reset();
        const int writesBefore = writes;
        refresh.Start(*library.Playlist(id));
        EXPECT_TRUE(testsupport::WaitFor([this] { return outcome.has_value(); }, 20000));
        const RefreshOutcome o = outcome.value_or(RefreshOutcome{});
        // A failure or "not modified" is written after the outcome is told.
        if (o.result != RefreshOutcome::Result::Imported && o.summary.failure.problem != PlaylistProblem::Cancelled) {
            EXPECT_TRUE(testsupport::WaitFor([&] { return writes > writesBefore; }, 5000));
        }
        return o;
    }

    // Names are collected group by group in the order Groups returns them, then in each group's
    // stored channel order.
    QStringList Names(qint64 id)
    {
        QStringList names;
        for (const PlaylistGroup& g : library.Groups(id)) {
            for (const StoredChannel& c : library.Channels(id, g.position))
                names << c.channel.name;
        }
        return names;
    }

    ScratchFolder scratch;
    QString path = scratch.Path() + "Library.db";
    QString temporary = scratch.Path() + "tmp";
    LocalHttpServer server{scratch.Path() + "www"};
    UserLibrary library;
    PlaylistImporter importer{path};
    PlaylistRefresh refresh{importer};
    std::optional<RefreshOutcome> outcome;
    int writes = 0;
};

TEST_F(PlaylistRefreshTest, ImportsFromAnAddressThenTakesNotModified)
{
    // The body has three address lines: an absolute one, a relative one that must be resolved
    // against the playlist address, and a file: address that is skipped. Together they give "2
    // channels, 1 skipped".
    server.Route("tv.m3u", [](const QByteArray& head) {
        if (head.contains("If-None-Match: \"v1\""))
            return Reply{304, {}, {}};
        return Reply{200, {{"ETag", "\"v1\""}},
                     "#EXTM3U x-tvg-url=\"http://g.example/epg.xml\"\n#EXTINF:-1 group-title=\"News\",One\n"
                     "http://h.example/1\n#EXTINF:-1,Two\nrelative/2.m3u8\n#EXTINF:-1,Bad\nfile:///etc/passwd\n"};
    });
    const qint64 id = library.AddPlaylist("TV", server.Url("tv.m3u"));
    const RefreshOutcome first = Refresh(id);
    ASSERT_EQ(first.result, RefreshOutcome::Result::Imported) << DescribeFailure(first.summary.failure).toStdString();
    EXPECT_EQ(DescribeSummary(first.summary), "2 channels, 1 skipped");
    EXPECT_EQ(Names(id), QStringList({"One", "Two"}));
    const PlaylistRecord stored = *library.Playlist(id);
    EXPECT_EQ(stored.etag, "\"v1\"");
    EXPECT_EQ(stored.guideAddresses, QStringList{"http://g.example/epg.xml"});
    // Group position 1 holds the channel Two, whose relative address must be stored resolved
    // against the server URL.
    EXPECT_EQ(library.Channels(id, 1).front().channel.address, server.Url("relative/2.m3u8"));
    EXPECT_TRUE(QDir(temporary).entryList(QDir::Files).isEmpty());

    // Backdating the refresh time by two days lets the 304 path show that it still stamps a newer
    // refresh time and keeps the channels.
    const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-2);
    ASSERT_TRUE(library.MarkRefreshed(id, old));
    const RefreshOutcome second = Refresh(id);
    EXPECT_EQ(second.result, RefreshOutcome::Result::NotModified);
    EXPECT_GT(library.Playlist(id)->refreshed, old);
    EXPECT_EQ(Names(id), QStringList({"One", "Two"}));
}

TEST_F(PlaylistRefreshTest, AFailedRefreshKeepsThePreviousChannels)
{
    int answer = 0;
    server.Route("tv.m3u", [&](const QByteArray&) {
        switch (answer) {
        case 0:
            return Reply{200, {}, librarytest::GeneratePlaylist(250, "old")};
        case 1:
            return Reply{404, {}, "gone"};
        case 2:
            return Reply{200, {{"Content-Type", "text/html"}}, "<html>maintenance</html>"};
        default:
            // Cut short: the server says more than it sends.
            return Reply{200, {{"Content-Length", "100000"}}, librarytest::GeneratePlaylist(50, "new")};
        }
    });
    const qint64 id = library.AddPlaylist("TV", server.Url("tv.m3u"));
    ASSERT_EQ(Refresh(id).result, RefreshOutcome::Result::Imported);
    const QStringList before = Names(id);
    const QDateTime refreshed = library.Playlist(id)->refreshed;
    ASSERT_EQ(before.size(), 250);
    // Answers 1 to 3 are a 404, an HTML page and a body cut short. Each must fail without touching
    // the channels, refreshed or the count of 250, while lastError takes that failure's
    // description.
    for (answer = 1; answer <= 3; ++answer) {
        SCOPED_TRACE(answer);
        const RefreshOutcome o = Refresh(id);
        EXPECT_EQ(o.result, RefreshOutcome::Result::Failed);
        EXPECT_EQ(Names(id), before);
        const PlaylistRecord stored = *library.Playlist(id);
        EXPECT_EQ(stored.refreshed, refreshed);
        EXPECT_EQ(stored.lastError, DescribeFailure(o.summary.failure));
        EXPECT_EQ(stored.channelCount, 250);
    }
}

TEST_F(PlaylistRefreshTest, ImportsALocalFileOnTheWorkerAndCanBeCancelled)
{
    scratch.Write("big.m3u", librarytest::GeneratePlaylist(60000, "big"));
    scratch.Write("small.m3u", librarytest::GeneratePlaylist(10, "small"));
    const qint64 id = library.AddPlaylist("Local", scratch.Path() + "small.m3u");
    ASSERT_EQ(Refresh(id).result, RefreshOutcome::Result::Imported);
    ASSERT_EQ(Names(id).size(), 10);

    // The same playlist now points at a big file; cancel part way.
    ASSERT_TRUE(library.Database().Execute(
        QString("UPDATE playlists SET source='%1' WHERE id=%2;").arg(scratch.Path() + "big.m3u").arg(id).toUtf8().constData()));
    qint64 progress = 0;
    QObject::connect(&refresh, &PlaylistRefresh::importProgress, [&](qint64, qint64 channels) { progress = channels; });
    outcome.reset();
    QElapsedTimer call;
    call.start();
    refresh.Start(*library.Playlist(id));
    // Start must return within 50 ms, which shows the import does not run on the calling thread.
    EXPECT_LT(call.elapsed(), 50) << "the caller waited for the import";
    // Cancelling only after progress is reported means the cancel interrupts an import that is
    // already writing. The earlier 10 channels must survive, and no error may be recorded.
    ASSERT_EVENTUALLY(progress > 0, 20000);
    refresh.Cancel(id);
    ASSERT_EVENTUALLY(outcome.has_value(), 20000);
    EXPECT_EQ(int(outcome->summary.failure.problem), int(PlaylistProblem::Cancelled));
    EXPECT_EQ(Names(id).size(), 10);
    EXPECT_TRUE(library.Playlist(id)->lastError.isEmpty());

    const RefreshOutcome whole = Refresh(id);
    ASSERT_EQ(whole.result, RefreshOutcome::Result::Imported);
    EXPECT_EQ(DescribeSummary(whole.summary), "60,000 channels");
    EXPECT_EQ(library.Groups(id).size(), 600u);
}

// A process killed at any moment of an import leaves either the previous
// channels and their search index or the new ones, never a mix, and a sound
// database.
TEST_F(PlaylistRefreshTest, AnImportKilledAtRandomMomentsLeavesAWholeCopy)
{
    scratch.Write("old.m3u", librarytest::GeneratePlaylist(300, "old"));
    scratch.Write("new.m3u", librarytest::GeneratePlaylist(80000, "new"));
    const qint64 id = library.AddPlaylist("P", scratch.Path() + "old.m3u");
    // Runs the import directly on this thread with a cancel flag that is never set, which restores
    // the 300 old channels.
    auto importOld = [&] {
        const std::atomic<bool> cancel{false};
        ASSERT_TRUE(playlistimport::Run(library, id, scratch.Path() + "old.m3u", {}, {}, cancel).ok());
    };
    importOld();

    // A new random seed on each run varies the kill moments. The seed is written to the trace so a
    // failing run can be repeated.
    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    QRandomGenerator random(seed);
    int killedMidway = 0;
    for (int round = 0; round < 8; ++round) {
        QProcess child;
        // The child program imports new.m3u into the library at path. Waiting for its first output
        // ensures it has started before the random 0–900 ms sleep and the kill.
        child.start(LIBRARY_IMPORT_CHILD, {path, QString::number(id), scratch.Path() + "new.m3u"});
        ASSERT_TRUE(child.waitForReadyRead(10000)) << child.readAllStandardError().toStdString();
        QThread::msleep(random.bounded(0, 900));
        // Whether the child was still running just before the kill decides if an old-copy round
        // counts as killed midway.
        const bool running = child.state() == QProcess::Running;
        child.kill();
        child.waitForFinished(10000);

        UserLibrary after;
        ASSERT_TRUE(after.Open(path));
        // SQLite's integrity_check returns a single row reading "ok" when the file is sound.
        sqlite::Statement check = after.Database().Prepare("PRAGMA integrity_check;");
        ASSERT_EQ(check.Step(), SQLITE_ROW);
        EXPECT_EQ(check.Text(0), "ok");
        sqlite::Statement count = after.Database().Prepare(
            "SELECT count(*), sum(name LIKE 'old %'), sum(name LIKE 'new %') FROM playlist_channels WHERE playlist_id=?;");
        count.Bind(1, id);
        ASSERT_EQ(count.Step(), SQLITE_ROW);
        const qint64 total = count.Int64(0);
        const PlaylistRecord stored = *after.Playlist(id);
        EXPECT_EQ(stored.channelCount, total);
        ChannelSearch search;
        ASSERT_TRUE(search.Open(path)) << search.ErrorMessage().toStdString();
        auto matches = [&search](const QString& query) {
            qint64 n = 0;
            for (const SearchGroup& group : search.Find(query, 5).groups)
                n += group.matches;
            return n;
        };
        // The database must hold either all 300 old rows, with search finding only those, or all
        // 80000 new ones. In the second case the old playlist is imported again, so the next round
        // has an import to interrupt.
        if (count.Int64(1) == 300 && total == 300) {
            killedMidway += running ? 1 : 0;
            EXPECT_EQ(matches("old"), 300);
            EXPECT_EQ(matches("new"), 0);
        } else {
            EXPECT_EQ(total, 80000);
            EXPECT_EQ(count.Int64(2), 80000);
            EXPECT_EQ(matches("new"), 80000);
            EXPECT_EQ(matches("old"), 0);
            importOld();
        }
    }
    // At least one of the 8 rounds must have killed a running child and kept the old copy;
    // otherwise nothing about interrupted imports was tested.
    EXPECT_GT(killedMidway, 0) << "no kill came during an import";
}

TEST(RefreshPolicy, AddressesAreDueAfterTwelveHours)
{
    // A fixed instant keeps the cases exact. A web source is due with no refresh time or after 12
    // hours, and the scheme is matched regardless of case. A refresh time 30 s in the future is
    // not due, but one 3 days ahead is. Local paths are never due.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    struct Case {
        const char* source;
        QDateTime refreshed;
        bool due;
    };
    const Case cases[] = {
        {"http://lists.example/a.m3u", {}, true},
        {"https://lists.example/a.m3u", now.addSecs(-11 * 3600), false},
        {"https://lists.example/a.m3u", now.addSecs(-12 * 3600), true},
        {"HTTP://lists.example/a.m3u", now.addDays(-30), true},
        {"http://lists.example/a.m3u", now.addSecs(30), false},
        {"http://lists.example/a.m3u", now.addDays(3), true},
        {"/home/user/a.m3u", {}, false},
        {"/home/user/a.m3u", now.addDays(-30), false},
    };
    for (const Case& c : cases) {
        PlaylistRecord playlist;
        playlist.source = c.source;
        playlist.refreshed = c.refreshed;
        EXPECT_EQ(refreshpolicy::IsDue(playlist, now), c.due) << c.source << " " << c.refreshed.toString().toStdString();
    }
}

TEST(ImportSummary, ReadsAsASentence)
{
    // Counts get thousands separators, one channel is singular, and a zero skipped count is left
    // out.
    EXPECT_EQ(DescribeSummary({41200, 3, {}}), "41,200 channels, 3 skipped");
    EXPECT_EQ(DescribeSummary({1, 0, {}}), "1 channel");
    EXPECT_EQ(DescribeSummary({0, 2, {}}), "0 channels, 2 skipped");
}

} // namespace
