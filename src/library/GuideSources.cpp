/*
 * Keeps the list of guide sources in the guide_sources table and reads each row into a
 * GuideSourceRecord. Every source is stored with its text normalised by
 * UserLibrary::NormaliseSource, so lookups normalise first. A source lives while either of its two
 * marks is set: AddUserSource sets the user's, SyncWithPlaylists sets the playlist one, and both
 * removal paths clear a mark and then call DropUnused inside one transaction. DropUnused deletes
 * the source row after guidesources::DeleteData has removed its channels, names, programmes and
 * title index entries. guidesources::IsDue decides from the stored refresh time whether a source
 * should be read again.
 */
#include "library/GuideSources.h"

#include "library/RefreshPolicy.h"

#include <QSet>

namespace {

// The column order here is the order ReadSource reads by index. The trailing space lets callers
// append a WHERE or ORDER BY clause directly.
constexpr const char* kSourceColumns =
    "SELECT id, source, from_user, from_playlist, added, refreshed, etag, last_modified, last_error, channel_count, "
    "programme_count FROM guide_sources ";

// A NULL column, such as `refreshed` for a source never read, becomes an invalid QDateTime rather
// than the epoch.
QDateTime FromSeconds(sqlite::Statement& s, int column)
{
    return s.IsNull(column) ? QDateTime() : QDateTime::fromSecsSinceEpoch(s.Int64(column), Qt::UTC);
}

GuideSourceRecord ReadSource(sqlite::Statement& s)
{
    GuideSourceRecord r;
    r.id = s.Int64(0);
    r.source = s.Text(1);
    r.fromUser = s.Int(2) != 0;
    r.fromPlaylist = s.Int(3) != 0;
    r.added = FromSeconds(s, 4);
    r.refreshed = FromSeconds(s, 5);
    r.etag = s.Text(6);
    r.lastModified = s.Text(7);
    r.lastError = s.Text(8);
    r.channelCount = s.Int64(9);
    r.programmeCount = s.Int64(10);
    return r;
}

} // namespace

bool GuideSourceRecord::IsAddress() const
{
    return source.startsWith(u"http://", Qt::CaseInsensitive) || source.startsWith(u"https://", Qt::CaseInsensitive);
}

std::vector<GuideSourceRecord> GuideSources::Sources()
{
    std::vector<GuideSourceRecord> result;
    // An unprepared statement yields an empty list rather than a failure.
    sqlite::Statement s = library.Database().Prepare((QByteArray(kSourceColumns) + "ORDER BY id;").constData());
    while (s.IsValid() && s.Step() == SQLITE_ROW)
        result.push_back(ReadSource(s));
    return result;
}

std::optional<GuideSourceRecord> GuideSources::Source(qint64 id)
{
    sqlite::Statement s = library.Database().Prepare((QByteArray(kSourceColumns) + "WHERE id=?;").constData());
    if (!s.IsValid())
        return std::nullopt;
    s.Bind(1, id);
    if (s.Step() != SQLITE_ROW)
        return std::nullopt;
    return ReadSource(s);
}

std::optional<GuideSourceRecord> GuideSources::FindBySource(const QString& source)
{
    // Sources are stored normalised, so the lookup must normalise the same way to find them. An
    // input that normalises to empty never matches.
    const QString normalised = UserLibrary::NormaliseSource(source);
    sqlite::Statement s = library.Database().Prepare((QByteArray(kSourceColumns) + "WHERE source=?;").constData());
    if (normalised.isEmpty() || !s.IsValid())
        return std::nullopt;
    s.Bind(1, normalised);
    if (s.Step() != SQLITE_ROW)
        return std::nullopt;
    return ReadSource(s);
}

QList<qint64> GuideSources::SourcesOfPlaylist(qint64 playlistId)
{
    QList<qint64> ids;
    // Guide addresses that have no source row yet are skipped. The ids keep the playlist's order.
    const std::optional<PlaylistRecord> playlist = library.Playlist(playlistId);
    if (!playlist)
        return ids;
    for (const QString& address : playlist->guideAddresses) {
        if (const auto found = FindBySource(address))
            ids.append(found->id);
    }
    return ids;
}

qint64 GuideSources::AddUserSource(const QString& source)
{
    const QString normalised = UserLibrary::NormaliseSource(source);
    if (normalised.isEmpty()) {
        error = QStringLiteral("A programme guide needs a file or an address.");
        return 0;
    }
    sqlite::Database& db = library.Database();
    // This is an upsert: a source already known from a playlist keeps its `added` time and its
    // playlist mark, and only gains the user's mark.
    sqlite::Statement s = db.Prepare(
        "INSERT INTO guide_sources(source, from_user, added) VALUES(?, 1, ?) "
        "ON CONFLICT(source) DO UPDATE SET from_user=1;");
    s.Bind(1, normalised);
    s.Bind(2, QDateTime::currentSecsSinceEpoch());
    if (!s.Run()) {
        error = db.ErrorMessage();
        return 0;
    }
    // The id is looked up again by source so that it is right whether the row was inserted or
    // updated.
    const auto found = FindBySource(normalised);
    return found ? found->id : 0;
}

bool GuideSources::RemoveUserSource(qint64 id)
{
    sqlite::Database& db = library.Database();
    sqlite::Transaction transaction(db);
    sqlite::Statement s = db.Prepare("UPDATE guide_sources SET from_user=0 WHERE id=?;");
    s.Bind(1, id);
    // Changes() must be exactly 1, so an unknown id fails before Commit is reached. DropUnused
    // then removes the source if no playlist names it either.
    if (!transaction.IsActive() || !s.Run() || db.Changes() != 1 || !DropUnused()) {
        error = db.ErrorMessage();
        return false;
    }
    return transaction.Commit();
}

bool GuideSources::SyncWithPlaylists()
{
    QSet<QString> named;
    for (const PlaylistRecord& playlist : library.Playlists()) {
        for (const QString& address : playlist.guideAddresses)
            named.insert(UserLibrary::NormaliseSource(address));
    }
    // Addresses that normalise to empty are dropped so they never become a source row.
    named.remove(QString());
    sqlite::Database& db = library.Database();
    sqlite::Transaction transaction(db);
    // Every playlist mark is cleared first and then set again only for the addresses named now.
    // Because this runs inside the transaction, readers never see the cleared state.
    if (!transaction.IsActive() || !db.Execute("UPDATE guide_sources SET from_playlist=0;")) {
        error = db.ErrorMessage();
        return false;
    }
    sqlite::Statement mark = db.Prepare(
        "INSERT INTO guide_sources(source, from_playlist, added) VALUES(?, 1, ?) "
        "ON CONFLICT(source) DO UPDATE SET from_playlist=1;");
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (const QString& source : std::as_const(named)) {
        mark.Bind(1, source);
        mark.Bind(2, now);
        if (!mark.Run()) {
            error = db.ErrorMessage();
            return false;
        }
        // Reset lets the one prepared statement be bound and run again for the next source.
        mark.Reset();
    }
    // The insert statement is released before DropUnused prepares and runs its own statements.
    mark = sqlite::Statement();
    if (!DropUnused()) {
        error = db.ErrorMessage();
        return false;
    }
    return transaction.Commit();
}

bool GuideSources::DropUnused()
{
    sqlite::Database& db = library.Database();
    std::vector<qint64> unused;
    {
        sqlite::Statement s = db.Prepare("SELECT id FROM guide_sources WHERE from_user=0 AND from_playlist=0;");
        while (s.Step() == SQLITE_ROW)
            unused.push_back(s.Int64(0));
    }
    for (qint64 id : unused) {
        sqlite::Statement drop = db.Prepare("DELETE FROM guide_sources WHERE id=?;");
        drop.Bind(1, id);
        // The source's data goes before its row. A failure stops here and leaves the rest to the
        // caller's transaction.
        if (!guidesources::DeleteData(db, id) || !drop.Run())
            return false;
    }
    return true;
}

bool GuideSources::MarkRefreshed(qint64 id, const QDateTime& when)
{
    // Clearing last_error keeps the rule that the error is empty after a success. An unknown id
    // gives zero changes and so returns false.
    sqlite::Statement s = library.Database().Prepare("UPDATE guide_sources SET refreshed=?, last_error=NULL WHERE id=?;");
    s.Bind(1, when.toSecsSinceEpoch());
    s.Bind(2, id);
    return s.Run() && library.Database().Changes() == 1;
}

bool GuideSources::RecordFailure(qint64 id, const QString& reason)
{
    sqlite::Statement s = library.Database().Prepare("UPDATE guide_sources SET last_error=? WHERE id=?;");
    // An empty reason is stored as "failed" so that a failure always leaves a non-empty
    // last_error.
    s.Bind(1, reason.isEmpty() ? QStringLiteral("failed") : reason);
    s.Bind(2, id);
    return s.Run() && library.Database().Changes() == 1;
}

namespace guidesources {

bool IsDue(const GuideSourceRecord& source, const QDateTime& now, const QDateTime& fileModified)
{
    // A source never read is always due, whatever its kind.
    if (!source.refreshed.isValid())
        return true;
    if (source.IsAddress())
        return refreshpolicy::IsStale(source.refreshed, now);
    // Whole seconds, as the time of the read is stored.
    return fileModified.isValid() && fileModified.toSecsSinceEpoch() > source.refreshed.toSecsSinceEpoch();
}

bool DeleteData(sqlite::Database& db, qint64 sourceId)
{
    // The order matters. The title index entries must be removed while the programme rows still
    // hold the titles, and guide_channels is deleted last because the first three statements find
    // their rows through it.
    const char* statements[] = {
        // The title index keeps no copy of the titles: it is told what to forget.
        ("INSERT INTO guide_titles(guide_titles, rowid, title) SELECT 'delete', id, title FROM guide_programmes "
         "WHERE channel_id IN (SELECT id FROM guide_channels WHERE source_id=?1);"),
        "DELETE FROM guide_programmes WHERE channel_id IN (SELECT id FROM guide_channels WHERE source_id=?1);",
        "DELETE FROM guide_channel_names WHERE channel_id IN (SELECT id FROM guide_channels WHERE source_id=?1);",
        "DELETE FROM guide_channels WHERE source_id=?1;",
    };
    for (const char* sql : statements) {
        sqlite::Statement s = db.Prepare(sql);
        // Every statement uses ?1, so binding parameter 1 once covers each subquery.
        s.Bind(1, sourceId);
        if (!s.IsValid() || !s.Run())
            return false;
    }
    return true;
}

} // namespace guidesources
