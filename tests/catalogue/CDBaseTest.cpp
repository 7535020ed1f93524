/*
 * Tests CDBase, the catalogue reader, against SQLite files written either directly by the fixture
 * or by CatalogueWriter. The fixture creates a fresh file per test, named after the test, with a
 * `main` table. Add inserts rows with enciphered addresses, and Genre and Country collect what
 * FillByGenre and FillByCountry report. The tests cover listing order, exact key matching, address
 * and data lookup, the stored size limit, files that cannot be opened, and how the no-argument
 * Open chooses a Main2.db from the working directory or the program folder.
 */
#include "catalogue/AddressDecoder.h"
#include "catalogue/Base64.h"
#include "catalogue/CDBase.h"
#include "catalogue/CatalogueWriter.h"
#include "platform/Folders.h"
#include "support/CurrentFolder.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <functional>
#include <sqlite3.h>

namespace {

struct Listed {
    int id;
    QString name;
    // The defaulted comparison lets EXPECT_EQ compare whole vectors of rows.
    bool operator==(const Listed&) const = default;
};

// Lets gtest print a row as "id:name" in failure messages.
void PrintTo(const Listed& row, std::ostream* os) { *os << row.id << ":" << row.name.toStdString(); }

// A small catalogue written straight with SQLite, so it can hold what the
// catalogue tool never writes: null values, keys in the wrong case, id 0.
class CDBaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString dir = QStringLiteral(ORVANTIX_TEST_WORK_DIR "/cdbase");
        QDir().mkpath(dir);
        path = dir + QStringLiteral("/%1.db").arg(::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Removing any file left by an earlier run keeps its rows out of this test.
        QFile::remove(path);
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        // Six columns; Add always fills the sixth with 'x'.
        Exec("CREATE TABLE main (id INTEGER, name TEXT, url BLOB, genre TEXT, country TEXT, extra TEXT);");
    }

    void TearDown() override
    {
        sqlite3_close(db);
        QFile::remove(path);
    }

    // A failed ASSERT in this helper returns only from the helper, not from the test.
    void Exec(const char* sql) { ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql; }

    // A null `name` or `address` stores NULL.
    void Add(int id, const char* name, const char* address, const char* genre, const char* country)
    {
        sqlite3_stmt* stmt = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO main VALUES (?,?,?,?,?,'x');", -1, &stmt, nullptr), SQLITE_OK);
        sqlite3_bind_int(stmt, 1, id);
        // An unbound parameter stays NULL in SQLite, which is how a null name or address is
        // stored.
        if (name)
            sqlite3_bind_text(stmt, 2, name, -1, SQLITE_TRANSIENT);
        if (address) {
            // The reader expects enciphered bytes, so the plain address is encoded before binding.
            const QByteArray stored = EncodeStoredAddress(QString::fromUtf8(address));
            // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because `stored` ends
            // with this block.
            sqlite3_bind_blob(stmt, 3, stored.constData(), int(stored.size()), SQLITE_TRANSIENT);
        }
        // Genre and country are always bound, so callers must not pass null for them.
        sqlite3_bind_text(stmt, 4, genre, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 5, country, -1, SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
        sqlite3_finalize(stmt);
    }

    std::vector<Listed> Genre(const CDBase& base, const char* key)
    {
        std::vector<Listed> rows;
        base.FillByGenre(QString::fromUtf8(key), [&](int id, const QString& name) { rows.push_back({id, name}); });
        return rows;
    }

    std::vector<Listed> Country(const CDBase& base, const char* key)
    {
        std::vector<Listed> rows;
        base.FillByCountry(QString::fromUtf8(key), [&](int id, const QString& name) { rows.push_back({id, name}); });
        return rows;
    }

    QString path;
    sqlite3* db = nullptr;
};

} // namespace

TEST_F(CDBaseTest, ListsAGroupInNocaseOrder)
{
    Add(1, "Crest", "http://c/1", "News", "France");
    Add(2, "bravo", "http://b/2", "News", "France");
    Add(3, "Alpha", "http://a/3", "News", "France");
    Add(4, "_under", "http://u/4", "News", "France");  // '_' sorts before every folded letter
    Add(5, "Émile", "http://e/5", "News", "France");   // non-ASCII: bytewise, after z
    Add(6, "zulu", "http://z/6", "News", "France");
    Add(7, "émile", "http://e/7", "News", "France");   // not folded: after "É"
    Add(8, "Other genre", "http://o/8", "Sport", "France");
    CDBase base;
    ASSERT_TRUE(base.Open(path));
    const std::vector<Listed> expected = {
        {4, "_under"}, {3, "Alpha"}, {2, "bravo"}, {1, "Crest"}, {6, "zulu"},
        {5, QString::fromUtf8("Émile")}, {7, QString::fromUtf8("émile")},
    };
    EXPECT_EQ(Genre(base, "News"), expected);
    // Country listing ignores genre, so all 8 rows, including the Sport one, are listed.
    EXPECT_EQ(Country(base, "France").size(), 8u);
}

TEST_F(CDBaseTest, KeysMatchExactly)
{
    Add(1, "Lower-case genre", "http://x/1", "news", "canada");
    Add(2, "Local", "http://x/2", "News", "Canada Local");
    Add(3, "National", "http://x/3", "News", "Canada");
    CDBase base;
    ASSERT_TRUE(base.Open(path));
    // Keys compare exactly: "news" is not "News", and "Canada" does not pick up "Canada Local".
    EXPECT_EQ(Genre(base, "News"), (std::vector<Listed>{{2, "Local"}, {3, "National"}}));
    EXPECT_EQ(Country(base, "Canada"), (std::vector<Listed>{{3, "National"}}));
    EXPECT_EQ(Country(base, "Canada Local"), (std::vector<Listed>{{2, "Local"}}));
    EXPECT_TRUE(Genre(base, "Kids").empty());
}

TEST_F(CDBaseTest, FetchesAddressesAndDataOfAChannel)
{
    Add(7, "Seven", "http://example.org/live/7.m3u8", "Music", "Japan");
    Add(0, "Zero", "http://example.org/zero", "Music", "Japan");
    Add(8, nullptr, nullptr, "Music", "Japan");
    CDBase base;
    ASSERT_TRUE(base.Open(path));

    EXPECT_EQ(base.GetUrl(7), QStringLiteral("http://example.org/live/7.m3u8"));
    const QByteArray data = base.GetUrlData(7);
    // GetUrlData returns the Base64 of the stored bytes, which DecodeFavoriteData turns back into
    // the same address.
    EXPECT_EQ(data, Base64Encode(EncodeStoredAddress(QStringLiteral("http://example.org/live/7.m3u8"))))
        << "Data keeps the stored bytes, not the plain address";
    EXPECT_EQ(DecodeFavoriteData(data), base.GetUrl(7));

    // Id 0 is listed and readable; the browser is the one that refuses it.
    EXPECT_EQ(base.GetUrl(0), QStringLiteral("http://example.org/zero"));
    // A null name is listed as empty and sorts first.
    EXPECT_EQ(Genre(base, "Music"), (std::vector<Listed>{{8, ""}, {7, "Seven"}, {0, "Zero"}}));

    // Null address, unknown id: empty texts.
    for (int id : {8, 9, -1}) {
        EXPECT_TRUE(base.GetUrl(id).isEmpty()) << id;
        EXPECT_TRUE(base.GetUrlData(id).isEmpty()) << id;
    }
}

TEST_F(CDBaseTest, RefusesAStoredAddressOverTheLimit)
{
    // 70000 bytes exceed the 65535-byte limit of stored addresses, so both decoding paths must
    // refuse the value.
    const QByteArray huge(70000, 'q');
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO main (id, name, url, genre, country) VALUES (1, 'Huge', ?, 'News', 'USA');",
                                 -1, &stmt, nullptr), SQLITE_OK);
    sqlite3_bind_blob(stmt, 1, huge.constData(), int(huge.size()), SQLITE_STATIC);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_DONE);
    sqlite3_finalize(stmt);
    CDBase base;
    ASSERT_TRUE(base.Open(path));
    EXPECT_TRUE(base.GetUrl(1).isEmpty());
    EXPECT_TRUE(DecodeFavoriteData(base.GetUrlData(1)).isEmpty());
}

TEST(CDBaseMissing, AbsentOrForeignFilesListNothing)
{
    const QString dir = QStringLiteral(ORVANTIX_TEST_WORK_DIR "/cdbase-missing");
    QDir().mkpath(dir);
    const QString garbage = dir + "/garbage.db";
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'g'));
    file.close();

    // The three cases are an absent file, a file that is no database, and a directory.
    for (const QString& path : {dir + "/absent.db", garbage, dir}) {
        CDBase base;
        EXPECT_FALSE(base.Open(path)) << path.toStdString();
        EXPECT_FALSE(base.IsOpen());
        int rows = 0;
        base.FillByGenre(QStringLiteral("News"), [&](int, const QString&) { ++rows; });
        base.FillByCountry(QStringLiteral("USA"), [&](int, const QString&) { ++rows; });
        EXPECT_EQ(rows, 0);
        EXPECT_TRUE(base.GetUrl(1).isEmpty());
        EXPECT_TRUE(base.GetUrlData(1).isEmpty());
    }
    EXPECT_FALSE(QFile::exists(dir + "/absent.db")) << "a read-only open creates nothing";
}

TEST_F(CDBaseTest, DefaultOpenLooksInTheWorkingDirectory)
{
    Add(1, "Here", "http://cwd/1", "News", "USA");
    const QString dir = QStringLiteral(ORVANTIX_TEST_WORK_DIR "/cdbase-cwd");
    QDir().mkpath(dir);
    QFile::remove(dir + "/Main2.db");
    ASSERT_TRUE(QFile::copy(path, dir + "/Main2.db"));
    // The old working directory is restored at the end so later tests are unaffected.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir));
    CDBase base;
    EXPECT_TRUE(base.Open());
    EXPECT_EQ(base.GetUrl(1), QStringLiteral("http://cwd/1"));
    base.Close();
    QDir::setCurrent(previous);
    QFile::remove(dir + "/Main2.db");
}

TEST(CDBaseFolders, TheWorkingDirectoryComesBeforeTheProgramFolder)
{
    ScratchFolder working;
    ScratchFolder program;
    const auto write = [](const QString& folder, const char* address) {
        QString error;
        ASSERT_TRUE(CatalogueWriter::Write(folder + "Main2.db", {{"One", address, "News", "USA", 2}}, &error))
            << error.toStdString();
    };
    write(program.Path(), "http://program/1");
    // The program folder override holds for every later Open until it is reset at the end of the
    // test.
    folders::SetProgramFolderForTesting(program.Path());
    const CurrentFolder inWorking(working.Path());
    const auto openedAddress = [] {
        CDBase base;
        EXPECT_TRUE(base.Open());
        return base.GetUrl(1);
    };
    // The working folder has no Main2.db yet, so the program folder's file is used.
    EXPECT_EQ(openedAddress(), "http://program/1") << "none in the working directory";
    write(working.Path(), "http://working/1");
    EXPECT_EQ(openedAddress(), "http://working/1");
    folders::SetProgramFolderForTesting(QStringLiteral(ORVANTIX_PROGRAM_DIR "/"));
}

// A Main2.db in the working directory that is no catalogue does not hide the
// program folder's; the one in use is logged.
TEST(CDBaseFolders, AnUnreadableCatalogueInTheWorkingDirectoryIsSkipped)
{
    ScratchFolder program;
    QString error;
    ASSERT_TRUE(CatalogueWriter::Write(program.Path() + "Main2.db", {{"One", "http://program/1", "News", "USA", 2}}, &error));
    folders::SetProgramFolderForTesting(program.Path());

    const auto otherDatabase = [](const ScratchFolder& folder) {
        sqlite3* db = nullptr;
        // A valid SQLite file that has no `main` table.
        sqlite3_open((folder.Path() + "Main2.db").toUtf8().constData(), &db);
        sqlite3_exec(db, "CREATE TABLE other (x INTEGER);", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    };
    const struct {
        const char* label;
        std::function<void(const ScratchFolder&)> make;
    } cases[] = {
        {"empty file", [](const ScratchFolder& folder) { folder.Write("Main2.db", ""); }},
        {"not a database", [](const ScratchFolder& folder) { folder.Write("Main2.db", QByteArray(4096, 'g')); }},
        {"another database", otherDatabase},
        {"a folder", [](const ScratchFolder& folder) { QDir().mkpath(folder.Path() + "Main2.db"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ScratchFolder working;
        c.make(working);
        const CurrentFolder inWorking(working.Path());
        LogCapture log;
        CDBase base;
        EXPECT_TRUE(base.Open());
        EXPECT_EQ(base.GetUrl(1), "http://program/1");
        // The log must name the program folder's file as the one in use.
        EXPECT_TRUE(log.Saw("orvantix.catalogue", {"in use", program.Path() + "Main2.db"}));
    }

    // Nothing readable anywhere: nothing is listed, as before.
    ScratchFolder empty;
    // An empty program folder and an empty file in the working folder leave no catalogue to open,
    // so Open fails and nothing is listed.
    folders::SetProgramFolderForTesting(empty.Path());
    ScratchFolder working;
    working.Write("Main2.db", "");
    const CurrentFolder inWorking(working.Path());
    CDBase base;
    EXPECT_FALSE(base.Open());
    int rows = 0;
    base.FillByGenre("News", [&](int, const QString&) { ++rows; });
    EXPECT_EQ(rows, 0);
    folders::SetProgramFolderForTesting(QStringLiteral(ORVANTIX_PROGRAM_DIR "/"));
}
