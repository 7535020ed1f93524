/*
 * Exercises GuideRefresh end to end against a local HTTP server and a scratch library. It covers
 * guides downloaded in three compressions, revalidation with an ETag, failed refreshes that keep
 * the old guide, a background import from a local file that is cancelled, and scheduling through
 * StartDue. The fixture builds one library file shared by a GuideSources view, a PlaylistImporter
 * writer and the GuideRefresh driving that writer, and stores the outcome of each finished signal.
 * Refresh starts one source, then waits for the outcome and for a later writer job, so the checks
 * read what the writer stored. Count reads one number straight from the database.
 */
#include "LibraryTestSupport.h"

#include "library/GuideRefresh.h"
#include "library/ProgrammeGuide.h"

#include "support/Eventually.h"
#include "support/LocalHttpServer.h"
#include "support/ScratchFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <optional>

namespace {

using Reply = LocalHttpServer::Reply;

class GuideRefreshTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The server must be listening before any source address from server.Url is used, and the
        // library must open before sources or writer touch the file.
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(library.Open(path)) << library.ErrorMessage().toStdString();
        QDir().mkpath(temporary);
        refresh.SetTemporaryFolder(temporary);
        // The refresh reads this fixed clock instead of the wall clock. The lambda needs no
        // capture because `now` is a static constexpr member.
        refresh.SetClock([] { return now; });
        // Only the outcome is kept, not the source id, so each test waits for one refresh at a
        // time; the member is reset before each start.
        QObject::connect(&refresh, &GuideRefresh::finished,
                         [this](qint64, const GuideRefreshOutcome& o) { outcome = o; });
    }

    // Starts one source and blocks until its outcome arrives, for at most 30 s.
    GuideRefreshOutcome Refresh(qint64 id)
    {
        outcome.reset();
        refresh.Start(*sources.Source(id));
        EXPECT_TRUE(testsupport::WaitFor([this] { return outcome.has_value(); }, 30000));
        // What the writer records after the outcome (a failure, "not
        // modified") is in the library once a later job has run.
        bool flushed = false;
        // A no-op job queued after the outcome. Once it has run, every write queued before it has
        // been applied.
        writer.RunOnWorker([&flushed](UserLibrary*) { flushed = true; });
        EXPECT_TRUE(testsupport::WaitFor([&] { return flushed; }, 10000));
        // An outcome that never came yields a default one, so the caller's assertions fail instead
        // of dereferencing an empty optional.
        return outcome.value_or(GuideRefreshOutcome{});
    }

    // Runs a single-value query. It gives -1 when no row comes back, which no count in these tests
    // can equal.
    qint64 Count(const char* sql)
    {
        sqlite::Statement s = library.Database().Prepare(sql);
        return s.Step() == SQLITE_ROW ? s.Int64(0) : -1;
    }

    // 2026-12-13 12:00 UTC
    static constexpr qint64 now = 1'797'163'200;
    // Members are built in declaration order, and the paths, server, library, writer and refresh
    // all depend on those above them. The scratch folder must stay first, and refresh must come
    // after the writer it is given.
    ScratchFolder scratch;
    QString path = scratch.Path() + "Library.db";
    QString temporary = scratch.Path() + "tmp";
    LocalHttpServer server{scratch.Path() + "www"};
    UserLibrary library;
    GuideSources sources{library};
    PlaylistImporter writer{path};
    GuideRefresh refresh{writer};
    std::optional<GuideRefreshOutcome> outcome;
};

TEST_F(GuideRefreshTest, DownloadsGzipAndXzGuidesThenTakesNotModified)
{
    // 20 channels of 48 programmes each make the 960 programmes checked below.
    const QByteArray xml = librarytest::GenerateGuide(20, 48, now, "web");
    std::atomic<int> full{0};
    // Builds a handler for one compressed body. It answers 304 to a request that carries the ETag
    // it handed out, and otherwise counts a full download and sends the body with that ETag.
    auto route = [&](QByteArray body) {
        return [&full, body](const QByteArray& head) {
            if (head.contains("If-None-Match: \"g1\""))
                return Reply{304, {}, {}};
            ++full;
            return Reply{200, {{"ETag", "\"g1\""}, {"Content-Type", "application/octet-stream"}}, body};
        };
    };
    server.Route("epg.xml.gz", route(librarytest::Gzip(xml)));
    server.Route("epg.xz", route(librarytest::Xz(xml)));
    // Compressed on the way only: the client inflates it.
    server.Route("epg.xml", [&](const QByteArray&) {
        return Reply{200, {{"Content-Encoding", "gzip"}}, librarytest::Gzip(xml)};
    });
    for (const char* name : {"epg.xml.gz", "epg.xz", "epg.xml"}) {
        SCOPED_TRACE(name);
        const qint64 id = sources.AddUserSource(server.Url(name));
        const GuideRefreshOutcome first = Refresh(id);
        ASSERT_EQ(first.result, GuideRefreshOutcome::Result::Imported)
            << DescribeGuideFailure(first.summary.failure).toStdString();
        EXPECT_EQ(DescribeGuideSummary(first.summary), "20 channels, 960 programmes");
        const GuideSourceRecord stored = *sources.Source(id);
        EXPECT_EQ(stored.programmeCount, 960);
        // Each import leaves no downloaded or inflated file behind in the temporary folder.
        EXPECT_TRUE(QDir(temporary).entryList(QDir::Files).isEmpty());
        if (QByteArray(name) == "epg.xml")
            continue;
        EXPECT_EQ(stored.etag, "\"g1\"");
        const int downloads = full;
        // The second request carries the stored ETag, gets 304, and must neither download again
        // nor change the stored programme count.
        const GuideRefreshOutcome second = Refresh(id);
        EXPECT_EQ(second.result, GuideRefreshOutcome::Result::NotModified);
        EXPECT_EQ(full, downloads);
        EXPECT_EQ(sources.Source(id)->programmeCount, 960);
    }
    // Two sources with the same channels: both are kept, each its own.
    EXPECT_EQ(Count("SELECT count(*) FROM guide_programmes;"), 3 * 960);
    ProgrammeGuide guide(library);
    const std::optional<qint64> channel = guide.MatchName("web7");
    ASSERT_TRUE(channel);
    // Programme 0 runs from now to now+1800, so it is the current one ten seconds in.
    EXPECT_EQ(guide.NowAndNext(*channel, now + 10).now->title, "web show 0");
}

TEST_F(GuideRefreshTest, AFailedRefreshKeepsThePreviousGuideAndSaysWhy)
{
    // Picks the reply for the next request: 0 is a valid guide, and 1 to 3 are the failures
    // checked in the loop.
    int answer = 0;
    // 5 channels of 10 give the 50 programmes the failures must leave untouched.
    const QByteArray xml = librarytest::GenerateGuide(5, 10, now, "old");
    server.Route("epg.xml", [&](const QByteArray&) {
        switch (answer) {
        case 0:
            return Reply{200, {}, xml};
        case 1:
            return Reply{404, {}, "gone"};
        case 2:
            return Reply{200, {{"Content-Type", "text/html"}}, "<html><body>maintenance</body></html>"};
        default:
            // Cut short at a tag: the server closes after what it has.
            return Reply{200, {}, librarytest::GenerateGuide(5, 10, now, "new").left(2000)};
        }
    });
    const qint64 id = sources.AddUserSource(server.Url("epg.xml"));
    ASSERT_EQ(Refresh(id).result, GuideRefreshOutcome::Result::Imported);
    const QDateTime refreshed = sources.Source(id)->refreshed;
    // The part of the stored error expected for each answer. Index 0 is the successful first
    // import and is never read.
    const char* says[] = {nullptr, "no programme guide at this address", "web page", "ends too soon"};
    for (answer = 1; answer <= 3; ++answer) {
        SCOPED_TRACE(answer);
        const GuideRefreshOutcome o = Refresh(id);
        EXPECT_EQ(o.result, GuideRefreshOutcome::Result::Failed);
        const GuideSourceRecord stored = *sources.Source(id);
        EXPECT_TRUE(stored.lastError.contains(says[answer])) << stored.lastError.toStdString();
        EXPECT_EQ(stored.lastError, DescribeGuideFailure(o.summary.failure));
        // A failed refresh does not move the refreshed time, the programme count or the "old"
        // rows. The truncated guide uses the "new" prefix, so partial rows would not be counted
        // here.
        EXPECT_EQ(stored.refreshed, refreshed);
        EXPECT_EQ(stored.programmeCount, 50);
        EXPECT_EQ(Count("SELECT count(*) FROM guide_programmes p JOIN guide_channels c ON c.id=p.channel_id "
                        "WHERE p.title LIKE 'old %';"),
                  50);
    }
}

TEST_F(GuideRefreshTest, ImportsAFileInTheBackgroundAndCanBeCancelled)
{
    // 300 channels of 300 programmes, 90000 in all, so the import runs long enough to be cancelled
    // while it is in progress.
    scratch.Write("big.xml", librarytest::GenerateGuide(300, 300, now, "big"));
    const qint64 id = sources.AddUserSource(scratch.Path() + "big.xml");
    qint64 progress = 0;
    QObject::connect(&refresh, &GuideRefresh::importProgress, [&](qint64, qint64 programmes) { progress = programmes; });
    outcome.reset();
    QElapsedTimer call;
    call.start();
    refresh.Start(*sources.Source(id));
    // Start must only queue the work; 50 ms is far less than a 90000-programme import takes.
    EXPECT_LT(call.elapsed(), 50) << "the caller waited for the import";
    ASSERT_EVENTUALLY(progress > 0, 30000);
    // Cancelling after progress has been reported must discard everything written so far, hence
    // zero rows below.
    refresh.Cancel(id);
    ASSERT_EVENTUALLY(outcome.has_value(), 30000);
    EXPECT_EQ(int(outcome->summary.failure.problem), int(PlaylistProblem::Cancelled));
    EXPECT_EQ(Count("SELECT count(*) FROM guide_programmes;"), 0);

    // The cancelled source was never imported, so it counts as due at `now`, and exactly one
    // refresh starts.
    EXPECT_EQ(refresh.StartDue(sources.Sources(), QDateTime::fromSecsSinceEpoch(now, Qt::UTC)), 1);
    // The outcome still holds the cancelled result, so the wait asks for Imported rather than just
    // any value.
    ASSERT_EVENTUALLY(outcome.has_value() && outcome->result == GuideRefreshOutcome::Result::Imported, 60000);
    EXPECT_EQ(Count("SELECT programme_count FROM guide_sources;"), 90000);
    // Read, and unchanged since: not due again.
    EXPECT_EQ(refresh.StartDue(sources.Sources(), QDateTime::currentDateTimeUtc()), 0);
}

TEST_F(GuideRefreshTest, ChangesTheListOnTheWriterThread)
{
    std::optional<std::pair<qint64, bool>> changed;
    QObject::connect(&refresh, &GuideRefresh::sourcesChanged, [&](qint64 added, bool ok) { changed = {added, ok}; });
    // The change goes through the writer. The sourcesChanged signal carries the new id and whether
    // it succeeded, and the id is checked against what GuideSources reads back.
    refresh.AddUserSource("http://g.example/epg.xml");
    ASSERT_EVENTUALLY(changed.has_value(), 10000);
    EXPECT_TRUE(changed->second);
    EXPECT_EQ(changed->first, sources.FindBySource("http://g.example/epg.xml")->id);
    changed.reset();
    refresh.RemoveUserSource(changed ? 0 : sources.Sources().front().id);
    ASSERT_EVENTUALLY(changed.has_value(), 10000);
    EXPECT_TRUE(sources.Sources().empty());
}

} // namespace
