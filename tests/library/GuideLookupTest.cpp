/*
 * Checks answers built on one imported evening guide. GuideLookup gives a now and next for each
 * channel and must drop them after a new import. ProgrammeGuide lists the programmes, and
 * programmelisting chooses the current row, filters by words and writes times in a zone. Each
 * moment in the table gives the expected now, next and selected row.
 */
#include "GuideTestSupport.h"

#include "library/GuideLookup.h"
#include "library/ProgrammeListing.h"

namespace {

using guidetest::GuideFixture;

// Builds one programme on channel c; times without a zone are UTC, and extra is raw XML placed
// after the title.
QByteArray Programme(const char* start, const char* stop, const char* title, const char* extra = "")
{
    return QByteArray("<programme channel=\"c\" start=\"") + start + "\" stop=\"" + stop + "\"><title>" + title
         + "</title>" + extra + "</programme>";
}

// Reads "yyyy-MM-dd HH:mm" as UTC and returns seconds since the epoch.
qint64 At(const char* utc)
{
    const QString text = QString::fromLatin1(utc);
    return QDateTime(QDate::fromString(text.left(10), "yyyy-MM-dd"), QTime::fromString(text.mid(11), "HH:mm"), Qt::UTC)
        .toSecsSinceEpoch();
}

// An evening with a gap, two overlapping programmes and an end.
const QByteArray evening = "<tv><channel id=\"c\"><display-name>C</display-name></channel>"
                         + Programme("20261213180000", "20261213190000", "Early")
                         + Programme("20261213200000", "20261213220000", "Film",
                                     "<sub-title>The Return</sub-title><desc>Zoë goes back to the café.</desc>")
                         + Programme("20261213210000", "20261213211000", "Flash")
                         + Programme("20261213220000", "20261213230000", "Late") + "</tv>";

struct Moment {
    const char* at;
    const char* now;
    const char* next;
    int listed; // the row the Programme window selects
};
// A null now or next means no answer. At 19:30 the gap leaves no now, with Film next. At 21:05
// Flash, the later start, is now; at 21:30 it has ended, so Film is now again. After the guide,
// the last row, index 3, stays selected.
const Moment moments[] = {
    {"2026-12-13 17:00", nullptr, "Early", 0},
    {"2026-12-13 18:00", "Early", "Film", 0},
    {"2026-12-13 19:30", nullptr, "Film", 1},  // a gap: the next one
    {"2026-12-13 20:30", "Film", "Flash", 1},
    {"2026-12-13 21:05", "Flash", "Late", 2},  // the later of two overlapping
    {"2026-12-13 21:30", "Film", "Late", 1},
    {"2026-12-13 23:30", nullptr, nullptr, 3}, // after the guide: the last one
};

QString Title(const std::optional<GuideProgramme>& p)
{
    return p ? p->title : QString();
}

// The remembered answers are the library's at every moment, whichever
// moment was asked before: forwards, backwards and jumping about.
TEST_F(GuideFixture, RememberedNowAndNextFollowTheClock)
{
    ASSERT_TRUE(Import(evening).ok());
    GuideLookup lookup(library);
    const std::optional<qint64> channel = lookup.ForName("C");
    ASSERT_TRUE(channel);
    // The moments are walked forwards, backwards, then jumbled with moment 4 asked twice in a row.
    // This checks remembered answers against moves either way and against a repeat.
    std::vector<int> order;
    for (int i = 0; i < int(std::size(moments)); ++i)
        order.push_back(i);
    for (int i = int(std::size(moments)) - 1; i >= 0; --i)
        order.push_back(i);
    for (int i : {3, 0, 5, 2, 4, 4, 6, 1})
        order.push_back(i);
    for (int i : order) {
        const Moment& m = moments[i];
        SCOPED_TRACE(m.at);
        const NowNext nn = lookup.NowAndNext(*channel, At(m.at));
        EXPECT_EQ(Title(nn.now), m.now ? QString(m.now) : QString());
        EXPECT_EQ(Title(nn.next), m.next ? QString(m.next) : QString());
    }
}

TEST_F(GuideFixture, LookupForgetsMatchesAndProgrammesOfAReplacedGuide)
{
    ASSERT_TRUE(Import(evening).ok());
    GuideLookup lookup(library);
    EXPECT_FALSE(lookup.ForName("D"));
    const qint64 before = *lookup.ForName("C");
    EXPECT_EQ(Title(lookup.NowAndNext(before, At("2026-12-13 18:30")).now), "Early");

    ASSERT_TRUE(Import("<tv><channel id=\"c\"><display-name>C</display-name><display-name>D</display-name></channel>"
                       + Programme("20261213180000", "20261213190000", "Replaced") + "</tv>")
                    .ok());
    // Forget comes after the import and before the next questions, which must come from the new
    // guide: D and C give the same channel, and 18:30 finds Replaced.
    lookup.Forget();
    const std::optional<qint64> after = lookup.ForName("C");
    ASSERT_TRUE(after);
    EXPECT_EQ(lookup.ForName("D"), after);
    EXPECT_EQ(Title(lookup.NowAndNext(*after, At("2026-12-13 18:30")).now), "Replaced");
}

TEST_F(GuideFixture, ProgrammeListSelectsTheRunningOneAndFilters)
{
    ASSERT_TRUE(Import(evening).ok());
    ProgrammeGuide guide(library);
    // The list starts at midnight, so it holds all four programmes of the evening.
    const std::vector<GuideProgramme> list = guide.Programmes(*guide.MatchName("C"), At("2026-12-13 00:00"));
    ASSERT_EQ(list.size(), 4u);
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.at);
        EXPECT_EQ(programmelisting::CurrentIndex(list, At(m.at)), m.listed);
    }
    // An empty list has no current row and gives -1.
    EXPECT_EQ(programmelisting::CurrentIndex({}, At("2026-12-13 18:00")), -1);

    struct Filter {
        const char* typed;
        QStringList kept;
    };
    // The filter ignores case and outer spaces and searches title, sub-title and description. It
    // folds accents on both sides and keeps a programme only if every word is found in it. An
    // empty filter keeps all.
    const Filter filters[] = {
        {"", {"Early", "Film", "Flash", "Late"}},
        {"  F ", {"Film", "Flash"}},
        {"RETURN", {"Film"}},             // the sub-title
        {"zoe cafe", {"Film"}},           // the description, accents ignored
        {"Café Zoë", {"Film"}},
        {"film late", {}},                // every word in one programme
    };
    for (const Filter& f : filters) {
        SCOPED_TRACE(f.typed);
        const QStringList words = programmelisting::FilterWords(QString::fromUtf8(f.typed));
        QStringList kept;
        for (const GuideProgramme& p : list) {
            if (programmelisting::Matches(p, words))
                kept << p.title;
        }
        EXPECT_EQ(kept, f.kept);
    }
}

TEST(ProgrammeListing, DayAndTimeInTheZoneAcrossADaylightSavingChange)
{
    const QTimeZone berlin("Europe/Berlin");
    ASSERT_TRUE(berlin.isValid());
    const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    GuideProgramme p;
    // 2026-10-25 00:30 UTC to 02:30 UTC: the clocks go back at 01:00 UTC.
    p.start = At("2026-10-25 00:30");
    p.stop = At("2026-10-25 02:30");
    EXPECT_EQ(programmelisting::DayAndTime(p, berlin, english), QStringLiteral("Sun 25 Oct 02:30\u201303:30"));
}

} // namespace
