/*
 * Builds and replaces the per-source search tables in the library database. A TableWriter drops
 * and recreates one source's tables in Begin, then takes rows: favourites and catalogue entries
 * through Add, which writes a token row and a names row, and playlist channels through AddFolded,
 * which hands the folded name to a TokenTableBuilder. Finish copies the builder's table, if there
 * is one, and records the source and its entry count in search_sources. ReplaceFavorites and
 * UpdateCatalogue drive a writer inside a transaction, and UpdateCatalogue skips the rebuild when
 * the catalogue file's stamp matches the stored one.
 */
#include "library/SearchIndex.h"

#include "library/LibraryLog.h"
#include "library/SearchText.h"
#include "library/TokenTableBuilder.h"

#include <QFileInfo>
#include <optional>

namespace searchindex {

namespace {

// Favourites and the catalogue have fixed table names, while a playlist falls through to a name
// made from its id, for example 7 gives "search_playlist_7".
QString TableFor(SourceKind kind, qint64 playlistId)
{
    switch (kind) {
    case SourceKind::Favorites:
        return QStringLiteral("search_favorites");
    case SourceKind::Catalogue:
        return QStringLiteral("search_catalogue");
    case SourceKind::Playlist:
        break;
    }
    return PlaylistTable(playlistId);
}

bool Exec(sqlite::Database& db, const QString& sql) { return db.Execute(sql.toUtf8().constData()); }

} // namespace

QString PlaylistTable(qint64 playlistId) { return QStringLiteral("search_playlist_%1").arg(playlistId); }

TableWriter::TableWriter(sqlite::Database& d)
    : db(d)
{
}

TableWriter::~TableWriter() = default;

// Records the connection's message and releases both prepared statements, so every later Add on
// this writer returns false at its validity check; it returns false so callers can write `return
// Fail()` or `ok || Fail()`.
bool TableWriter::Fail()
{
    error = db.ErrorMessage();
    insert = sqlite::Statement();
    tokens = sqlite::Statement();
    return false;
}

bool TableWriter::Begin(SourceKind k, qint64 id)
{
    kind = k;
    // Non-playlist sources always store 0 as their playlist id in search_sources, whatever id the
    // caller passed.
    playlistId = k == SourceKind::Playlist ? id : 0;
    table = TableFor(kind, playlistId);
    count = 0;
    // The full-text table holds the trigram tokens only (no positions:
    // every candidate is checked against its folded name anyway); the names
    // sit in a plain table beside it, which a search reads faster by id.
    const QString createTokens = QStringLiteral(
        "CREATE VIRTUAL TABLE %1 USING fts5(folded, content='', tokenize='trigram case_sensitive 1', detail=none, "
        "columnsize=0);").arg(table);
    const QString insertTokens = QStringLiteral("INSERT INTO %1(rowid, folded) VALUES(?,?);").arg(table);
    // Both drops run for every kind, so rebuilding a playlist also removes any names table left
    // beside its token table.
    QString create = QStringLiteral("DROP TABLE IF EXISTS %1; DROP TABLE IF EXISTS %1_names; ").arg(table) + createTokens;
    if (kind != SourceKind::Playlist) {
        create += QStringLiteral("CREATE TABLE %1_names(id INTEGER PRIMARY KEY, folded TEXT NOT NULL, name TEXT NOT "
                                 "NULL, grp TEXT NOT NULL, extra TEXT NOT NULL);").arg(table);
    }
    if (!Exec(db, create))
        return Fail();
    // The builder gets the same CREATE and INSERT text, so its private table has the layout of the
    // one just created here, and CopyInto can copy its storage tables row for row.
    if (kind == SourceKind::Playlist) {
        // A playlist's tokens are built beside the import, which writes the
        // channel rows meanwhile, and copied into this table at the end.
        builder = std::make_unique<TokenTableBuilder>(createTokens, insertTokens);
        return true;
    }
    // The statements are prepared only after the CREATE succeeded, because they refer to the new
    // tables.
    tokens = db.Prepare(insertTokens.toUtf8().constData());
    if (!tokens.IsValid())
        return Fail();
    insert = db.Prepare(QStringLiteral("INSERT INTO %1_names(id, folded, name, grp, extra) VALUES(?,?,?,?,?);")
                            .arg(table)
                            .toUtf8()
                            .constData());
    // Yields true when the names statement is ready, and otherwise records the error and yields
    // false.
    return insert.IsValid() || Fail();
}

// Needs Begin with SourceKind::Playlist first; without a builder it returns false and leaves
// `error` untouched.
bool TableWriter::AddFolded(qint64 rowid, const QByteArray& folded)
{
    if (!builder)
        return false;
    if (!builder->Add(rowid, folded)) {
        error = builder->ErrorMessage();
        return false;
    }
    ++count;
    return true;
}

bool TableWriter::Add(qint64 rowid, const QString& name, const QString& group, const QString& extra)
{
    // Playlist sources take no name rows.
    if (kind == SourceKind::Playlist)
        return false; // the channel's row keeps its folded name: AddFolded
    if (!insert.IsValid())
        return false;
    // FoldName always begins with one space, for example "BBC One" becomes " bbc one", and the
    // same bytes go into both tables under the same rowid.
    const QByteArray folded = searchtext::FoldName(name);
    tokens.Bind(1, rowid);
    tokens.BindUtf8(2, folded);
    const bool tokenised = tokens.Run();
    // Resetting before checking the result keeps the statement reusable, and Fail releases it
    // anyway if the step failed.
    tokens.Reset();
    if (!tokenised)
        return Fail();
    insert.Bind(1, rowid);
    insert.BindUtf8(2, folded);
    insert.Bind(3, name);
    insert.Bind(4, group);
    insert.Bind(5, extra);
    const bool ok = insert.Run();
    insert.Reset();
    if (!ok)
        return Fail();
    ++count;
    return true;
}

// Releases the statements before anything else. The builder is destroyed even when copying fails,
// which stops its thread.
bool TableWriter::Finish(const QString& originPath, qint64 originSize, qint64 originModified)
{
    insert = sqlite::Statement();
    tokens = sqlite::Statement();
    if (builder) {
        const bool copied = builder->CopyInto(db);
        if (!copied)
            error = QStringLiteral("Could not build the search index: %1").arg(builder->ErrorMessage());
        builder.reset();
        if (!copied)
            return false;
    }
    sqlite::Statement s = db.Prepare(
        "INSERT OR REPLACE INTO search_sources(table_name, kind, playlist_id, origin_path, origin_size, "
        "origin_modified, entries) VALUES(?,?,?,?,?,?,?);");
    s.Bind(1, table);
    // The kind is stored as its enum value (Favorites 0, Catalogue 1, Playlist 2). Non-catalogue
    // sources keep the -1 defaults for size and time.
    s.Bind(2, int(kind));
    s.Bind(3, playlistId);
    s.Bind(4, originPath);
    s.Bind(5, originSize);
    s.Bind(6, originModified);
    s.Bind(7, count);
    return s.Run() || Fail();
}

// The search_sources row goes first. Because of the short-circuit, a failed delete leaves both
// tables in place.
bool ForgetPlaylist(sqlite::Database& db, qint64 playlistId)
{
    sqlite::Statement s = db.Prepare("DELETE FROM search_sources WHERE table_name=?;");
    s.Bind(1, PlaylistTable(playlistId));
    return s.Run() && Exec(db, QStringLiteral("DROP TABLE IF EXISTS %1; DROP TABLE IF EXISTS %1_names;").arg(PlaylistTable(playlistId)));
}

bool ReplaceFavorites(sqlite::Database& db, const std::vector<FavoriteName>& favorites, QString* error)
{
    // A transaction of our own unless the caller has one open.
    std::optional<sqlite::Transaction> transaction;
    // A non-zero autocommit flag means no transaction is open on this connection, so one is opened
    // here and committed below.
    if (sqlite3_get_autocommit(db.Handle()))
        transaction.emplace(db);
    TableWriter writer(db);
    // If our own transaction failed to start, nothing is written.
    bool ok = (!transaction || transaction->IsActive()) && writer.Begin(SourceKind::Favorites);
    for (size_t i = 0; ok && i < favorites.size(); ++i)
        ok = writer.Add(qint64(i), favorites[i].name, {}, favorites[i].address);
    ok = ok && writer.Finish() && (!transaction || transaction->Commit());
    if (!ok && error)
        *error = writer.ErrorMessage().isEmpty() ? db.ErrorMessage() : writer.ErrorMessage();
    return ok;
}

// The path is made absolute. Size and time stay -1 unless the path is a regular file, so a missing
// file never equals an existing one, while two missing files at the same path compare equal.
CatalogueStamp CatalogueStamp::Of(const QString& path)
{
    CatalogueStamp stamp;
    const QFileInfo info(path);
    stamp.path = info.absoluteFilePath();
    if (info.isFile()) {
        stamp.size = info.size();
        stamp.modified = info.lastModified().toMSecsSinceEpoch();
    }
    return stamp;
}

namespace {

// No row, or a failed prepare, yields nullopt, which never equals a stamp, so the caller rebuilds.
std::optional<CatalogueStamp> StoredStamp(sqlite::Database& db)
{
    sqlite::Statement s = db.Prepare(
        "SELECT origin_path, origin_size, origin_modified FROM search_sources WHERE table_name='search_catalogue';");
    if (!s.IsValid() || s.Step() != SQLITE_ROW)
        return std::nullopt;
    return CatalogueStamp{s.Text(0), s.Int64(1), s.Int64(2)};
}

} // namespace

CatalogueIndexOutcome UpdateCatalogue(sqlite::Database& db, const QString& main2Path, const std::atomic<bool>& cancel,
                                      const std::function<void(qint64, qint64)>& progress)
{
    CatalogueIndexOutcome outcome;
    const CatalogueStamp stamp = CatalogueStamp::Of(main2Path);
    // Same path, size and modification time as the last build: nothing is done, and the outcome
    // reports no rebuild and no error.
    if (StoredStamp(db) == stamp)
        return outcome;

    // Read the catalogue before taking the library's write lock.
    struct Row {
        qint64 id;
        QString name;
        QString genre;
        QString country;
    };
    std::vector<Row> rows;
    // With no catalogue file, `rows` stays empty and the tables below are recreated empty.
    if (stamp.size >= 0) {
        sqlite::Database catalogue;
        if (!catalogue.Open(main2Path, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX)) {
            outcome.error = QStringLiteral("Could not open the catalogue %1: %2").arg(main2Path, catalogue.ErrorMessage());
            return outcome;
        }
        sqlite::Statement count = catalogue.Prepare("SELECT count(*) FROM main;");
        sqlite::Statement s = catalogue.Prepare("SELECT id, name, genre, country FROM main;");
        if (!count.IsValid() || count.Step() != SQLITE_ROW || !s.IsValid()) {
            outcome.error = QStringLiteral("Could not read the catalogue %1: %2").arg(main2Path, catalogue.ErrorMessage());
            return outcome;
        }
        const qint64 total = count.Int64(0);
        rows.reserve(size_t(total));
        int rc = SQLITE_ROW;
        while ((rc = s.Step()) == SQLITE_ROW) {
            rows.push_back(Row{s.Int64(0), s.Text(1), s.Text(2), s.Text(3)});
            // Cancellation is checked after every row read, before anything is written to the
            // library.
            if (cancel.load(std::memory_order_relaxed)) {
                outcome.error = QStringLiteral("cancelled");
                return outcome;
            }
        }
        if (rc != SQLITE_DONE) {
            outcome.error = QStringLiteral("Could not read the catalogue %1: %2").arg(main2Path, catalogue.ErrorMessage());
            return outcome;
        }
    }

    // Dropping the old tables, writing every row and recording the stamp all happen in this one
    // transaction, committed only at the end.
    sqlite::Transaction transaction(db);
    TableWriter writer(db);
    if (!transaction.IsActive() || !writer.Begin(SourceKind::Catalogue)) {
        outcome.error = QStringLiteral("Could not write the search index: %1").arg(db.ErrorMessage());
        return outcome;
    }
    const qint64 total = qint64(rows.size());
    for (const Row& row : rows) {
        if (!writer.Add(row.id, row.name, row.genre, row.country)) {
            outcome.error = QStringLiteral("Could not write the search index: %1").arg(writer.ErrorMessage());
            return outcome;
        }
        // Cancellation and progress are checked every 1000 rows: with 2500 rows, progress reports
        // (1000, 2500) and (2000, 2500), then (2500, 2500) after the commit.
        if (writer.Count() % 1000 == 0) {
            if (cancel.load(std::memory_order_relaxed)) {
                outcome.error = QStringLiteral("cancelled");
                return outcome;
            }
            if (progress)
                progress(writer.Count(), total);
        }
    }
    // The stored stamp is what makes the next call with an unchanged file return early.
    if (!writer.Finish(stamp.path, stamp.size, stamp.modified) || !transaction.Commit()) {
        outcome.error = QStringLiteral("Could not write the search index: %1").arg(db.ErrorMessage());
        return outcome;
    }
    if (progress)
        progress(total, total);
    outcome.rebuilt = true;
    outcome.entries = total;
    return outcome;
}

} // namespace searchindex
