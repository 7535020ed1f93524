/*
 * Checks the stored guide as the player reads it: now and next and programme lists through
 * ProgrammeGuide, the query plans behind them, and title search. It also checks times written in a
 * local zone, the guide sources drawn from playlists and the user, and when each source is due to
 * be read again.
 */
#include "GuideTestSupport.h"
#include "LibraryTestSupport.h"

#include "library/GuideFormat.h"
#include "library/ProgrammeGuide.h"
#include "library/RefreshPolicy.h"

#include <QElapsedTimer>

namespace {

using guidetest::GuideFixture;
using guidetest::kNow;

QByteArray Programme(const char* start, const char* stop, const char* title)
{
    return QByteArray("<programme channel=\"c\" start=\"") + start + "\" stop=\"" + stop + "\"><title>" + title
         + "</title></programme>";
}

// "yyyy-MM-dd HH:mm" in UTC as seconds since the epoch.
qint64 At(const char* utc)
{
    const QString text = QString::fromLatin1(utc);
    return QDateTime(QDate::fromString(text.left(10), "yyyy-MM-dd"), QTime::fromString(text.mid(11), "HH:mm"), Qt::UTC)
        .toSecsSinceEpoch();
}

TEST_F(GuideFixture, TellsWhatIsOnNowAndNext)
{
    ASSERT_TRUE(Import("<tv><channel id=\"c\"><display-name>C</display-name></channel>"
                       + Programme("20261213180000", "20261213190000", "Early")
                       + Programme("20261213200000", "20261213220000", "Film")
                       + Programme("20261213210000", "20261213211000", "Flash")
                       + Programme("20261213220000", "20261213230000", "Late") + "</tv>")
                    .ok());
    ProgrammeGuide guide(library);
    const qint64 channel = *guide.MatchName("C");
    struct Case {
        const char* at;
        const char* now;
        const char* next;
    };
    // At 21:05 Flash, the later of the two overlapping starts, is now; at 23:30 nothing follows,
    // so next is empty too.
    const Case cases[] = {
        {"2026-12-13 17:00", nullptr, "Early"},
        {"2026-12-13 18:00", "Early", "Film"},
        {"2026-12-13 19:30", nullptr, "Film"},      // a gap
        {"2026-12-13 20:30", "Film", "Flash"},
        {"2026-12-13 21:05", "Flash", "Late"},      // the later of two overlapping
        {"2026-12-13 21:30", "Film", "Late"},
        {"2026-12-13 23:30", nullptr, nullptr},     // the end of the guide
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        const NowNext nn = guide.NowAndNext(channel, At(c.at));
        EXPECT_EQ(nn.now ? nn.now->title : QString(), c.now ? QString(c.now) : QString());
        EXPECT_EQ(nn.next ? nn.next->title : QString(), c.next ? QString(c.next) : QString());
    }
    std::vector<QString> titles;
    // A list from 18:30 still holds Early, which is running then.
    for (const GuideProgramme& p : guide.Programmes(channel, At("2026-12-13 18:30")))
        titles.push_back(p.title);
    EXPECT_EQ(titles, std::vector<QString>({"Early", "Film", "Flash", "Late"}));
    // From 19:00 to 21:00 only Film counts: Early ends at 19:00 and Flash starts at 21:00.
    EXPECT_EQ(guide.Programmes(channel, At("2026-12-13 19:00"), At("2026-12-13 21:00")).size(), 1u);
}

// Now and next runs for every tooltip: through the index, never a scan.
TEST_F(GuideFixture, AnswersNowAndNextThroughTheIndex)
{
    // The queries take the shape of a now lookup (latest start at or before the time, stop after
    // it) and a next lookup (earliest later start).
    for (const char* sql : {"EXPLAIN QUERY PLAN SELECT * FROM guide_programmes WHERE channel_id=1 AND start<=5 AND "
                            "stop>5 ORDER BY start DESC LIMIT 1;",
                            "EXPLAIN QUERY PLAN SELECT * FROM guide_programmes WHERE channel_id=1 AND start>5 "
                            "ORDER BY start LIMIT 1;"}) {
        sqlite::Statement plan = library.Database().Prepare(sql);
        QString detail;
        while (plan.Step() == SQLITE_ROW)
            detail += plan.Text(3) + "\n";
        EXPECT_TRUE(detail.contains("USING INDEX guide_programmes_by_channel")) << detail.toStdString();
        // A TEMP B-TREE step would mean SQLite sorts the rows itself rather than reading them in
        // index order.
        EXPECT_FALSE(detail.contains("TEMP B-TREE")) << detail.toStdString();
    }
}

TEST_F(GuideFixture, FindsProgrammesByTitleWords)
{
    ASSERT_TRUE(Import("<tv>" + Programme("20261213200000", "20261213210000", "Tatort: Mörderische Straße")
                       + Programme("20261213210000", "20261213220000", "Die Sendung mit der Maus")
                       + Programme("20261212080000", "20261212090000", "Maus gestern") + "</tv>")
                    .ok());
    ProgrammeGuide guide(library);
    // Searches run at kNow; Maus gestern ended the day before and is never found.
    auto titles = [&](const QString& query) {
        QStringList found;
        for (const GuideProgramme& p : guide.SearchTitles(query, kNow))
            found << p.title;
        return found;
    };
    EXPECT_EQ(titles("maus"), QStringList{"Die Sendung mit der Maus"});
    // Words match as prefixes and without accents: morder finds Mörderische, stra finds Straße.
    EXPECT_EQ(titles("morder stra"), QStringList{"Tatort: Mörderische Straße"});
    // Quotes, a bracket and a star in the query do not break the search.
    EXPECT_EQ(titles("\"Tatort\" (*"), QStringList{"Tatort: Mörderische Straße"});
    EXPECT_TRUE(titles("  ").isEmpty());
    // A new import of the source replaces what the index finds.
    ASSERT_TRUE(Import("<tv>" + Programme("20261213200000", "20261213210000", "Neue Maus") + "</tv>").ok());
    EXPECT_EQ(titles("maus"), QStringList{"Neue Maus"});
    EXPECT_TRUE(titles("tatort").isEmpty());
}

TEST(GuideFormat, WritesNowAndNextInTheLocalZone)
{
    const QTimeZone berlin("Europe/Berlin");
    ASSERT_TRUE(berlin.isValid());
    auto programme = [](const char* title, const char* start, const char* stop) {
        GuideProgramme p;
        p.title = title;
        p.start = At(start);
        p.stop = At(stop);
        return p;
    };
    // Winter (+1), summer (+2), and the night the clocks go forward.
    EXPECT_EQ(guideformat::Line("Now", programme("News", "2026-12-13 19:00", "2026-12-13 20:00"), berlin),
              QString::fromUtf8("Now: News (20:00–21:00)"));
    // Summer is +2 in Berlin, so 18:15 UTC reads 20:15.
    EXPECT_EQ(guideformat::Line("Jetzt", programme("Film", "2026-07-01 18:15", "2026-07-01 19:45"), berlin),
              QString::fromUtf8("Jetzt: Film (20:15–21:45)"));
    // On 29 March the clocks go forward at 01:00 UTC: 00:30 UTC is 01:30 on +1, and 01:30 UTC is
    // 03:30 on +2.
    EXPECT_EQ(guideformat::TimeRange(At("2026-03-29 00:30"), At("2026-03-29 01:30"), berlin),
              QString::fromUtf8("01:30–03:30"));
    // On 25 October they go back at 01:00 UTC: 00:30 UTC is 02:30 on +2, and 01:30 UTC is 02:30 on
    // +1, so both ends read the same.
    EXPECT_EQ(guideformat::TimeRange(At("2026-10-25 00:30"), At("2026-10-25 01:30"), berlin),
              QString::fromUtf8("02:30–02:30"));
    // Equal start and stop print one time.
    EXPECT_EQ(guideformat::TimeRange(At("2026-12-13 19:00"), At("2026-12-13 19:00"), berlin), "20:00");

    NowNext nn;
    // With neither programme the text is empty; with only next there is one line; with both, now
    // comes first.
    EXPECT_EQ(guideformat::NowNextText(nn, "Now", "Next", berlin), "");
    nn.next = programme("Late", "2026-12-13 21:00", "2026-12-13 21:45");
    EXPECT_EQ(guideformat::NowNextText(nn, "Now", "Next", berlin), QString::fromUtf8("Next: Late (22:00–22:45)"));
    nn.now = programme("News", "2026-12-13 19:00", "2026-12-13 21:00");
    EXPECT_EQ(guideformat::NowNextText(nn, "Now", "Next", berlin),
              QString::fromUtf8("Now: News (20:00–22:00)\nNext: Late (22:00–22:45)"));

    // The list starts at yesterday's midnight, local time.
    EXPECT_EQ(guidetest::Utc(guideformat::ListStart(At("2026-12-13 23:30"), berlin)), "2026-12-12 23:00:00");
    // 23:30 UTC on 13 December is 00:30 on the 14th in Berlin, so the list starts at 00:00 on the
    // 13th, which is 23:00 UTC on the 12th. 10:00 UTC on 30 March is on +2, but midnight on the
    // 29th is still on +1, which is 23:00 UTC on the 28th.
    EXPECT_EQ(guidetest::Utc(guideformat::ListStart(At("2026-03-30 10:00"), berlin)), "2026-03-28 23:00:00");
}

TEST_F(GuideFixture, KeepsSourcesOfPlaylistsAndOfTheUser)
{
    // The fixture's own file is a user source from the start, so every list shows it with the user
    // mark.
    GuideSources sources(library);
    const qint64 a = library.AddPlaylist("A", "http://lists.example/a.m3u");
    const qint64 b = library.AddPlaylist("B", "http://lists.example/b.m3u");
    auto setGuides = [&](qint64 playlist, const char* guides) {
        // guide_addresses holds a playlist's guide addresses, one per line.
        sqlite::Statement s = library.Database().Prepare("UPDATE playlists SET guide_addresses=? WHERE id=?;");
        s.Bind(1, QString(guides));
        s.Bind(2, playlist);
        ASSERT_TRUE(s.Run());
    };
    auto list = [&] {
        QStringList rows;
        for (const GuideSourceRecord& r : sources.Sources())
            rows << r.source + (r.fromUser ? " user" : "") + (r.fromPlaylist ? " playlist" : "");
        rows.sort();
        return rows;
    };
    setGuides(a, "http://g.example/1.xml.gz\nhttp://g.example/2.xml");
    setGuides(b, "http://g.example/2.xml");
    // 2.xml, named by both playlists, becomes a single source.
    ASSERT_TRUE(sources.SyncWithPlaylists());
    const QString file = scratch.Path() + "guide.xml";
    EXPECT_EQ(list(), QStringList({file + " user", "http://g.example/1.xml.gz playlist", "http://g.example/2.xml playlist"}));
    EXPECT_EQ(sources.SourcesOfPlaylist(b), QList<qint64>{sources.FindBySource("http://g.example/2.xml")->id});

    // The user adds a guide a playlist names too, then a playlist drops both of its.
    const qint64 one = sources.AddUserSource(" http://g.example/1.xml.gz ");
    EXPECT_EQ(one, sources.FindBySource("http://g.example/1.xml.gz")->id);
    // The import fills the fixture's source, so removing it below has a guide to delete.
    ASSERT_TRUE(Import(librarytest::GenerateGuide(2, 3, kNow, "x")).ok());
    // Once a drops both addresses, 1.xml.gz lives on through its user mark alone and 2.xml through
    // playlist b.
    setGuides(a, "");
    ASSERT_TRUE(sources.SyncWithPlaylists());
    EXPECT_EQ(list(), QStringList({file + " user", "http://g.example/1.xml.gz user", "http://g.example/2.xml playlist"}));

    // Removing the user's mark from a source no playlist names removes it and its guide.
    ASSERT_TRUE(sources.RemoveUserSource(sourceId));
    ASSERT_TRUE(sources.RemoveUserSource(one));
    EXPECT_EQ(list(), QStringList({"http://g.example/2.xml playlist"}));
    EXPECT_EQ(Scalar("SELECT count(*) FROM guide_programmes;").toInt(), 0);
    EXPECT_EQ(Scalar("SELECT count(*) FROM guide_channels;").toInt(), 0);
    EXPECT_EQ(Scalar("SELECT count(*) FROM guide_channel_names;").toInt(), 0);
    // An id that names no source gives false.
    EXPECT_FALSE(sources.RemoveUserSource(999));
}

TEST(GuideSourcesPolicy, ReadsAddressesAfterTwelveHoursAndFilesWhenChanged)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(kNow, Qt::UTC);
    struct Case {
        const char* source;
        QDateTime refreshed;
        QDateTime fileModified;
        bool due;
    };
    // A web address is due when it was never read, when 12 hours or more have passed, or when its
    // last read lies in the future; 11 hours is too soon. A file is due when it was never read or
    // has changed since it was last read.
    const Case cases[] = {
        {"http://g.example/a.xml", {}, {}, true},
        {"http://g.example/a.xml", now.addSecs(-11 * 3600), {}, false},
        {"https://g.example/a.xml", now.addSecs(-12 * 3600), {}, true},
        {"http://g.example/a.xml", now.addDays(2), {}, true},
        {"/home/user/guide.xml", {}, {}, true},
        {"/home/user/guide.xml", now.addDays(-5), now.addDays(-6), false},
        {"/home/user/guide.xml", now.addDays(-5), now.addDays(-1), true},
    };
    for (const Case& c : cases) {
        GuideSourceRecord source;
        source.source = c.source;
        source.refreshed = c.refreshed;
        EXPECT_EQ(guidesources::IsDue(source, now, c.fileModified), c.due) << c.source << " " << c.refreshed.toString().toStdString();
    }
}

} // namespace
