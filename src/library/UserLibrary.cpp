/*
 * Keeps the user's library in an SQLite file. Open creates the folder, opens the connection,
 * checks that the file is a database whose user_version this program knows, and then Migrate
 * applies the numbered migrations one transaction at a time. Playlists, groups and channels are
 * read through shared column lists and reader helpers, so each SELECT's column order must match
 * ReadPlaylist or ReadChannel. Sources are stored in the form NormaliseSource gives, and
 * FindBySource and the UNIQUE source column compare them in that form. ChannelReplacement rewrites
 * one playlist's channels and groups inside a single transaction held from Begin to Commit: it
 * counts groups in memory and writes them at the end.
 */
#include "library/UserLibrary.h"

#include "library/FavoriteHeadersSchema.h"
#include "library/GuideSchema.h"
#include "library/LibraryLog.h"
#include "library/LibrarySchema2.h"
#include "library/M3uReader.h"
#include "library/PreferencesSchema.h"
#include "library/PlaylistFailureSchema.h"
#include "library/SearchFoldedSchema.h"
#include "library/SearchIndex.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <array>

namespace {

// Each entry brings the schema from version i to i + 1. Entries are never
// changed once released; later versions append theirs.
//
// Groups are stored in playlist order with their position; a channel names
// its group by that position. The group of channels without one is stored
// with an empty name: the window shows it under its own translated caption.
// Times are seconds since the epoch, UTC.
constexpr std::array kMigrations = {
    R"sql(
CREATE TABLE playlists(
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    source TEXT NOT NULL UNIQUE,
    added INTEGER NOT NULL,
    refreshed INTEGER,
    etag TEXT,
    last_modified TEXT,
    last_error TEXT,
    guide_addresses TEXT NOT NULL DEFAULT '',
    channel_count INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE playlist_groups(
    playlist_id INTEGER NOT NULL REFERENCES playlists(id) ON DELETE CASCADE,
    position INTEGER NOT NULL,
    name TEXT NOT NULL,
    channel_count INTEGER NOT NULL,
    PRIMARY KEY(playlist_id, position)
) WITHOUT ROWID;
CREATE TABLE playlist_channels(
    id INTEGER PRIMARY KEY,
    playlist_id INTEGER NOT NULL REFERENCES playlists(id) ON DELETE CASCADE,
    position INTEGER NOT NULL,
    group_position INTEGER NOT NULL,
    name TEXT NOT NULL,
    logo TEXT NOT NULL,
    tvg_id TEXT NOT NULL,
    tvg_name TEXT NOT NULL,
    channel_number TEXT NOT NULL,
    address TEXT NOT NULL,
    user_agent TEXT NOT NULL,
    referrer TEXT NOT NULL,
    origin TEXT NOT NULL
);
CREATE INDEX playlist_channels_by_group ON playlist_channels(playlist_id, group_position, position);
)sql",
    kLibrarySchema2,
    guideschema::kMigration,
    favoriteheadersschema::kMigration,
    playlistfailureschema::kMigration,
    searchfoldedschema::kMigration,
    preferencesschema::kMigration,
};

// A NULL column, such as refreshed for a playlist never read, becomes a null QDateTime rather than
// the epoch; any other value is read as UTC seconds.
QDateTime FromSeconds(sqlite::Statement& s, int column)
{
    return s.IsNull(column) ? QDateTime() : QDateTime::fromSecsSinceEpoch(s.Int64(column), Qt::UTC);
}

// ReadPlaylist reads these columns by index, 0 for id through 11 for last_problem_detail, so their
// order here is fixed. The trailing space lets a WHERE or ORDER BY clause be appended directly.
// last_problem and its detail are not in the first migration's table, so this SELECT needs a fully
// migrated schema.
constexpr const char* kPlaylistColumns =
    "SELECT id, name, source, added, refreshed, etag, last_modified, last_error, guide_addresses, channel_count, "
    "last_problem, last_problem_detail FROM playlists ";

} // namespace

bool PlaylistRecord::IsAddress() const
{
    return source.startsWith(u"http://", Qt::CaseInsensitive) || source.startsWith(u"https://", Qt::CaseInsensitive);
}

// An unset, empty or relative XDG_DATA_HOME falls back to the home folder's .local/share. For
// example, XDG_DATA_HOME=data falls back, while /srv/data is used as is.
QString UserLibrary::DefaultPath()
{
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is not a usable base folder: fall back as if unset.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/Orvantix/Library.db");
}

// The version equals the number of migrations. A fresh file at 0 runs all of them, and
// user_version n means the first n entries have run.
int UserLibrary::SchemaVersion() { return int(kMigrations.size()); }

// Records the kind and the message for LastOpenError and ErrorMessage, logs the message, and
// closes the connection so IsOpen reports false after a failed Open or migration. It always
// returns false, so callers can return its result directly.
bool UserLibrary::Fail(OpenError e, const QString& message)
{
    openError = e;
    error = message;
    qCWarning(lcLibrary).noquote() << message;
    db.Close();
    return false;
}

bool UserLibrary::Open(const QString& p)
{
    // The error state is reset on each call, so a reopen reports only its own failure. The result
    // of mkpath is not checked: a folder that cannot be made shows up as the db.Open failure.
    path = p;
    openError = OpenError::None;
    error.clear();
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!db.Open(path)) {
        const QString reason = db.ErrorMessage();
        return Fail(OpenError::CannotOpen, QStringLiteral("Could not open the library %1: %2").arg(path, reason));
    }
    // Waits up to 10 seconds for a lock held by another connection to the same file before a
    // statement gives up as busy.
    sqlite3_busy_timeout(db.Handle(), 10000);
    // Reading the version is the first access to the file: it fails on a
    // file that is not a database, which is then left as it is.
    sqlite::Statement version = db.Prepare("PRAGMA user_version;");
    if (!version.IsValid() || version.Step() != SQLITE_ROW) {
        return Fail(OpenError::NotALibrary,
                    QStringLiteral("The library %1 is not a database this program can read: %2").arg(path, db.ErrorMessage()));
    }
    const int found = version.Int(0);
    // Replaces the statement with an empty one so that it holds nothing open while the file is
    // configured and migrated.
    version = sqlite::Statement();
    if (found > SchemaVersion()) {
        return Fail(OpenError::NewerVersion,
                    QStringLiteral("The library %1 was written by a newer version of the program (schema %2; this one "
                                   "knows up to %3). It is left unchanged.")
                        .arg(path)
                        .arg(found)
                        .arg(SchemaVersion()));
    }
    // Version 0 covers both a new empty file and any SQLite database that never set user_version.
    // Only a file with no schema objects at all is taken as new.
    if (found == 0) {
        // A database of something else is not taken over.
        sqlite::Statement tables = db.Prepare("SELECT count(*) FROM sqlite_master;");
        if (!tables.IsValid() || tables.Step() != SQLITE_ROW || tables.Int(0) != 0)
            return Fail(OpenError::NotALibrary, QStringLiteral("The file %1 is a database of something else.").arg(path));
    }
    // Write-ahead logging lets readers on other connections continue while a writer holds its
    // transaction. foreign_keys is set per connection and must be on for the ON DELETE CASCADE
    // clauses to act. The log file is trimmed back to 64 MiB.
    db.Execute("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON; "
               "PRAGMA journal_size_limit=67108864;");
    if (!Migrate())
        return false;
    return true;
}

// Applies one migration per pass of the loop, each in its own transaction, and rereads the version
// each time. For example, a file at 5 of 7 runs entries 5 and 6 in two commits and returns on the
// third pass when it reads 7. A failure leaves the file at the last committed version, and a later
// Open resumes from there.
bool UserLibrary::Migrate()
{
    for (;;) {
        sqlite::Transaction transaction(db);
        if (!transaction.IsActive())
            return Fail(OpenError::MigrationFailed, QStringLiteral("Could not update the library %1: %2").arg(path, db.ErrorMessage()));
        // Read again under the write lock: another connection may have
        // migrated in between.
        sqlite::Statement version = db.Prepare("PRAGMA user_version;");
        version.Step();
        const int current = version.Int(0);
        version = sqlite::Statement();
        if (current > SchemaVersion())
            return Fail(OpenError::NewerVersion, QStringLiteral("The library %1 was written by a newer version of the program.").arg(path));
        if (current == SchemaVersion())
            return true;
        // user_version cannot take a bound parameter, so the statement text is built here. current
        // + 1 is the version that the entry at index current produces.
        const QByteArray setVersion = QByteArray("PRAGMA user_version=") + QByteArray::number(current + 1) + ';';
        // The schema change and the version bump commit together. If either fails, the transaction
        // is not committed, so the stored version still matches the schema.
        if (!db.Execute(kMigrations[size_t(current)]) || !db.Execute(setVersion.constData()) || !transaction.Commit()) {
            return Fail(OpenError::MigrationFailed,
                        QStringLiteral("Could not update the library %1 to schema %2: %3").arg(path).arg(current + 1).arg(db.ErrorMessage()));
        }
    }
}

QString UserLibrary::NormaliseSource(const QString& source)
{
    const QString trimmed = source.trimmed();
    if (trimmed.startsWith(u"http://", Qt::CaseInsensitive) || trimmed.startsWith(u"https://", Qt::CaseInsensitive))
        return trimmed;
    QString local = trimmed;
    if (trimmed.startsWith(u"file:", Qt::CaseInsensitive))
        local = QUrl(trimmed).toLocalFile();
    if (local.isEmpty())
        return {};
    return QDir::cleanPath(QFileInfo(local).absoluteFilePath());
}

PlaylistRecord UserLibrary::ReadPlaylist(sqlite::Statement& s) const
{
    PlaylistRecord r;
    r.id = s.Int64(0);
    r.name = s.Text(1);
    r.source = s.Text(2);
    r.added = FromSeconds(s, 3);
    r.refreshed = FromSeconds(s, 4);
    r.etag = s.Text(5);
    r.lastModified = s.Text(6);
    r.lastError = s.Text(7);
    // Guide addresses are stored as one newline-separated string, which Commit joins with '\n'.
    // Empty pieces are dropped, so an empty column gives an empty list.
    r.guideAddresses = s.Text(8).split(u'\n', Qt::SkipEmptyParts);
    r.channelCount = s.Int64(9);
    // A code this program does not know (a damaged file) counts as none: the
    // English sentence is shown then.
    const int problem = s.Int(10);
    // Only codes above None and up to Stream are accepted; any other value leaves lastFailure at
    // its default.
    if (problem > int(PlaylistProblem::None) && problem <= int(PlaylistProblem::Stream))
        r.lastFailure = {PlaylistProblem(problem), s.Text(11)};
    return r;
}

std::vector<PlaylistRecord> UserLibrary::Playlists()
{
    std::vector<PlaylistRecord> result;
    // Rows come back in id order. A statement that cannot be prepared yields an empty list, which
    // looks the same as an empty library.
    sqlite::Statement s = db.Prepare((QByteArray(kPlaylistColumns) + "ORDER BY id;").constData());
    while (s.IsValid() && s.Step() == SQLITE_ROW)
        result.push_back(ReadPlaylist(s));
    return result;
}

// Returns nullopt both when no row has the id and when the statement cannot be prepared.
std::optional<PlaylistRecord> UserLibrary::Playlist(qint64 id)
{
    sqlite::Statement s = db.Prepare((QByteArray(kPlaylistColumns) + "WHERE id=?;").constData());
    if (!s.IsValid())
        return std::nullopt;
    s.Bind(1, id);
    if (s.Step() != SQLITE_ROW)
        return std::nullopt;
    return ReadPlaylist(s);
}

std::optional<PlaylistRecord> UserLibrary::FindBySource(const QString& source)
{
    // The source is normalised first, so a relative path or a file: URL finds the row that
    // AddPlaylist stored in normalised form.
    const QString normalised = NormaliseSource(source);
    sqlite::Statement s = db.Prepare((QByteArray(kPlaylistColumns) + "WHERE source=?;").constData());
    // An empty normalised source returns nullopt without running the query.
    if (normalised.isEmpty() || !s.IsValid())
        return std::nullopt;
    s.Bind(1, normalised);
    if (s.Step() != SQLITE_ROW)
        return std::nullopt;
    return ReadPlaylist(s);
}

qint64 UserLibrary::AddPlaylist(const QString& name, const QString& source)
{
    // The name is cleaned and capped at M3uReader::kMaxNameLength. Duplicates are caught by the
    // UNIQUE constraint on source rather than by a prior lookup, so a second insert of the same
    // source fails even when it comes from another connection.
    const QString cleanName = m3utext::Clean(name, M3uReader::kMaxNameLength);
    const QString normalised = NormaliseSource(source);
    if (cleanName.isEmpty() || normalised.isEmpty()) {
        error = QStringLiteral("A playlist needs a name and a file or an address.");
        return 0;
    }
    sqlite::Statement s = db.Prepare("INSERT INTO playlists(name, source, added) VALUES(?, ?, ?);");
    if (!s.IsValid()) {
        error = db.ErrorMessage();
        return 0;
    }
    s.Bind(1, cleanName);
    s.Bind(2, normalised);
    s.Bind(3, QDateTime::currentSecsSinceEpoch());
    const int rc = s.Step();
    // A duplicate source gets its own message naming the normalised source; every other failure
    // keeps SQLite's text.
    if (rc == SQLITE_CONSTRAINT_UNIQUE) {
        error = QStringLiteral("The playlist %1 is already in the library.").arg(normalised);
        return 0;
    }
    if (rc != SQLITE_DONE) {
        error = db.ErrorMessage();
        return 0;
    }
    // The new row has only its name, source and time added; the other columns take their defaults
    // until a refresh fills channels through ChannelReplacement.
    return db.LastInsertId();
}

std::optional<QString> UserLibrary::Preference(const QString& name)
{
    // Returns nullopt when the name is unset and also when the statement cannot be prepared.
    sqlite::Statement s = db.Prepare("SELECT value FROM preferences WHERE name=?;");
    if (!s.IsValid())
        return std::nullopt;
    s.Bind(1, name);
    if (s.Step() != SQLITE_ROW)
        return std::nullopt;
    return s.Text(0);
}

bool UserLibrary::SetPreference(const QString& name, const QString& value)
{
    // One upsert statement either creates the row or overwrites its value. SQLite accepts ON
    // CONFLICT(name) only when name is unique, so there is at most one row per name.
    sqlite::Statement s = db.Prepare("INSERT INTO preferences(name, value) VALUES(?, ?) "
                                     "ON CONFLICT(name) DO UPDATE SET value=excluded.value;");
    if (!s.IsValid()) {
        error = db.ErrorMessage();
        return false;
    }
    s.Bind(1, name);
    s.Bind(2, value);
    if (s.Step() != SQLITE_DONE) {
        error = db.ErrorMessage();
        return false;
    }
    return true;
}

bool UserLibrary::RenamePlaylist(qint64 id, const QString& name)
{
    // A name that cleans to empty is refused before any query.
    const QString cleanName = m3utext::Clean(name, M3uReader::kMaxNameLength);
    if (cleanName.isEmpty())
        return false;
    sqlite::Statement s = db.Prepare("UPDATE playlists SET name=? WHERE id=?;");
    s.Bind(1, cleanName);
    s.Bind(2, id);
    // Succeeds only when exactly one row changed, so an unknown id gives false.
    return s.Run() && db.Changes() == 1;
}

bool UserLibrary::RemovePlaylist(qint64 id)
{
    // Channels and groups are deleted explicitly before the playlist row. The search index is told
    // in the same transaction, so all of them disappear together or not at all.
    sqlite::Transaction transaction(db);
    sqlite::Statement channels = db.Prepare("DELETE FROM playlist_channels WHERE playlist_id=?;");
    sqlite::Statement groups = db.Prepare("DELETE FROM playlist_groups WHERE playlist_id=?;");
    sqlite::Statement playlist = db.Prepare("DELETE FROM playlists WHERE id=?;");
    channels.Bind(1, id);
    groups.Bind(1, id);
    playlist.Bind(1, id);
    if (!transaction.IsActive() || !channels.Run() || !groups.Run() || !playlist.Run())
        return false;
    // Changes() counts only the last statement, the delete from playlists. For an unknown id
    // removed is false, and the call returns false even though the commit still runs.
    const bool removed = db.Changes() == 1;
    if (!searchindex::ForgetPlaylist(db, id))
        return false;
    return transaction.Commit() && removed;
}

std::vector<PlaylistGroup> UserLibrary::Groups(qint64 playlistId)
{
    // Groups come in position order, which is playlist order. The group with an empty name appears
    // wherever its first channel fell.
    std::vector<PlaylistGroup> result;
    sqlite::Statement s =
        db.Prepare("SELECT position, name, channel_count FROM playlist_groups WHERE playlist_id=? ORDER BY position;");
    if (!s.IsValid())
        return result;
    s.Bind(1, playlistId);
    while (s.Step() == SQLITE_ROW)
        result.push_back(PlaylistGroup{s.Int(0), s.Text(1), s.Int(2)});
    return result;
}

namespace {
// The correlated subquery puts the group's name in column 12, so one query returns a whole
// channel, group name included.
constexpr const char* kChannelColumns =
    "SELECT id, playlist_id, position, name, logo, tvg_id, tvg_name, channel_number, address, user_agent, referrer, "
    "origin, (SELECT name FROM playlist_groups g WHERE g.playlist_id=c.playlist_id AND g.position=c.group_position) "
    "FROM playlist_channels c ";

// A caller that already knows the group name, because all its rows belong to one group, passes it
// in, and column 12 is not read. This lets queries without the subquery share this reader.
StoredChannel ReadChannel(sqlite::Statement& s, const QString* group)
{
    StoredChannel r;
    r.id = s.Int64(0);
    r.playlistId = s.Int64(1);
    r.position = s.Int(2);
    PlaylistChannel& c = r.channel;
    c.name = s.Text(3);
    c.logo = s.Text(4);
    c.tvgId = s.Text(5);
    c.tvgName = s.Text(6);
    c.number = s.Text(7);
    c.address = s.Text(8);
    c.userAgent = s.Text(9);
    c.referrer = s.Text(10);
    c.origin = s.Text(11);
    c.group = group ? *group : s.Text(12);
    return r;
}
} // namespace

std::vector<StoredChannel> UserLibrary::Channels(qint64 playlistId, int groupPosition)
{
    std::vector<StoredChannel> result;
    // The group is looked up first. An unknown position returns an empty list without scanning
    // channels, and the name is read once rather than once per row.
    sqlite::Statement name = db.Prepare("SELECT name FROM playlist_groups WHERE playlist_id=? AND position=?;");
    name.Bind(1, playlistId);
    name.Bind(2, groupPosition);
    if (name.Step() != SQLITE_ROW)
        return result;
    const QString group = name.Text(0);
    // Served by the (playlist, group, position) index, already in order.
    sqlite::Statement s = db.Prepare(
        "SELECT id, playlist_id, position, name, logo, tvg_id, tvg_name, channel_number, address, user_agent, "
        "referrer, origin FROM playlist_channels WHERE playlist_id=? AND group_position=? ORDER BY position;");
    s.Bind(1, playlistId);
    s.Bind(2, groupPosition);
    while (s.Step() == SQLITE_ROW)
        result.push_back(ReadChannel(s, &group));
    return result;
}

std::vector<ChannelTitle> UserLibrary::ChannelTitles(qint64 playlistId, int groupPosition)
{
    std::vector<ChannelTitle> result;
    // Unlike Channels, this does not check that the group exists; an unknown position simply
    // yields no rows.
    sqlite::Statement s = db.Prepare(
        "SELECT id, name FROM playlist_channels WHERE playlist_id=? AND group_position=? ORDER BY position;");
    s.Bind(1, playlistId);
    s.Bind(2, groupPosition);
    while (s.Step() == SQLITE_ROW)
        result.push_back(ChannelTitle{s.Int64(0), s.Text(1)});
    return result;
}

// Keyset paging: each page starts after the last position already shown, so the cost does not grow
// with how far the list has scrolled. For example, afterPosition -1 with limit 100 returns the
// group's first 100 rows at most. Passing the position of the last returned row continues from
// there. Positions count across the whole playlist, so they are not consecutive within a group.
std::vector<ChannelTitle> UserLibrary::ChannelTitlesAfter(qint64 playlistId, int groupPosition,
                                                          int afterPosition, int limit)
{
    std::vector<ChannelTitle> result;
    if (limit <= 0)
        return result;
    sqlite::Statement s = db.Prepare("SELECT id, name, position FROM playlist_channels "
                                     "WHERE playlist_id=? AND group_position=? AND position>? "
                                     "ORDER BY position LIMIT ?;");
    if (!s.IsValid())
        return result;
    s.Bind(1, playlistId);
    s.Bind(2, groupPosition);
    s.Bind(3, afterPosition);
    s.Bind(4, limit);
    result.reserve(size_t(limit));
    while (s.Step() == SQLITE_ROW)
        result.push_back(ChannelTitle{s.Int64(0), s.Text(1), s.Int(2)});
    return result;
}

std::optional<StoredChannel> UserLibrary::Channel(qint64 channelId)
{
    sqlite::Statement s = db.Prepare((QByteArray(kChannelColumns) + "WHERE id=?;").constData());
    if (!s.IsValid())
        return std::nullopt;
    s.Bind(1, channelId);
    if (s.Step() != SQLITE_ROW)
        return std::nullopt;
    return ReadChannel(s, nullptr);
}

// Clears both the English error and the coded failure but keeps the etag, validators and channels.
// Returns false when the id is unknown.
bool UserLibrary::MarkRefreshed(qint64 playlistId, const QDateTime& when)
{
    sqlite::Statement s = db.Prepare(
        "UPDATE playlists SET refreshed=?, last_error=NULL, last_problem=0, last_problem_detail='' WHERE id=?;");
    s.Bind(1, when.toSecsSinceEpoch());
    s.Bind(2, playlistId);
    return s.Run() && db.Changes() == 1;
}

bool UserLibrary::RecordFailure(qint64 playlistId, const PlaylistFailure& failure)
{
    sqlite::Statement s =
        db.Prepare("UPDATE playlists SET last_error=?, last_problem=?, last_problem_detail=? WHERE id=?;");
    // An empty description is stored as "failed", so last_error is never empty after a failure; an
    // empty last_error is how a success is recognised.
    const QString reason = DescribeFailure(failure);
    s.Bind(1, reason.isEmpty() ? QStringLiteral("failed") : reason);
    s.Bind(2, int(failure.problem));
    s.Bind(3, failure.detail);
    s.Bind(4, playlistId);
    return s.Run() && db.Changes() == 1;
}

// Nothing touches the database until Begin.
ChannelReplacement::ChannelReplacement(UserLibrary& l, qint64 id)
    : library(l)
    , playlistId(id)
{
}

// The insert statement is released before the transaction is destroyed, so the rollback runs with
// no statement of this object still open.
ChannelReplacement::~ChannelReplacement()
{
    insert = sqlite::Statement();
    transaction.reset(); // rolls back unless committed
}

QString ChannelReplacement::ErrorMessage() const { return error; }

// The transaction is opened before the existence check, so the check, the deletes and the later
// inserts all belong to one transaction. Readers on other connections keep seeing the old channels
// until Commit.
bool ChannelReplacement::Begin()
{
    sqlite::Database& db = library.Database();
    transaction.emplace(db);
    if (!transaction->IsActive()) {
        error = QStringLiteral("The library is busy or cannot be written: %1").arg(db.ErrorMessage());
        return false;
    }
    sqlite::Statement exists = db.Prepare("SELECT 1 FROM playlists WHERE id=?;");
    exists.Bind(1, playlistId);
    if (exists.Step() != SQLITE_ROW) {
        error = QStringLiteral("The playlist is no longer in the library.");
        return false;
    }
    sqlite::Statement channels = db.Prepare("DELETE FROM playlist_channels WHERE playlist_id=?;");
    sqlite::Statement groups = db.Prepare("DELETE FROM playlist_groups WHERE playlist_id=?;");
    channels.Bind(1, playlistId);
    groups.Bind(1, playlistId);
    insert = db.Prepare(
        "INSERT INTO playlist_channels(playlist_id, position, group_position, name, logo, tvg_id, tvg_name, "
        "channel_number, address, user_agent, referrer, origin, folded) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?);");
    // After any failure here the transaction stays uncommitted, and the destructor rolls it back.
    if (!channels.Run() || !groups.Run() || !insert.IsValid()) {
        error = db.ErrorMessage();
        return false;
    }
    return true;
}

bool ChannelReplacement::Add(const PlaylistChannel& c, const QByteArray& folded)
{
    // Without a successful Begin there is no valid statement, so every row is refused.
    if (!insert.IsValid())
        return false;
    // Groups get positions in order of first appearance. For example, channels in groups A, B, A
    // and "" give A=0, B=1 and ""=2, with counts 2, 1 and 1.
    auto found = groupPositions.constFind(c.group);
    int group = 0;
    if (found == groupPositions.constEnd()) {
        group = int(groups.size());
        groupPositions.insert(c.group, group);
        groups.emplace_back(c.group, 0);
    } else {
        group = *found;
    }
    ++groups[size_t(group)].second;
    insert.Bind(1, playlistId);
    // A channel's playlist position is count, the number of rows added so far, which grows only
    // after a successful insert.
    insert.Bind(2, qint64(count));
    insert.Bind(3, group);
    insert.Bind(4, c.name);
    insert.Bind(5, c.logo);
    insert.Bind(6, c.tvgId);
    insert.Bind(7, c.tvgName);
    insert.Bind(8, c.number);
    insert.Bind(9, c.address);
    insert.Bind(10, c.userAgent);
    insert.Bind(11, c.referrer);
    insert.Bind(12, c.origin);
    insert.BindUtf8(13, folded);
    const bool ok = insert.Run();
    // Rewinds the statement so it is ready for the next row, whether or not this one succeeded.
    insert.Rewind();
    if (!ok) {
        error = library.Database().ErrorMessage();
        return false;
    }
    ++count;
    return true;
}

bool ChannelReplacement::Commit(const RefreshRecord& record)
{
    // Commit after a failed Begin, or after an earlier Commit, returns false without writing.
    if (!transaction || !transaction->IsActive())
        return false;
    sqlite::Database& db = library.Database();
    // Groups are written only now, once every count is known, using the positions Add handed out.
    sqlite::Statement group = db.Prepare(
        "INSERT INTO playlist_groups(playlist_id, position, name, channel_count) VALUES(?,?,?,?);");
    for (size_t i = 0; i < groups.size(); ++i) {
        group.Bind(1, playlistId);
        group.Bind(2, int(i));
        group.Bind(3, groups[i].first);
        group.Bind(4, groups[i].second);
        if (!group.Run()) {
            error = db.ErrorMessage();
            return false;
        }
        group.Reset();
    }
    // The playlist row then gets the validators, guide addresses and final channel count, so all
    // of it commits at once with the new channels.
    sqlite::Statement playlist = db.Prepare(
        "UPDATE playlists SET refreshed=?, etag=?, last_modified=?, last_error=NULL, last_problem=0, "
        "last_problem_detail='', guide_addresses=?, channel_count=? WHERE id=?;");
    playlist.Bind(1, record.when.toSecsSinceEpoch());
    playlist.BindOptional(2, record.etag.isEmpty() ? QString() : record.etag);
    playlist.BindOptional(3, record.lastModified.isEmpty() ? QString() : record.lastModified);
    playlist.Bind(4, record.guideAddresses.join(u'\n'));
    playlist.Bind(5, count);
    playlist.Bind(6, playlistId);
    insert = sqlite::Statement();
    // If this fails, the transaction stays uncommitted and the destructor rolls everything back,
    // including the deletes, so the previous copy survives whole.
    if (!playlist.Run() || !transaction->Commit()) {
        error = db.ErrorMessage();
        return false;
    }
    return true;
}
