/*
 * Runs the orvantix-catalogue tool as a separate process and checks its exit codes, standard
 * output and error output. Each test gets a fresh folder named after it. Write puts input files
 * there, and Run starts the tool, waits up to a minute and captures both streams. The tests build
 * catalogues from TSV files and playlists, and read them back with list, data and decode-data.
 * They also check that a refused build leaves an existing output untouched, and that printed names
 * and addresses show control characters escaped.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <sqlite3.h>

#include "catalogue/AddressDecoder.h"

namespace {

// The line helpers drop empty lines, so a trailing newline adds no empty entry.
struct Result {
    int exitCode = -1;
    QString out;
    QString err;

    QStringList OutLines() const { return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
    QStringList ErrLines() const { return err.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
};

class CatalogueToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test's own name keeps the folders of different tests apart; removing the folder
        // first clears what an earlier run left.
        dir = QStringLiteral(ORVANTIX_TEST_WORK_DIR "/tool/") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        QDir(dir).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dir));
    }

    Result Run(const QStringList& args)
    {
        QProcess process;
        process.start(QStringLiteral(ORVANTIX_PROGRAM_DIR "/orvantix-catalogue"), args);
        EXPECT_TRUE(process.waitForFinished(60000)) << args.join(' ').toStdString();
        Result r;
        // -1 stands for a crash or kill, whose exit code says nothing.
        r.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        r.out = QString::fromUtf8(process.readAllStandardOutput());
        r.err = QString::fromUtf8(process.readAllStandardError());
        return r;
    }

    QString Write(const QString& name, const QByteArray& content)
    {
        const QString path = dir + QLatin1Char('/') + name;
        QFile file(path);
        // A failed open is only recorded; the path is still returned, so the tool is then given an
        // input that is not there.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    QString dir;
};

// The rows cover a lowercase name, an address with a query string, a Cyrillic name and address,
// and a two-word country, "Canada Local".
const QByteArray kTsv =
    "name\turl\tgenre\tcountry\n"
    "crest news\thttp://example.org/crest.m3u8\tNews\tFrance\n"
    "Alpha News\thttps://example.org/alpha?x=1&y=2\tNews\tCanada Local\n"
    "Бета\trtsp://example.org/бета\tNews\tRussia\n"
    "Bravo Music\thttp://example.org/exactly-32-bytes-of-text\tMusic\tFrance\n";

} // namespace

TEST_F(CatalogueToolTest, BuildsFromTsvAndReadsBackAsThePlayerWould)
{
    const QString db = dir + "/Main2.db";
    const Result build = Run({"build", "--tsv", Write("list.tsv", kTsv), "-o", db});
    ASSERT_EQ(build.exitCode, 0) << build.err.toStdString();
    EXPECT_TRUE(build.err.isEmpty());

    const Result all = Run({"list", db});
    ASSERT_EQ(all.exitCode, 0) << all.err.toStdString();
    // Without filters, rows come out in file order with ids from 1, each as id, name, genre,
    // country and address separated by tabs.
    EXPECT_EQ(all.OutLines(), QStringList({
        "1\tcrest news\tNews\tFrance\thttp://example.org/crest.m3u8",
        "2\tAlpha News\tNews\tCanada Local\thttps://example.org/alpha?x=1&y=2",
        QString::fromUtf8("3\tБета\tNews\tRussia\trtsp://example.org/бета"),
        "4\tBravo Music\tMusic\tFrance\thttp://example.org/exactly-32-bytes-of-text",
    }));

    // With the France filter, Bravo comes before crest because names sort without case. --country
    // Canada matches nothing, though one row says Canada Local, because the whole key must match.
    // Games is accepted but matches no row, while an unknown key fails in
    // ReadCommandsReportWhatIsMissing.
    const struct {
        const char* option;
        const char* key;
        QStringList ids;
    } groups[] = {
        {"--genre", "News", {"2", "1", "3"}}, // NOCASE: Alpha, crest, then Cyrillic bytes
        {"--country", "France", {"4", "1"}},
        {"--country", "Canada", {}},
        {"--genre", "Games", {}},
    };
    for (const auto& g : groups) {
        const Result listed = Run({"list", db, g.option, g.key});
        ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
        QStringList ids;
        for (const QString& line : listed.OutLines())
            ids << line.section(QLatin1Char('\t'), 0, 0);
        EXPECT_EQ(ids, g.ids) << g.key;
    }

    for (const QString& line : all.OutLines()) {
        // The id is the first column; data must print text whose length is a multiple of four.
        const Result data = Run({"data", db, line.section(QLatin1Char('\t'), 0, 0)});
        ASSERT_EQ(data.exitCode, 0) << data.err.toStdString();
        const QString text = data.out.trimmed();
        EXPECT_EQ(text.size() % 4, 0);
        const Result decoded = Run({"decode-data", text});
        ASSERT_EQ(decoded.exitCode, 0);
        // section from field 4 onward takes the address and everything after it, so decode-data
        // must give back exactly the address column.
        EXPECT_EQ(decoded.out, line.section(QLatin1Char('\t'), 4) + "\n");
    }
}

TEST_F(CatalogueToolTest, BuildsFromAPlaylistWithOneCountry)
{
    // CRLF line ends, an EXTVLCOPT line between an entry and its address, the group "Sports"
    // expected as the genre Sport, and an entry without a group-title expected as Other; both rows
    // take the --country given.
    const QByteArray playlist = "#EXTM3U\r\n"
                                "#EXTINF:-1 tvg-id=\"x\" group-title=\"Sports\",Kick Off (1080p)\r\n"
                                "#EXTVLCOPT:http-referrer=http://ref/\r\n"
                                "https://example.org/kick.m3u8\r\n"
                                "#EXTINF:-1,No Group\r\n"
                                "https://example.org/none.m3u8\r\n";
    const QString db = dir + "/m3u.db";
    const Result build = Run({"build", "--m3u", Write("list.m3u", playlist), "--country", "Spain Local", "-o", db});
    ASSERT_EQ(build.exitCode, 0) << build.err.toStdString();
    EXPECT_EQ(Run({"list", db}).OutLines(), QStringList({
        "1\tKick Off (1080p)\tSport\tSpain Local\thttps://example.org/kick.m3u8",
        "2\tNo Group\tOther\tSpain Local\thttps://example.org/none.m3u8",
    }));
}

TEST_F(CatalogueToolTest, BuildsFromARealPlaylist)
{
    // The shared playlist may be absent, and then the test is skipped rather than failed.
    QFile source(QStringLiteral(ORVANTIX_SHARED_DIR "/data/iptv/de.m3u"));
    if (!source.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "the shared playlist " << source.fileName().toStdString() << " is not available";
    QStringList addresses;
    // Every non-empty line that does not start with # counts as an address, so the catalogue must
    // hold exactly these.
    for (const QByteArray& line : source.readAll().split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (!trimmed.isEmpty() && !trimmed.startsWith('#'))
            addresses << QString::fromUtf8(trimmed);
    }
    const QString db = dir + "/de.db";
    ASSERT_EQ(Run({"build", "--m3u", source.fileName(), "--country", "Germany", "-o", db}).exitCode, 0);
    const QStringList lines = Run({"list", db, "--country", "Germany"}).OutLines();
    ASSERT_EQ(lines.size(), addresses.size());
    QStringList listed;
    for (const QString& line : lines)
        listed << line.section(QLatin1Char('\t'), 4);
    // Both lists are sorted because the catalogue's order need not match the playlist's.
    listed.sort();
    addresses.sort();
    EXPECT_EQ(listed, addresses);
}

TEST_F(CatalogueToolTest, FailedBuildsLeaveTheOutputAsItWas)
{
    // Every failing build below writes to this file, and it must still hold exactly this text at
    // the end.
    const QString out = Write("Main2.db", "previous catalogue");
    const QString badKey = Write("bad.tsv", "name\turl\tgenre\tcountry\n"
                                            "Fine\thttp://a\tNews\tUSA\n"
                                            "Wrong\thttp://b\tnews\tUSA\n");
    const QString playlist = Write("list.m3u", "#EXTM3U\nhttp://a\n");
    const QByteArray writesFile = "av://lavfi:sine=d=1,ametadata=mode=add:key=k:value=v,ametadata=mode=print:file=/tmp/x";
    const QString graphRow = Write("graph.tsv", "name\turl\tgenre\tcountry\n"
                                                "Fine\thttp://a\tNews\tUSA\n"
                                                "Evil\t" + writesFile + "\tNews\tUSA\n");
    const QString graphEntry = Write("graph.m3u", "#EXTM3U\n#EXTINF:-1,Fine\nhttp://a\n#EXTINF:-1,Evil\n" + writesFile + "\n");
    const QString fileEntry = Write("file.m3u", "#EXTM3U\n#EXTINF:-1,Passwords\nfile:///etc/passwd\n");
    // listen=1 asks the address to accept connections instead of connecting out; the build must
    // refuse it.
    const QString listener = Write("listen.m3u", "#EXTM3U\nrtmp://0.0.0.0:1935/live?listen=1\n");
    // The name holds an ESC sequence; the error must name it as U+001B and not print the raw byte.
    const QString escapeName = Write("escape.tsv", "name\turl\tgenre\tcountry\nTitle\x1b]0;owned\x07\thttp://a\tNews\tUSA\n");
    const QString escapeExtinf = Write("escape.m3u", "#EXTM3U\n#EXTINF:-1,Fine\nhttp://a\n#EXTINF:-1,Clear\x1b[2J\nhttp://b\n");
    const struct {
        QStringList args;
        const char* message;
    } cases[] = {
        {{"build", "--tsv", badKey, "-o", out}, "line 3: unknown genre \"news\""},
        {{"build", "--tsv", dir + "/absent.tsv", "-o", out}, "cannot read"},
        {{"build", "--m3u", playlist, "--country", "Atlantis", "-o", out}, "unknown country \"Atlantis\""},
        {{"build", "--tsv", Write("good.tsv", kTsv), "-o", dir + "/no/such/folder/x.db"}, "cannot write"},
        {{"build", "--tsv", graphRow, "-o", out}, "line 3: address refused: the scheme \"av\""},
        {{"build", "--m3u", graphEntry, "--country", "USA", "-o", out}, "line 5: address refused: the scheme \"av\""},
        {{"build", "--m3u", fileEntry, "--country", "USA", "-o", out}, "line 3: address refused: a local file"},
        {{"build", "--m3u", listener, "--country", "USA", "-o", out}, "line 2: address refused: the address asks to listen"},
        {{"build", "--tsv", escapeName, "-o", out}, "line 2: the name holds the control character U+001B"},
        {{"build", "--m3u", escapeExtinf, "--country", "USA", "-o", out}, "line 4: the name holds the control character U+001B"},
    };
    for (const auto& c : cases) {
        const Result r = Run(c.args);
        EXPECT_EQ(r.exitCode, 1) << c.message;
        // Each refusal must be a single error line, so one message covers the whole failure.
        ASSERT_EQ(r.ErrLines().size(), 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
        // An ESC in the error output would be the raw byte from the input, not its escaped form.
        EXPECT_FALSE(r.err.contains(QLatin1Char('\x1b'))) << "printed as it is";
        EXPECT_TRUE(r.out.isEmpty());
    }
    QFile kept(out);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("previous catalogue"));
    // The folder holds Main2.db, the eight inputs above and good.tsv, so ten files; a temporary
    // file left by a failed build would raise the count.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files).size(), 10) << "no temporary file is left behind";
}

TEST_F(CatalogueToolTest, ReadCommandsReportWhatIsMissing)
{
    const QString db = dir + "/Main2.db";
    ASSERT_EQ(Run({"build", "--tsv", Write("list.tsv", kTsv), "-o", db}).exitCode, 0);
    // 2048 bytes of 't' make a file that is not a database, which list must report.
    const QString notADatabase = Write("text.db", QByteArray(2048, 't'));
    // Exit code 1 means the command was understood but failed. Code 2 means the command is missing
    // or unknown, or lacks its arguments, as with list without a database. Id 0 fails like the
    // absent 99, since ids start at 1.
    const struct {
        QStringList args;
        int exitCode;
    } cases[] = {
        {{"list", dir + "/absent.db"}, 1},
        {{"list", notADatabase}, 1},
        {{"list", db, "--genre", "news"}, 1},
        {{"list", db, "--country", "Mars"}, 1},
        {{"data", db, "99"}, 1},
        {{"data", db, "0"}, 1},
        {{"data", db, "two"}, 1},
        {{"decode-data", "="}, 1},                                   // one zero byte: no address
        {{"decode-data", QString(43048, QLatin1Char('A'))}, 1},      // beyond the 32,283-byte limit
        {{"list"}, 2},
        {{"frobnicate"}, 2},
        {{}, 2},
    };
    for (const auto& c : cases) {
        const Result r = Run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(' ').left(60).toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        // Only the other commands must explain a failure on error output; decode-data is held to
        // its exit code and an empty output.
        if (c.args.value(0) != "decode-data") {
            EXPECT_FALSE(r.err.isEmpty());
        }
    }
}

// A catalogue written by a tool without the name checks: what the commands
// print never holds a control character that a terminal would obey.
TEST_F(CatalogueToolTest, PrintsControlCharactersEscaped)
{
    const QString db = dir + "/old.db";
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(db.toUtf8().constData(), &handle), SQLITE_OK);
    // The table is made by hand with the columns list reads, and the address goes in as the BLOB
    // from EncodeStoredAddress, so the rows look as the tool would have stored them.
    ASSERT_EQ(sqlite3_exec(handle, "CREATE TABLE main (id INTEGER PRIMARY KEY, name TEXT, url BLOB, genre TEXT, country TEXT);",
                           nullptr, nullptr, nullptr), SQLITE_OK);
    const auto add = [&](int id, const QByteArray& name, const QString& address) {
        sqlite3_stmt* stmt = nullptr;
        // Genre and country are fixed to the known keys News and USA, so only the name and address
        // change from row to row.
        ASSERT_EQ(sqlite3_prepare_v2(handle, "INSERT INTO main VALUES (?,?,?,'News','USA');", -1, &stmt, nullptr), SQLITE_OK);
        const QByteArray stored = EncodeStoredAddress(address);
        sqlite3_bind_int(stmt, 1, id);
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the temporary arrays may go before the
        // step.
        sqlite3_bind_text(stmt, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_blob(stmt, 3, stored.constData(), int(stored.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
        sqlite3_finalize(stmt);
    };
    add(1, "Title\x1b]0;owned\x07", "http://a/1");
    // Row 2 holds an escape sequence, CR, LF, a tab, a backslash, the C1 character U+009B and DEL;
    // its address also holds an ESC sequence.
    add(2, "Clear\x1b[2J\r\nNext\tcolumn \\ \xC2\x9B\x7F", "http://a/2\x1b[2J");
    sqlite3_close(handle);

    const Result listed = Run({"list", db});
    ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    // Control characters print as \xHH, except CR, LF and tab, which print as \r, \n and \t, and a
    // backslash is doubled, so a tab in a name cannot look like a column break.
    EXPECT_EQ(listed.OutLines(), QStringList({
        "1\tTitle\\x1B]0;owned\\x07\tNews\tUSA\thttp://a/1",
        "2\tClear\\x1B[2J\\r\\nNext\\tcolumn \\\\ \\x9B\\x7F\tNews\tUSA\thttp://a/2\\x1B[2J",
    }));

    const Result data = Run({"data", db, "2"});
    ASSERT_EQ(data.exitCode, 0);
    // The stored address holds a raw ESC, and decode-data must print it escaped too.
    const Result decoded = Run({"decode-data", data.out.trimmed()});
    EXPECT_EQ(decoded.out, "http://a/2\\x1B[2J\n");
}
