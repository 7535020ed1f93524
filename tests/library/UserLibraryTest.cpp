/*
 * Tests of the user library against real database files in a scratch folder: opening creates or
 * migrates the schema in write-ahead mode, files it cannot own are refused and left untouched, and
 * playlists, groups, channels, refresh records and preferences are stored and read back. Most
 * tests open a UserLibrary at the fixture's path, add a playlist, fill it through
 * ChannelReplacement by way of Replace, and query it again. A second UserLibrary on the same file
 * serves as another connection, and Scalar reads raw SQL for checks the library's own methods do
 * not offer.
 */
#include "library/UserLibrary.h"

#include "support/ScratchFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// The address is built from the name, so a channel read back from the library can be compared
// whole with one built again from the same name and group.
PlaylistChannel Channel(const QString& name, const QString& group)
{
    PlaylistChannel c;
    c.name = name;
    c.group = group;
    c.address = "http://h.example/" + name;
    return c;
}

// SHA-256 of the file's whole contents, taken before and after a refused open to show that not one
// byte changed.
QByteArray FileHash(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// First column of the first row of `sql`, or an empty string when the statement yields no row.
QString Scalar(UserLibrary& library, const char* sql)
{
    sqlite::Statement s = library.Database().Prepare(sql);
    return s.Step() == SQLITE_ROW ? s.Text(0) : QString();
}

class UserLibraryTest : public ::testing::Test {
protected:
    ScratchFolder scratch;
    QString path = scratch.Path() + "data/Orvantix/Library.db";

    // Stores `channels` as the playlist's copy.
    void Replace(UserLibrary& library, qint64 id, const std::vector<PlaylistChannel>& channels)
    {
        ChannelReplacement replacement(library, id);
        ASSERT_TRUE(replacement.Begin()) << replacement.ErrorMessage().toStdString();
        for (const PlaylistChannel& c : channels)
            ASSERT_TRUE(replacement.Add(c));
        // The etag is stored with its quotes, as "\"e1\"", and AddsFindsRenamesAndRemovesPlaylists
        // reads exactly that back; the last two fields of the record stay empty.
        ASSERT_TRUE(replacement.Commit(RefreshRecord{QDateTime::currentDateTimeUtc(), "\"e1\"", {}, {}}));
    }

    // Names in the order the library returned them, so an order check reads as one list.
    static QStringList Names(const std::vector<StoredChannel>& channels)
    {
        QStringList names;
        for (const StoredChannel& c : channels)
            names << c.channel.name;
        return names;
    }
};

TEST_F(UserLibraryTest, CreatesTheFileAndItsSchemaInWriteAheadMode)
{
    UserLibrary library;
    ASSERT_TRUE(library.Open(path)) << library.ErrorMessage().toStdString();
    EXPECT_EQ(Scalar(library, "PRAGMA user_version;").toInt(), UserLibrary::SchemaVersion());
    EXPECT_EQ(Scalar(library, "PRAGMA journal_mode;"), "wal");
    // Swaps in an unopened library, so the file is opened again by a second object rather than by
    // the same connection.
    library = UserLibrary();
    // Opening again migrates nothing and keeps what is there.
    UserLibrary again;
    ASSERT_TRUE(again.Open(path));
    // AddPlaylist returns 0 when it fails, so a nonzero id shows the reopened file is still usable
    // and writable.
    EXPECT_NE(again.AddPlaylist("Mine", "http://lists.example/a.m3u"), 0);
}

TEST_F(UserLibraryTest, PreferencesAreKeptAndALibraryFromBeforeThemGetsTheirTable)
{
    {
        // A library as the version before preferences left it, with a playlist.
        UserLibrary older;
        ASSERT_TRUE(older.Open(path));
        ASSERT_NE(older.AddPlaylist("Mine", "http://lists.example/a.m3u"), 0);
        // Preferences are the newest migration.
        const QByteArray undo = "DROP TABLE preferences; PRAGMA user_version="
                                + QByteArray::number(UserLibrary::SchemaVersion() - 1) + ";";
        ASSERT_TRUE(older.Database().Execute(undo.constData()));
    }
    UserLibrary library;
    ASSERT_TRUE(library.Open(path)) << library.ErrorMessage().toStdString();
    EXPECT_EQ(Scalar(library, "PRAGMA user_version;").toInt(), UserLibrary::SchemaVersion());
    ASSERT_EQ(library.Playlists().size(), 1u);
    // A key never set reads as an empty optional; the second SetPreference overwrites the first,
    // and the reopen below shows that 25 was kept.
    EXPECT_FALSE(library.Preference("player/opening-bound-seconds"));
    EXPECT_TRUE(library.SetPreference("player/opening-bound-seconds", "20"));
    EXPECT_TRUE(library.SetPreference("player/opening-bound-seconds", "25"));
    library = UserLibrary();

    UserLibrary again;
    ASSERT_TRUE(again.Open(path));
    EXPECT_EQ(again.Preference("player/opening-bound-seconds"), "25");
    EXPECT_FALSE(again.Preference("something/else"));
}

TEST_F(UserLibraryTest, MigratesAnEmptyFile)
{
    // A zero-byte file is taken as a new database and migrated, unlike the 5000 junk bytes that
    // RefusesAndKeepsFilesItCannotOwn expects to be refused.
    scratch.Write("Empty.db", {});
    UserLibrary library;
    ASSERT_TRUE(library.Open(scratch.Path() + "Empty.db")) << library.ErrorMessage().toStdString();
    EXPECT_TRUE(library.Playlists().empty());
}

TEST_F(UserLibraryTest, RefusesAndKeepsFilesItCannotOwn)
{
    struct Case {
        const char* label;
        const char* setup; // SQL run on a fresh database first; null: junk bytes
        UserLibrary::OpenError expected;
    };
    // The table and row prove the newer file is kept as it was, not only that it is refused.
    const QByteArray newer = "PRAGMA user_version=" + QByteArray::number(UserLibrary::SchemaVersion() + 1)
                           + "; CREATE TABLE future(x); INSERT INTO future VALUES('keep me');";
    const Case cases[] = {
        {"written by a newer version", newer.constData(), UserLibrary::OpenError::NewerVersion},
        {"a database of something else", "CREATE TABLE photos(x); INSERT INTO photos VALUES(1);",
         UserLibrary::OpenError::NotALibrary},
        {"not a database at all", nullptr, UserLibrary::OpenError::NotALibrary},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString file = scratch.Path() + c.label + ".db";
        if (c.setup) {
            sqlite::Database db;
            ASSERT_TRUE(db.Open(file));
            ASSERT_TRUE(db.Execute(c.setup));
        } else {
            scratch.Write(QString(c.label) + ".db", QByteArray(5000, '\x42'));
        }
        const QByteArray before = FileHash(file);
        UserLibrary library;
        // Every case must fail, report its kind of error and a message naming the file, stay
        // closed, keep the file's hash, and leave no "-wal" file, which shows write-ahead mode was
        // never switched on for it.
        EXPECT_FALSE(library.Open(file));
        EXPECT_EQ(library.LastOpenError(), c.expected);
        EXPECT_TRUE(library.ErrorMessage().contains(file)) << library.ErrorMessage().toStdString();
        EXPECT_FALSE(library.IsOpen());
        EXPECT_EQ(FileHash(file), before);
        EXPECT_FALSE(QFile::exists(file + "-wal"));
    }
}

TEST_F(UserLibraryTest, DefaultPathFollowsXdgDataHome)
{
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    // Only an absolute XDG_DATA_HOME is used; a relative value and an unset variable both fall
    // back to ~/.local/share.
    qputenv("XDG_DATA_HOME", "/data/home");
    EXPECT_EQ(UserLibrary::DefaultPath(), "/data/home/Orvantix/Library.db");
    qputenv("XDG_DATA_HOME", "relative/dir");
    EXPECT_EQ(UserLibrary::DefaultPath(), QDir::homePath() + "/.local/share/Orvantix/Library.db");
    qunsetenv("XDG_DATA_HOME");
    EXPECT_EQ(UserLibrary::DefaultPath(), QDir::homePath() + "/.local/share/Orvantix/Library.db");
    // Puts the variable back, so later tests see the environment as it was.
    if (!saved.isNull())
        qputenv("XDG_DATA_HOME", saved);
}

TEST_F(UserLibraryTest, AddsFindsRenamesAndRemovesPlaylists)
{
    UserLibrary library;
    ASSERT_TRUE(library.Open(path));
    // The source is trimmed, so the later add of the bare address is refused as a duplicate with a
    // message saying "already".
    const qint64 web = library.AddPlaylist("Provider", " https://lists.example/tv.m3u ");
    const qint64 local = library.AddPlaylist("Mine\x01", scratch.Path() + "lists/../lists/mine.m3u");
    ASSERT_NE(web, 0);
    ASSERT_NE(local, 0);
    EXPECT_EQ(library.AddPlaylist("Again", "https://lists.example/tv.m3u"), 0);
    EXPECT_TRUE(library.ErrorMessage().contains("already"));
    // A name of blanks only is refused.
    EXPECT_EQ(library.AddPlaylist("   ", "https://lists.example/other.m3u"), 0);

    ASSERT_TRUE(library.FindBySource("https://lists.example/tv.m3u"));
    const auto found = library.FindBySource("file://" + scratch.Path() + "lists/mine.m3u");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, local);
    EXPECT_EQ(found->name, "Mine");
    EXPECT_FALSE(found->IsAddress());
    EXPECT_FALSE(found->refreshed.isValid());
    EXPECT_FALSE(library.FindBySource("https://lists.example/none.m3u"));

    Replace(library, web, {Channel("a", "G"), Channel("b", "")});
    EXPECT_TRUE(library.RenamePlaylist(web, "Renamed"));
    // A name of whitespace only is refused, and the playlist keeps "Renamed".
    EXPECT_FALSE(library.RenamePlaylist(web, "\t"));
    const std::vector<PlaylistRecord> all = library.Playlists();
    ASSERT_EQ(all.size(), 2u);
    // The first record is `web`, the playlist added first; its count and etag come from the
    // Replace above.
    EXPECT_EQ(all[0].name, "Renamed");
    EXPECT_EQ(all[0].channelCount, 2);
    EXPECT_EQ(all[0].etag, "\"e1\"");

    // Removing deletes the playlist's channel and group rows too, as the raw counts show; a second
    // remove of the same id returns false.
    EXPECT_TRUE(library.RemovePlaylist(web));
    EXPECT_FALSE(library.RemovePlaylist(web));
    EXPECT_EQ(library.Playlists().size(), 1u);
    EXPECT_EQ(Scalar(library, "SELECT count(*) FROM playlist_channels;").toInt(), 0);
    EXPECT_EQ(Scalar(library, "SELECT count(*) FROM playlist_groups;").toInt(), 0);
}

TEST_F(UserLibraryTest, KeepsGroupsAndChannelsInPlaylistOrder)
{
    UserLibrary library;
    ASSERT_TRUE(library.Open(path));
    const qint64 id = library.AddPlaylist("P", "http://lists.example/p.m3u");
    // Groups come in the order of their first channel (Zeta, ungrouped, Alpha), not sorted by
    // name, and each group keeps its channels in playlist order even where the groups interleave.
    Replace(library, id, {Channel("z1", "Zeta"), Channel("n1", ""), Channel("a1", "Alpha"), Channel("z2", "Zeta"),
                          Channel("n2", "")});
    const std::vector<PlaylistGroup> groups = library.Groups(id);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].name, "Zeta");
    EXPECT_EQ(groups[0].channelCount, 2);
    EXPECT_EQ(groups[1].name, ""); // shown as "Other"
    EXPECT_EQ(groups[2].name, "Alpha");
    EXPECT_EQ(Names(library.Channels(id, groups[0].position)), QStringList({"z1", "z2"}));
    const std::vector<StoredChannel> other = library.Channels(id, groups[1].position);
    EXPECT_EQ(Names(other), QStringList({"n1", "n2"}));
    // ChannelTitles lists the same rows as Channels for the group, with the same ids.
    const std::vector<ChannelTitle> titles = library.ChannelTitles(id, groups[1].position);
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_EQ(titles[1].id, other[1].id);
    EXPECT_EQ(titles[1].name, "n2");
    const auto one = library.Channel(other[1].id);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->channel, Channel("n2", ""));
    // A group position that holds no group gives an empty list, not a failure.
    EXPECT_TRUE(library.Channels(id, 7).empty());
}

// A group of 50,000 channels must list without sorting or scanning.
TEST_F(UserLibraryTest, ListsAGroupThroughItsIndex)
{
    UserLibrary library;
    ASSERT_TRUE(library.Open(path));
    // The plan of the group listing query must use playlist_channels_by_group and need no TEMP
    // B-TREE, so the ORDER BY position comes straight from the index.
    sqlite::Statement plan = library.Database().Prepare(
        "EXPLAIN QUERY PLAN SELECT id, name, address FROM playlist_channels WHERE playlist_id=1 AND group_position=2 "
        "ORDER BY position;");
    QString detail;
    while (plan.Step() == SQLITE_ROW)
        detail += plan.Text(3) + "\n";
    EXPECT_TRUE(detail.contains("USING INDEX playlist_channels_by_group")) << detail.toStdString();
    EXPECT_FALSE(detail.contains("TEMP B-TREE")) << detail.toStdString();
}

TEST_F(UserLibraryTest, AReplacementIsSeenWholeOrNotAtAll)
{
    UserLibrary library;
    ASSERT_TRUE(library.Open(path));
    const qint64 id = library.AddPlaylist("P", "http://lists.example/p.m3u");
    Replace(library, id, {Channel("old1", "G"), Channel("old2", "G")});

    UserLibrary reader;
    ASSERT_TRUE(reader.Open(path));
    {
        // The replacement's writes stay uncommitted while it lives; the reader sees the last
        // committed copy without waiting for it.
        ChannelReplacement replacement(library, id);
        ASSERT_TRUE(replacement.Begin());
        ASSERT_TRUE(replacement.Add(Channel("new1", "H")));
        // Another connection still reads the previous copy, at once.
        EXPECT_EQ(Names(reader.Channels(id, 0)), QStringList({"old1", "old2"}));
        // Dropped without Commit: rolled back.
    }
    // Dropping the replacement without Commit rolled it back, so the old channels and their count
    // of 2 remain.
    EXPECT_EQ(Names(library.Channels(id, 0)), QStringList({"old1", "old2"}));
    EXPECT_EQ(library.Playlist(id)->channelCount, 2);

    ChannelReplacement gone(library, 999);
    // Begin fails for a playlist id that does not exist.
    EXPECT_FALSE(gone.Begin());
}

TEST_F(UserLibraryTest, RecordsRefreshesAndFailures)
{
    UserLibrary library;
    ASSERT_TRUE(library.Open(path));
    const qint64 id = library.AddPlaylist("P", "http://lists.example/p.m3u");
    // A failure stores its problem and detail, and a message composed from them is shown as
    // lastError.
    ASSERT_TRUE(library.RecordFailure(id, {PlaylistProblem::HostNotFound, "lists.example"}));
    EXPECT_EQ(library.Playlist(id)->lastError, "The server name lists.example was not found.");
    EXPECT_EQ(library.Playlist(id)->lastFailure.problem, PlaylistProblem::HostNotFound);
    EXPECT_EQ(library.Playlist(id)->lastFailure.detail, "lists.example");
    const QDateTime when = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    // A successful refresh records its time and clears both the message and the stored failure;
    // for an unknown id it returns false.
    ASSERT_TRUE(library.MarkRefreshed(id, when));
    EXPECT_EQ(library.Playlist(id)->refreshed, when);
    EXPECT_TRUE(library.Playlist(id)->lastError.isEmpty());
    EXPECT_FALSE(library.Playlist(id)->lastFailure);
    EXPECT_FALSE(library.MarkRefreshed(999, when));
}

} // namespace
