/*
 * Checks how XMLTV guides get into the library. Time and text helpers are tested alone, then whole
 * imports run through GuideFixture, whose Import stores bytes for one source and whose Programmes
 * and Scalar read back what was kept. Each snippet import replaces the one before, so every case
 * sees only its own programmes. Broken inputs must leave the earlier guide and its count
 * untouched. XmlRunLimiter is fed in small chunks, and a child process is killed at random moments
 * to show an import never leaves half a guide.
 */
#include "GuideTestSupport.h"
#include "LibraryTestSupport.h"

#include "library/GuideInput.h"
#include "library/XmltvReader.h"
#include "library/XmltvTime.h"

#include <QBuffer>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <QXmlStreamReader>

namespace {

using guidetest::GuideFixture;
using guidetest::kNow;

// Puts the body inside a tv root after a prolog; the default declares UTF-8, and the encoding
// cases pass another.
QByteArray Tv(const QByteArray& body, const QByteArray& prolog = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>")
{
    return prolog + "\n<tv>\n" + body + "\n</tv>\n";
}

TEST(XmltvTime, ReadsTheFormsGuidesUse)
{
    struct Case {
        const char* text;
        const char* utc; // null: not a time
    };
    // An offset moves local time to UTC: 20:00 at -0530 adds five and a half hours, giving 01:30
    // the next day. A missing zone, Z and GMT all mean UTC; a named zone such as CET, an offset
    // past +2400 or a date that does not exist gives no time.
    const Case cases[] = {
        {"20261213200000 +0100", "2026-12-13 19:00:00"},
        {"20261213200000 -0530", "2026-12-14 01:30:00"},
        {"20261213200000+0100", "2026-12-13 19:00:00"},
        {"20261213200000 +01:00", "2026-12-13 19:00:00"},
        {"20261213200000", "2026-12-13 20:00:00"},       // no zone: UTC
        {"202612132000 +0100", "2026-12-13 19:00:00"},   // no seconds
        {"2026121320", "2026-12-13 20:00:00"},
        {"20261213", "2026-12-13 00:00:00"},
        {"20261213200000 Z", "2026-12-13 20:00:00"},
        {"20261213200000 GMT", "2026-12-13 20:00:00"},
        {" 20260329013000 +0000 ", "2026-03-29 01:30:00"},
        {"20261313200000 +0100", nullptr},  // month 13
        {"20260230120000", nullptr},        // 30 February
        {"2026121320000 +0100", nullptr},   // odd digits
        {"20261213200000 CET", nullptr},
        {"20261213200000 +2500", nullptr},
        {"", nullptr},
        {"tomorrow", nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<qint64> t = xmltv::ParseTime(QString::fromLatin1(c.text));
        if (c.utc) {
            ASSERT_TRUE(t) << c.text;
            EXPECT_EQ(guidetest::Utc(*t), c.utc) << c.text;
        } else {
            // GoogleTest evaluates the streamed message only when the expectation fails, which is
            // when t holds a value.
            EXPECT_FALSE(t) << c.text << " read as " << guidetest::Utc(*t).toStdString();
        }
    }
}

// What a snippet of XMLTV leaves in the library, read at kNow.
// A text cut at its cap is as clean as any other: no space or half of a
// character at its end, and cleaning it again changes nothing.
TEST(XmltvText, ACutTextEndsCleanly)
{
    struct Case {
        const char* label;
        QString text;
        qsizetype cap;
        QString expected;
    };
    // Spaces fold before the cut, so "ab \n\t cd" at cap 3 is "ab " and loses its space. In "ab "
    // plus an emoji, the surrogate pair sits at offsets 3 and 4: cap 4 would split it, so the high
    // half goes and then the space, while cap 5 keeps the whole pair.
    const Case cases[] = {
        {"the cut lands after a space", "abc def", 4, "abc"},
        {"the cut lands after folded spaces", "ab \n\t cd", 3, "ab"},
        {"the cut lands inside a pair after a space", "ab \U0001F600", 4, "ab"},
        {"room for the whole pair", "ab \U0001F600", 5, "ab \U0001F600"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString cut = xmltv::CleanText(c.text, c.cap);
        EXPECT_EQ(cut, c.expected);
        EXPECT_EQ(xmltv::CleanText(cut, c.cap), cut);
    }
}

TEST_F(GuideFixture, ImportsXmltvSnippets)
{
    struct Case {
        const char* label;
        QByteArray xml;
        QStringList programmes;
    };
    // Expected lines give channel, UTC start, UTC stop and title, then sub-title and description
    // after bars. In the first case, 20:30 with no zone is UTC and 15:00 at -0600 is 21:00 UTC. A
    // missing stop takes the next start on that channel, whatever the file order: A1 ends at A2's
    // 21:00, B1 plays no part, and A3 ends where it starts. Of two programmes with the same start
    // on a channel, the first read stays.
    const Case cases[] = {
        {"offsets, no seconds, no zone",
         Tv("<programme start=\"20261213200000 +0100\" stop=\"202612132130 +0100\" channel=\"a\"><title>One</title></programme>"
            "<programme start=\"20261213203000\" stop=\"20261213150000 -0600\" channel=\"a\"><title>Two</title></programme>"),
         {"a 2026-12-13 19:00:00 2026-12-13 20:30:00 One", "a 2026-12-13 20:30:00 2026-12-13 21:00:00 Two"}},
        {"a missing stop is the next start of the same channel",
         Tv("<programme start=\"20261213200000 +0000\" channel=\"a\"><title>A1</title></programme>"
            "<programme start=\"20261213203000 +0000\" stop=\"20261213210000 +0000\" channel=\"b\"><title>B1</title></programme>"
            "<programme start=\"20261213220000 +0000\" channel=\"a\"><title>A3</title></programme>"
            "<programme start=\"20261213210000 +0000\" stop=\"20261213214500 +0000\" channel=\"a\"><title>A2</title></programme>"),
         {"a 2026-12-13 20:00:00 2026-12-13 21:00:00 A1", "a 2026-12-13 21:00:00 2026-12-13 21:45:00 A2",
          "a 2026-12-13 22:00:00 2026-12-13 22:00:00 A3", "b 2026-12-13 20:30:00 2026-12-13 21:00:00 B1"}},
        {"overlapping programmes stay; the same start twice keeps the first",
         Tv("<programme start=\"20261213200000\" stop=\"20261213220000\" channel=\"a\"><title>Film</title></programme>"
            "<programme start=\"20261213210000\" stop=\"20261213211000\" channel=\"a\"><title>News flash</title></programme>"
            "<programme start=\"20261213200000\" stop=\"20261213203000\" channel=\"a\"><title>Repeat</title></programme>"),
         {"a 2026-12-13 20:00:00 2026-12-13 22:00:00 Film", "a 2026-12-13 21:00:00 2026-12-13 21:10:00 News flash"}},
        {"entities, CDATA and markup in texts; first title, sub-title and description",
         Tv("<programme start=\"20261213200000\" stop=\"20261213210000\" channel=\"a\">"
            "<title lang=\"en\">Tom &amp; Jerry &#233;&#x20AC;</title><title lang=\"de\">Tom und Jerry</title>"
            "<sub-title><![CDATA[<Part> 1 & 2]]></sub-title>"
            "<desc>  Two\n\tlines, <b>bold</b>  &lt;end&gt; </desc><desc>second</desc>"
            "<credits><actor>Someone</actor></credits></programme>"),
         {"a 2026-12-13 20:00:00 2026-12-13 21:00:00 Tom & Jerry é€ | <Part> 1 & 2 | Two lines, bold <end>"}},
        {"an undeclared HTML entity in a guide with a DOCTYPE",
         "<?xml version=\"1.0\"?><!DOCTYPE tv SYSTEM \"xmltv.dtd\"><tv><programme start=\"20261213200000\" "
         "stop=\"20261213210000\" channel=\"a\"><title>Late&nbsp;Show</title></programme></tv>",
         {"a 2026-12-13 20:00:00 2026-12-13 21:00:00 Late Show"}},
        {"Latin-1 declared in the prolog",
         Tv("<programme start=\"20261213200000\" stop=\"20261213210000\" channel=\"caf\xe9\"><title>D\xe9j\xe0 vu</title></programme>",
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"),
         {"café 2026-12-13 20:00:00 2026-12-13 21:00:00 Déjà vu"}},
        {"windows-1252 declared in the prolog",
         Tv("<programme start=\"20261213200000\" stop=\"20261213210000\" channel=\"a\"><title>\x80 5 \x96 cheap</title></programme>",
            "<?xml version=\"1.0\" encoding=\"windows-1252\"?>"),
         {"a 2026-12-13 20:00:00 2026-12-13 21:00:00 € 5 – cheap"}},
        {"unreadable starts and missing channels are skipped; undeclared channels are kept",
         Tv("<programme start=\"soon\" stop=\"20261213210000\" channel=\"a\"><title>Bad</title></programme>"
            "<programme start=\"20261213200000\" stop=\"20261213210000\"><title>Nowhere</title></programme>"
            "<programme start=\"20261213200000\" stop=\"20261213210000\" channel=\"ghost\"><title>Ghost</title></programme>"),
         {"ghost 2026-12-13 20:00:00 2026-12-13 21:00:00 Ghost"}},
        {"programmes that ended more than two days ago are not kept",
         Tv("<programme start=\"20261211100000\" stop=\"20261211113000\" channel=\"a\"><title>Old</title></programme>"
            "<programme start=\"20261211113000\" stop=\"20261211130000\" channel=\"a\"><title>Recent</title></programme>"
            "<programme start=\"20261209100000\" channel=\"a\"><title>Old without stop</title></programme>"
            "<programme start=\"20261209110000\" stop=\"20261209100000\" channel=\"a\"><title>Stop before start</title></programme>"),
         {"a 2026-12-11 11:30:00 2026-12-11 13:00:00 Recent"}},
    };
    // Only the first title, sub-title and description count; entities and CDATA are decoded, inner
    // tags give up their text, and spaces fold. A declared Latin-1 or windows-1252 prolog decides
    // how the bytes are read. A programme with an unreadable start or no channel is skipped, but
    // one on a channel never declared is kept. The last case keeps only Recent, whose stop lies
    // within the two days.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const GuideImportSummary summary = Import(c.xml);
        ASSERT_TRUE(summary.ok()) << DescribeGuideFailure(summary.failure).toStdString();
        EXPECT_EQ(Programmes(), c.programmes);
        // The summary counts only the programmes actually stored, not the skipped or dropped ones.
        EXPECT_EQ(summary.programmes, c.programmes.size());
    }
    // After nine imports into one source there is still a single row, holding the last import's
    // count of one.
    EXPECT_EQ(Scalar("SELECT programme_count FROM guide_sources;").toInt(), 1);
    // The programme with an unreadable start is skipped; the other, with no stop, still imports.
    EXPECT_EQ(Import(Tv("<programme start=\"x\" channel=\"a\"/><programme channel=\"a\" start=\"20261213200000\"/>")).skipped, 1);
}

TEST_F(GuideFixture, KeepsChannelsWithTheirDisplayNames)
{
    // one.uk names BBC One twice and has a blank name; its second channel element adds to the same
    // channel, and the channel with no id is dropped, leaving two.
    const GuideImportSummary summary = Import(Tv(
        "<channel id=\"one.uk\"><display-name lang=\"en\">BBC One</display-name><display-name>BBC 1</display-name>"
        "<display-name>BBC One</display-name><display-name>  </display-name><icon src=\"x\"/></channel>"
        "<channel id=\"two.uk\"><display-name>Two</display-name></channel>"
        "<channel id=\"one.uk\"><display-name>BBC One HD</display-name></channel>"
        "<channel><display-name>No id</display-name></channel>"));
    ASSERT_TRUE(summary.ok());
    EXPECT_EQ(summary.channels, 2);
    EXPECT_EQ(DescribeGuideSummary(summary), "2 channels, 0 programmes");
    sqlite::Statement s = library.Database().Prepare(
        "SELECT c.xmltv_id, group_concat(n.name, '/') FROM guide_channels c JOIN guide_channel_names n "
        "ON n.channel_id=c.id GROUP BY c.id ORDER BY c.id;");
    QStringList rows;
    while (s.Step() == SQLITE_ROW)
        rows << s.Text(0) + " " + s.Text(1);
    EXPECT_EQ(rows, QStringList({"one.uk BBC One/BBC 1/BBC One HD", "two.uk Two"}));
}

TEST_F(GuideFixture, AFailedImportKeepsThePreviousGuide)
{
    // The sizes checked in these tests show that a generated guide holds the product of its first
    // two arguments in programmes: 3 and 10 give 30.
    const QByteArray good = librarytest::GenerateGuide(3, 10, kNow, "old");
    ASSERT_TRUE(Import(good).ok());
    const QStringList before = Programmes();
    ASSERT_EQ(before.size(), 30);
    const QByteArray fresh = librarytest::GenerateGuide(3, 10, kNow, "new");
    QByteArray damagedGzip = librarytest::Gzip(fresh);
    // XOR with 0x5A flips bits of the middle byte, so the stream keeps its full length but cannot
    // be decoded.
    damagedGzip[damagedGzip.size() / 2] = char(damagedGzip[damagedGzip.size() / 2] ^ 0x5A);
    struct Case {
        const char* label;
        QByteArray bytes;
        PlaylistProblem problem;
        const char* says;
    };
    // Truncated plain, gzip or xz data and a broken document give CannotRead; an HTML page,
    // another root, no bytes at all or a bzip2 header give NotAPlaylist. Each failure's text must
    // contain the listed words.
    const Case cases[] = {
        {"cut short", fresh.left(fresh.size() * 2 / 3), PlaylistProblem::CannotRead, "ends too soon"},
        {"gzip cut short", librarytest::Gzip(fresh).chopped(100), PlaylistProblem::CannotRead, "cut short"},
        {"xz cut short", librarytest::Xz(fresh).chopped(100), PlaylistProblem::CannotRead, "cut short"},
        {"gzip damaged", damagedGzip, PlaylistProblem::CannotRead, "damaged"},
        {"not well-formed", Tv("<programme start=\"20261213200000\" channel=\"a\"><title>x</programme>"),
         PlaylistProblem::CannotRead, "not well-formed"},
        {"a web page", "<!DOCTYPE html><html><body>Maintenance</body></html>", PlaylistProblem::NotAPlaylist, "web page"},
        {"another root", "<?xml version=\"1.0\"?><rss><channel/></rss>", PlaylistProblem::NotAPlaylist, "<tv>"},
        {"empty", "", PlaylistProblem::NotAPlaylist, "empty"},
        {"bzip2", "BZh91AY&SY", PlaylistProblem::NotAPlaylist, "other than gzip or xz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const GuideImportSummary summary = Import(c.bytes);
        EXPECT_EQ(int(summary.failure.problem), int(c.problem));
        EXPECT_TRUE(DescribeGuideFailure(summary.failure).contains(c.says))
            << DescribeGuideFailure(summary.failure).toStdString();
        // After every failed attempt the earlier 30 programmes and their stored count must still
        // be there.
        EXPECT_EQ(Programmes(), before);
        EXPECT_EQ(Scalar("SELECT programme_count FROM guide_sources;").toInt(), 30);
    }
}

TEST_F(GuideFixture, ReadsGzipAndXzByContentWhateverTheName)
{
    const QByteArray xml = librarytest::GenerateGuide(4, 20, kNow, "z");
    // Two gzip members, as `cat a.gz b.gz` makes.
    const QByteArray twoMembers = librarytest::Gzip(xml.left(1000)) + librarytest::Gzip(xml.mid(1000));
    // Each name claims a format other than its content, so the reader must go by the bytes. The
    // last entry is two gzip members back to back, which must read as one document.
    const std::pair<const char*, QByteArray> files[] = {
        {"guide.xml", librarytest::Gzip(xml)}, {"guide.gz", librarytest::Xz(xml)}, {"guide.xz", xml},
        {"guide.dat", twoMembers}};
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        const GuideImportSummary summary = Import(bytes, kNow, name);
        ASSERT_TRUE(summary.ok()) << DescribeGuideFailure(summary.failure).toStdString();
        EXPECT_EQ(summary.programmes, 80);
        EXPECT_EQ(Programmes().size(), 80);
    }
}

// A runaway field never reaches the reader whole, and what is cut stays
// well-formed XML whatever the run is made of.
TEST(XmlRunLimiter, CutsLongRunsAndKeepsTheDocumentWellFormed)
{
    // Each repeat holds a two-byte UTF-8 character and an entity, so a cut at 16 bytes can fall
    // inside either.
    const QByteArray longText = QByteArray("caf\xc3\xa9 &amp; ").repeated(20);
    struct Case {
        const char* label;
        QByteArray run; // placed inside <d>...</d>
    };
    // The CDATA and comment runs are full of the characters their closers are made of, and the
    // last comment ends in spaced dashes just before its closer.
    const Case cases[] = {
        {"text with entities and two-byte characters", longText},
        {"CDATA", "<![CDATA[" + QByteArray("a]b-c>d").repeated(30) + "]]]>"},
        {"a comment", "<!--" + QByteArray("a-b>c").repeated(30) + "-->after"},
        {"a comment ending in dashes", "<!--" + QByteArray("x").repeated(60) + "- - -->"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QByteArray doc = "<tv><d>" + c.run + "</d><e>kept</e></tv>";
        // One byte, seven bytes or the whole document per call shows the result does not depend on
        // where chunks split.
        for (qsizetype chunk : {qsizetype(1), qsizetype(7), doc.size()}) {
            XmlRunLimiter limiter(16);
            QByteArray out;
            char buffer[64];
            for (qsizetype at = 0; at < doc.size();) {
                const qsizetype n = std::min(chunk, doc.size() - at);
                qsizetype taken = 0;
                // Filter stops early when the 64-byte buffer fills. It returns the bytes it wrote
                // and sets consumed to the input it took, so the rest of the chunk is offered
                // again.
                while (taken < n) {
                    qsizetype consumed = 0;
                    const qsizetype written = limiter.Filter(doc.constData() + at + taken, n - taken, buffer,
                                                             sizeof buffer, consumed);
                    ASSERT_GE(written, 0);
                    out.append(buffer, written);
                    taken += consumed;
                }
                at += n;
            }
            EXPECT_TRUE(limiter.CutSomething());
            // Every run is over 60 bytes and the output must be at least 41 bytes shorter, so each
            // run was really cut.
            EXPECT_LT(out.size(), doc.size() - 40);
            QXmlStreamReader xml(out);
            QString e;
            while (!xml.atEnd()) {
                if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"e")
                    e = xml.readElementText();
            }
            // The output must still parse, and the element after the cut run must keep its text.
            EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString() << " in " << out.toStdString();
            EXPECT_EQ(e, "kept");
        }
    }
    XmlRunLimiter limiter(16);
    // An attribute running past kMaxTagBytes inside a tag makes Filter return -1.
    const QByteArray hugeTag = "<tv a=\"" + QByteArray(XmlRunLimiter::kMaxTagBytes + 10, 'x');
    QByteArray out(hugeTag.size(), Qt::Uninitialized);
    qsizetype consumed = 0;
    EXPECT_EQ(limiter.Filter(hugeTag.constData(), hugeTag.size(), out.data(), out.size(), consumed), -1);
}

TEST_F(GuideFixture, CutsARunawayDescriptionWithoutHoldingIt)
{
    // 21 bytes repeated a million times, sent once as text and once as CDATA inside gzip.
    const QByteArray runaway = QByteArray("all work and no play ").repeated(1'000'000); // 21 MB
    const GuideImportSummary summary = Import(librarytest::Gzip(
        Tv("<programme start=\"20261213200000\" stop=\"20261213210000\" channel=\"a\"><title>Long</title><desc>"
           + runaway + "</desc></programme><programme start=\"20261213210000\" stop=\"20261213220000\" "
           "channel=\"a\"><title>Next</title><desc><![CDATA[" + runaway + "]]></desc></programme>")));
    ASSERT_TRUE(summary.ok()) << DescribeGuideFailure(summary.failure).toStdString();
    // The longest stored description is exactly the cap, and both titles being stored shows
    // reading went on after each cut.
    EXPECT_EQ(Scalar("SELECT max(length(description)) FROM guide_programmes;").toInt(),
              XmltvReader::kMaxDescriptionLength);
    EXPECT_EQ(Scalar("SELECT group_concat(title, ',') FROM guide_programmes;"), "Long,Next");
}

// A process killed at any moment of an import leaves either the previous
// guide or the new one, never a mix, and a sound database and title index.
TEST_F(GuideFixture, AnImportKilledAtRandomMomentsLeavesAWholeGuide)
{
    // The source starts with 100 old programmes; the check below finds them by the "old " title
    // prefix.
    ASSERT_TRUE(Import(librarytest::GenerateGuide(5, 20, kNow, "old")).ok());
    // 200 times 300 gives 60000 programmes, so an import takes a while to write.
    scratch.Write("new.xml", librarytest::GenerateGuide(200, 300, kNow, "new"));
    // The seed is traced so a failing run can be repeated with the same delays.
    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    QRandomGenerator random(seed);
    int killedMidway = 0;
    // Moments spread from the start of the import to past its end, so some
    // land inside it however fast this machine imports.
    const int delaysMs[] = {0, 20, 50, 100, 200, 400, 800, 1200};
    for (const int delayMs : delaysMs) {
        QProcess child;
        // The child imports new.xml into the same database and source. Waiting for its first
        // output makes sure it has started before the delay begins.
        child.start(GUIDE_IMPORT_CHILD,
                    {path, QString::number(sourceId), scratch.Path() + "new.xml", QString::number(kNow)});
        ASSERT_TRUE(child.waitForReadyRead(10000)) << child.readAllStandardError().toStdString();
        // bounded(0, 20) adds 0 to 19 ms to each delay.
        QThread::msleep(delayMs + random.bounded(0, 20));
        // Read before the kill, so a child that had already finished is not counted as killed
        // midway.
        const bool running = child.state() == QProcess::Running;
        child.kill();
        child.waitForFinished(10000);

        UserLibrary after;
        ASSERT_TRUE(after.Open(path));
        // The database must pass SQLite's integrity check, and the full-text integrity-check
        // command on guide_titles must succeed.
        sqlite::Statement check = after.Database().Prepare("PRAGMA integrity_check;");
        ASSERT_EQ(check.Step(), SQLITE_ROW);
        EXPECT_EQ(check.Text(0), "ok");
        EXPECT_TRUE(after.Database().Execute("INSERT INTO guide_titles(guide_titles) VALUES('integrity-check');"))
            << after.Database().ErrorMessage().toStdString();
        sqlite::Statement count = after.Database().Prepare(
            "SELECT count(*), sum(title LIKE 'old %'), (SELECT programme_count FROM guide_sources) FROM guide_programmes;");
        ASSERT_EQ(count.Step(), SQLITE_ROW);
        const qint64 total = count.Int64(0);
        // The stored programme_count must match the rows present in either outcome.
        EXPECT_EQ(count.Int64(2), total);
        // Exactly the 100 old programmes means the new import was undone; this counts only if the
        // child was still running.
        if (count.Int64(1) == 100 && total == 100) {
            killedMidway += running ? 1 : 0;
        } else {
            // Otherwise the new guide must be whole with no old title. The library is let go and
            // the old guide imported again, so the next kill has something to fall back to.
            EXPECT_EQ(total, 60000);
            EXPECT_EQ(count.Int64(1), 0);
            after = UserLibrary();
            ASSERT_TRUE(Import(librarytest::GenerateGuide(5, 20, kNow, "old")).ok());
        }
    }
    // At least one kill must land during an import, or nothing was shown about interrupted
    // imports.
    EXPECT_GT(killedMidway, 0) << "no kill came during an import";
}

} // namespace
