/*
 * Tests CFavorites, which keeps favorites as four parallel lists of names, icons, data and
 * addresses, both in memory and as the Favorites.xml file it loads from and saves to a folder.
 * Entries zips the four lists into comparable Entry rows, and Make builds a list through Append,
 * so each test can state its expectation as a vector. The FavoritesFile fixture gives every test a
 * fresh temporary folder under the test work directory. It also turns the atomic-file failure hook
 * off after each test, so a forced write failure cannot reach later tests. Load tests write raw
 * bytes and then load, save tests save and then read the bytes back or reload them, and the kill
 * test forks a child that saves in a loop.
 */
#include "catalogue/CFavorites.h"
#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <climits>
#include <ctime>
#include <csignal>
#include <gtest/gtest.h>
#include <random>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// One favorite as a single row, so whole lists compare with == and print through PrintTo in
// failure messages.
struct Entry {
    QString name;
    int icon;
    QByteArray data;
    QString url;
    bool operator==(const Entry&) const = default;
};

// Each size check fails the test without stopping it when a list has drifted from the name list;
// the loop then pairs the lists by index up to Size().
std::vector<Entry> Entries(const CFavorites& f)
{
    EXPECT_EQ(f.favoriteIcons.size(), f.favoriteNames.size());
    EXPECT_EQ(f.favoriteData.size(), f.favoriteNames.size());
    EXPECT_EQ(f.favoriteUrls.size(), f.favoriteNames.size());
    std::vector<Entry> out;
    for (int i = 0; i < f.Size(); ++i)
        out.push_back({f.favoriteNames[i], f.favoriteIcons[i], f.favoriteData[i], f.favoriteUrls[i]});
    return out;
}

// Appends the rows in order, so index i of the result holds entries[i].
CFavorites Make(const std::vector<Entry>& entries)
{
    CFavorites f;
    for (const Entry& e : entries)
        f.Append(e.name, e.icon, e.data, e.url);
    return f;
}

// gtest finds this overload by argument-dependent lookup and uses it to print Entry values in
// failed expectations; the address is cut to 60 characters so the 3200- and 5000-character
// addresses in later tests do not flood the output.
void PrintTo(const Entry& e, std::ostream* os)
{
    *os << "{" << e.name.toStdString() << ", " << e.icon << ", " << e.data.toStdString() << ", "
        << e.url.left(60).toStdString() << "}";
}

class FavoritesFile : public ::testing::Test {
protected:
    // Runs while the dir member is being initialised, before SetUp; the work folder is created
    // first so the template's parent exists, and QTemporaryDir replaces the six X's with a unique
    // suffix.
    static QString Template()
    {
        QDir().mkpath(ORVANTIX_TEST_WORK_DIR);
        return QString(ORVANTIX_TEST_WORK_DIR) + "/favorites-XXXXXX";
    }
    void SetUp() override
    {
        // An invalid dir means the temporary folder could not be made, so the test stops before
        // anything is written.
        ASSERT_TRUE(dir.isValid());
        // Keeps the trailing slash: Path appends the file name directly, and the calls under test
        // are given this same folder string.
        folder = dir.path() + "/";
    }
    // -1 turns the write-failure hook off; doing it here also covers a test that stops on a failed
    // assertion before its own reset.
    void TearDown() override { atomicfile::SetFailAfterBytesForTesting(-1); }

    QString Path() const { return folder + "Favorites.xml"; }
    // Overwrites the favorites file with exact bytes, so load tests can feed hand-written or
    // malformed content; an empty array leaves an empty file.
    void WriteRaw(const QByteArray& bytes) const
    {
        QFile file(Path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A missing file reads as a marker text, so a comparison fails visibly instead of matching
    // empty content.
    QByteArray ReadRaw(const QString& path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // Plain files sorted by name, used to prove that no temporary or set-aside file is left in the
    // folder.
    QStringList Files() const { return QDir(folder).entryList(QDir::Files, QDir::Name); }

    // Declared before folder, so it is initialised first and exists when SetUp runs; its
    // destructor removes the folder and everything left in it.
    QTemporaryDir dir{Template()};
    QString folder;
};

// One load scenario: the label shown by SCOPED_TRACE, the raw file content, and the rows the load
// must yield.
struct LoadCase {
    const char* label;
    const char* xml;
    std::vector<Entry> expected;
};

TEST_F(FavoritesFile, LoadsEntriesByPositionAndAttributeRules)
{
    // The prefix plus 3200 characters; used after the table to show that a long attribute value is
    // not shortened on load.
    const QString longUrl = "http://127.0.0.1:8080/live?token=" + QString(3200, 'x');
    // The table pins the reader's rules. Entries are taken by position whatever their element
    // names, and a Data attribute that is present, even empty, replaces URL. Attribute names match
    // by case. Icon takes its leading number, 0 when it is absent or not numeric, clamped to the
    // int range: " 12abc" gives 12 and "99999999999" gives INT_MAX. Comments, text, a byte-order
    // mark and CR LF do not disturb the entries.
    const std::vector<LoadCase> cases = {
        {"catalogue and typed-in entries",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Favorites>\n"
         "    <Channel Name=\"One\" Icon=\"4\" Data=\"QUJD\"/>\n"
         "    <Channel Name=\"Two\" Icon=\"10\" URL=\"http://a/b\"/>\n</Favorites>\n",
         {{"One", 4, "QUJD", ""}, {"Two", 10, "", "http://a/b"}}},
        {"element names are not examined",
         "<List><Item Name=\"A\" Icon=\"1\" URL=\"u\"/><Other Name=\"B\" Icon=\"2\" Data=\"d\"/></List>",
         {{"A", 1, "", "u"}, {"B", 2, "d", ""}}},
        {"Data wins over URL",
         "<F><C Name=\"A\" Icon=\"3\" URL=\"u\" Data=\"d\"/></F>", {{"A", 3, "d", ""}}},
        {"an empty Data hides the URL",
         "<F><C Name=\"A\" Icon=\"3\" Data=\"\" URL=\"u\"/></F>", {{"A", 3, "", ""}}},
        {"neither Data nor URL, no Name",
         "<F><C Icon=\"5\"/></F>", {{"", 5, "", ""}}},
        {"Icon read like atoi",
         "<F><C Name=\"missing\"/><C Name=\"lead\" Icon=\" 12abc\"/><C Name=\"neg\" Icon=\"-3\"/>"
         "<C Name=\"word\" Icon=\"abc\"/><C Name=\"plus\" Icon=\"+7\"/>"
         "<C Name=\"big\" Icon=\"99999999999\"/><C Name=\"small\" Icon=\"-99999999999\"/></F>",
         {{"missing", 0, "", ""}, {"lead", 12, "", ""}, {"neg", -3, "", ""}, {"word", 0, "", ""},
          {"plus", 7, "", ""}, {"big", INT_MAX, "", ""}, {"small", INT_MIN, "", ""}}},
        {"attribute names are case-sensitive",
         "<F><C name=\"x\" icon=\"4\" url=\"u\" Name=\"A\"/></F>", {{"A", 0, "", ""}}},
        {"a comment or text before the first entry does not hide the entries",
         "<F><!-- mine -->text<C Name=\"A\" Icon=\"1\"/><!-- between --><C Name=\"B\" Icon=\"2\"/></F>",
         {{"A", 1, "", ""}, {"B", 2, "", ""}}},
        {"byte-order mark, CR LF and non-ASCII names",
         "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Favorites>\r\n"
         "    <Channel Name=\"\xD0\x9F\xD0\xB5\xD1\x80\xD0\xB2\xD1\x8B\xD0\xB9 &amp; \xE6\x97\xA5\xE6\x9C\xAC\" Icon=\"22\" "
         "URL=\"http://h/\xC3\xA9\"/>\r\n</Favorites>\r\n",
         {{QString::fromUtf8("\xD0\x9F\xD0\xB5\xD1\x80\xD0\xB2\xD1\x8B\xD0\xB9 & \xE6\x97\xA5\xE6\x9C\xAC"), 22, "",
           QString::fromUtf8("http://h/\xC3\xA9")}}},
        {"an empty list", "<Favorites/>", {}},
        {"a document of a comment only", "<!-- nothing -->", {}},
    };
    // Each case rewrites the same file and loads into a fresh CFavorites, so no case inherits
    // entries from the one before.
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.label);
        WriteRaw(c.xml);
        CFavorites f;
        EXPECT_TRUE(f.LoadFavorites(folder));
        EXPECT_EQ(Entries(f), c.expected);
    }

    SCOPED_TRACE("a long address is kept whole");
    WriteRaw("<F><C Name=\"long\" Icon=\"10\" URL=\"" + longUrl.toUtf8() + "\"/></F>");
    CFavorites f;
    ASSERT_TRUE(f.LoadFavorites(folder));
    EXPECT_EQ(Entries(f), (std::vector<Entry>{{"long", 10, "", longUrl}}));
}

// A failed load must leave the lists untouched: first with no file at all, then with empty,
// truncated, mismatched and non-XML content.
TEST_F(FavoritesFile, LoadFailureLeavesTheListsAsTheyWere)
{
    const std::vector<Entry> before = {{"kept", 1, "d", ""}};
    CFavorites f = Make(before);
    EXPECT_FALSE(f.LoadFavorites(folder)) << "missing file";
    EXPECT_EQ(Entries(f), before);

    for (const char* broken : {"", "<Favorites><Channel Name=\"A\"", "<a></b>", "not xml at all"}) {
        SCOPED_TRACE(broken);
        WriteRaw(broken);
        EXPECT_FALSE(f.LoadFavorites(folder));
        EXPECT_EQ(Entries(f), before);
    }
}

// Pins the exact saved bytes: the declaration, a four-space indent, escaping of &, <, > and quotes
// in attributes, Data written instead of URL when both are set, and neither written when both are
// empty.
TEST_F(FavoritesFile, SavesTheStandardLayout)
{
    const CFavorites f = Make({{"News & <more>", 4, "QUJD", ""},
                               {"Typed \"in\"", 10, "", "http://h/a?x=1&y=2"},
                               {"Neither", 0, "", ""},
                               {"Both", 2, "RA==", "http://ignored/"}});
    ASSERT_TRUE(f.SaveFavorites(folder));
    EXPECT_EQ(ReadRaw(Path()).toStdString(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<Favorites>\n"
              "    <Channel Name=\"News &amp; &lt;more&gt;\" Icon=\"4\" Data=\"QUJD\"/>\n"
              "    <Channel Name=\"Typed &quot;in&quot;\" Icon=\"10\" URL=\"http://h/a?x=1&amp;y=2\"/>\n"
              "    <Channel Name=\"Neither\" Icon=\"0\"/>\n"
              "    <Channel Name=\"Both\" Icon=\"2\" Data=\"RA==\"/>\n"
              "</Favorites>\n");

    // An empty list still writes a file with a self-closing root, and loading it clears a list
    // that held an entry, so an empty favorites file loads as success rather than failure.
    ASSERT_TRUE(CFavorites().SaveFavorites(folder));
    EXPECT_EQ(ReadRaw(Path()).toStdString(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Favorites/>\n");
    CFavorites empty = Make({{"stale", 1, "", "u"}});
    ASSERT_TRUE(empty.LoadFavorites(folder));
    EXPECT_TRUE(Entries(empty).empty());
    EXPECT_EQ(Files(), QStringList{"Favorites.xml"}) << "no temporary file is left behind";
}

// A save followed by a load must return every row unchanged, including quotes, a tab, non-ASCII
// text, a surrogate pair, a negative icon, an empty name and very long text.
TEST_F(FavoritesFile, RoundTripKeepsEveryText)
{
    const std::vector<Entry> entries = {
        {QString::fromUtf8("\xD0\xA0\xD0\xBE\xD1\x81\xD1\x81\xD0\xB8\xD1\x8F 24 \xF0\x9F\x93\xBA"), 22, "AAEC", ""},
        {"quotes ' \" & < > and\ttab", 10, "", "rtsp://h/\xC3\xA9"},
        {QString(600, QChar(0x00E9)), 12, "", "http://127.0.0.1/" + QString(5000, 'a')},
        {"negative icon", -1, "", ""},
        {"", 0, "", "only an address"},
    };
    ASSERT_TRUE(Make(entries).SaveFavorites(folder));
    CFavorites loaded;
    ASSERT_TRUE(loaded.LoadFavorites(folder));
    EXPECT_EQ(Entries(loaded), entries);
}

// A file that fails to load is moved to a Favorites.xml.unreadable-* name before the save writes a
// new file, and the moved copy keeps the original bytes.
TEST_F(FavoritesFile, UnreadableFileIsKeptAsideBeforeSaving)
{
    const QByteArray first = "<Favorites><Channel Name=\"hand edit";
    WriteRaw(first);
    CFavorites f;
    // The save comes from a different object that never loaded this file, so the save itself
    // decides that the file on disk is unreadable.
    EXPECT_FALSE(f.LoadFavorites(folder));
    ASSERT_TRUE(Make({{"new", 1, "", "u"}}).SaveFavorites(folder));

    QStringList aside = QDir(folder).entryList({"Favorites.xml.unreadable-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(ReadRaw(folder + aside[0]), first);
    ASSERT_TRUE(f.LoadFavorites(folder));
    EXPECT_EQ(Entries(f), (std::vector<Entry>{{"new", 1, "", "u"}}));

    // A second broken file in the same second does not replace the first.
    const QByteArray second = "<<<";
    WriteRaw(second);
    ASSERT_TRUE(f.SaveFavorites(folder));
    aside = QDir(folder).entryList({"Favorites.xml.unreadable-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 2);
    // entryList order is not relied on; the two contents are compared as a set.
    QList<QByteArray> contents = {ReadRaw(folder + aside[0]), ReadRaw(folder + aside[1])};
    EXPECT_TRUE(contents.contains(first) && contents.contains(second));

    // A readable file, or an empty one, is simply replaced.
    ASSERT_TRUE(f.SaveFavorites(folder));
    WriteRaw("");
    ASSERT_TRUE(f.SaveFavorites(folder));
    // Still two set-aside files, so neither the readable file nor the empty one was moved.
    EXPECT_EQ(QDir(folder).entryList({"Favorites.xml.unreadable-*"}, QDir::Files).size(), 2);
}

// With the hook set, the save must report failure, leave the previous file byte for byte and leave
// no partial temporary file; a save into a folder that does not exist must also fail.
TEST_F(FavoritesFile, FailedWriteKeepsThePreviousFile)
{
    ASSERT_TRUE(Make({{"old", 1, "", "u"}}).SaveFavorites(folder));
    const QByteArray before = ReadRaw(Path());

    // 20 bytes is shorter than the XML declaration alone, so any save is cut partway through.
    atomicfile::SetFailAfterBytesForTesting(20);
    EXPECT_FALSE(Make({{"new", 2, "", "v"}}).SaveFavorites(folder));
    // Turned off at once, so the later save into a missing folder fails for its own reason rather
    // than because of the hook.
    atomicfile::SetFailAfterBytesForTesting(-1);
    EXPECT_EQ(ReadRaw(Path()), before);
    EXPECT_EQ(Files(), QStringList{"Favorites.xml"});

    EXPECT_FALSE(Make({{"x", 1, "", "u"}}).SaveFavorites(folder + "no-such-folder/"));
}

// A save killed at any moment leaves one complete version of the file.
TEST_F(FavoritesFile, KillDuringSaveLeavesACompleteFile)
{
    // The large version, 400 entries with 600 bytes of data each, makes a save take long enough
    // that a kill often lands in the middle of a write.
    std::vector<Entry> small = {{"small", 1, "", "http://a/"}};
    std::vector<Entry> large;
    for (int i = 0; i < 400; ++i)
        large.push_back({QString("channel %1").arg(i), i % 33, QByteArray(600, 'Q'), ""});
    const CFavorites versions[2] = {Make(small), Make(large)};
    // Seeds the file so every load in the loop finds a complete version, even if a child dies
    // before finishing its first save.
    ASSERT_TRUE(versions[0].SaveFavorites(folder));

    // A fixed seed makes the kill delays, 2000 to 21999 microseconds, the same from run to run.
    std::mt19937 random(12345);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child alternates the two versions far more times than it can finish before the kill,
        // and leaves by _exit so the copied parent's gtest state and static destructors do not run
        // in it.
        if (child == 0) {
            for (int n = 0; n < 100000; ++n)
                versions[n % 2].SaveFavorites(folder);
            _exit(0);
        }
        usleep(2000 + random() % 20000);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        // WIFSIGNALED confirms the child was killed and did not finish all its saves, so the round
        // really interrupted a save.
        ASSERT_TRUE(WIFSIGNALED(status));

        CFavorites loaded;
        ASSERT_TRUE(loaded.LoadFavorites(folder));
        const std::vector<Entry> got = Entries(loaded);
        // Either complete version passes; a mix, a shortened list or a failed load does not.
        EXPECT_TRUE(got == small || got == large) << "entries read: " << got.size();
    }

    // Whatever the kills left beside the file goes at the next start once it
    // is old enough not to be a save that is just beginning.
    const struct timeval old[2] = {{::time(nullptr) - 120, 0}, {::time(nullptr) - 120, 0}};
    // Sets both access and modification times two minutes back, so every leftover counts as old at
    // the next load.
    for (const QString& name : Files())
        ::utimes(QFile::encodeName(folder + name).constData(), old);
    CFavorites next;
    ASSERT_TRUE(next.LoadFavorites(folder));
    // The load must have removed every leftover, keeping only the favorites file.
    EXPECT_EQ(Files(), QStringList{"Favorites.xml"});
}

// Swap and Remove must move all four lists together, and indexes out of range must return false
// and change nothing.
TEST(FavoritesList, OperationsKeepTheListsInStep)
{
    CFavorites f = Make({{"a", 1, "da", ""}, {"b", 2, "", "ub"}, {"c", 3, "dc", ""}});

    EXPECT_TRUE(f.Swap(0, 2));
    EXPECT_EQ(Entries(f), (std::vector<Entry>{{"c", 3, "dc", ""}, {"b", 2, "", "ub"}, {"a", 1, "da", ""}}));

    EXPECT_TRUE(f.Remove(2)) << "the last entry";
    EXPECT_TRUE(f.Remove(0)) << "the first entry";
    EXPECT_EQ(Entries(f), (std::vector<Entry>{{"b", 2, "", "ub"}}));

    // -1 is negative, and with one entry left, index 1 is past the end in either position.
    for (auto [i, j] : {std::pair{-1, 0}, {0, 1}, {1, 0}}) {
        SCOPED_TRACE(testing::Message() << i << "," << j);
        EXPECT_FALSE(f.Swap(i, j));
    }
    EXPECT_FALSE(f.Remove(1));
    EXPECT_FALSE(f.Remove(-1));
    EXPECT_EQ(f.Size(), 1);

    EXPECT_TRUE(f.Remove(0)) << "the only entry";
    EXPECT_EQ(f.Size(), 0);
    // Removing from an empty list fails as well.
    EXPECT_FALSE(f.Remove(0));

    f.Append("same", 4, "d", "");
    f.Append("same", 4, "d", "");
    EXPECT_EQ(f.Size(), 2) << "duplicates are allowed";
    f.Clear();
    EXPECT_TRUE(Entries(f).empty());
}

} // namespace
