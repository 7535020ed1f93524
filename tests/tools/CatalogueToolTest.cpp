#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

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
        r.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        r.out = QString::fromUtf8(process.readAllStandardOutput());
        r.err = QString::fromUtf8(process.readAllStandardError());
        return r;
    }

    QString Write(const QString& name, const QByteArray& content)
    {
        const QString path = dir + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    QString dir;
};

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
    EXPECT_EQ(all.OutLines(), QStringList({
        "1\tcrest news\tNews\tFrance\thttp://example.org/crest.m3u8",
        "2\tAlpha News\tNews\tCanada Local\thttps://example.org/alpha?x=1&y=2",
        QString::fromUtf8("3\tБета\tNews\tRussia\trtsp://example.org/бета"),
        "4\tBravo Music\tMusic\tFrance\thttp://example.org/exactly-32-bytes-of-text",
    }));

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
        const Result data = Run({"data", db, line.section(QLatin1Char('\t'), 0, 0)});
        ASSERT_EQ(data.exitCode, 0) << data.err.toStdString();
        const QString text = data.out.trimmed();
        EXPECT_EQ(text.size() % 4, 0);
        const Result decoded = Run({"decode-data", text});
        ASSERT_EQ(decoded.exitCode, 0);
        EXPECT_EQ(decoded.out, line.section(QLatin1Char('\t'), 4) + "\n");
    }
}

TEST_F(CatalogueToolTest, BuildsFromAPlaylistWithOneCountry)
{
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
    QFile source(QStringLiteral(ORVANTIX_SHARED_DIR "/data/iptv/de.m3u"));
    if (!source.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "the shared playlist " << source.fileName().toStdString() << " is not available";
    QStringList addresses;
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
    listed.sort();
    addresses.sort();
    EXPECT_EQ(listed, addresses);
}

TEST_F(CatalogueToolTest, FailedBuildsLeaveTheOutputAsItWas)
{
    const QString out = Write("Main2.db", "previous catalogue");
    const QString badKey = Write("bad.tsv", "name\turl\tgenre\tcountry\n"
                                            "Fine\thttp://a\tNews\tUSA\n"
                                            "Wrong\thttp://b\tnews\tUSA\n");
    const QString playlist = Write("list.m3u", "#EXTM3U\nhttp://a\n");
    const struct {
        QStringList args;
        const char* message;
    } cases[] = {
        {{"build", "--tsv", badKey, "-o", out}, "line 3: unknown genre \"news\""},
        {{"build", "--tsv", dir + "/absent.tsv", "-o", out}, "cannot read"},
        {{"build", "--m3u", playlist, "--country", "Atlantis", "-o", out}, "unknown country \"Atlantis\""},
        {{"build", "--tsv", Write("good.tsv", kTsv), "-o", dir + "/no/such/folder/x.db"}, "cannot write"},
    };
    for (const auto& c : cases) {
        const Result r = Run(c.args);
        EXPECT_EQ(r.exitCode, 1) << c.message;
        ASSERT_EQ(r.ErrLines().size(), 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
    QFile kept(out);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("previous catalogue"));
    EXPECT_EQ(QDir(dir).entryList(QDir::Files).size(), 4) << "no temporary file is left behind";
}

TEST_F(CatalogueToolTest, ReadCommandsReportWhatIsMissing)
{
    const QString db = dir + "/Main2.db";
    ASSERT_EQ(Run({"build", "--tsv", Write("list.tsv", kTsv), "-o", db}).exitCode, 0);
    const QString notADatabase = Write("text.db", QByteArray(2048, 't'));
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
        if (c.args.value(0) != "decode-data") {
            EXPECT_FALSE(r.err.isEmpty());
        }
    }
}
