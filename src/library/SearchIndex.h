#pragma once

#include "catalogue/Sqlite.h"

#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class TokenTableBuilder;

// Writing the search index of Library.db: per source, a full-text table of
// trigram tokens over the folded names (see SearchText.h) and a plain table
// of the names, both replaced whole. A playlist has the full-text table only:
// its channels' rows keep their folded names.
// Every function works on the caller's connection; the ones that replace a
// source run inside a transaction of their own unless one is open already,
// so a playlist import replaces its index rows in its own transaction.
namespace searchindex {

enum class SourceKind { Favorites = 0, Catalogue = 1, Playlist = 2 };

QString PlaylistTable(qint64 playlistId);

// Writes one source's table: drops it, creates it empty, then takes rows.
// Must run inside a transaction; nothing is visible to readers before it
// commits.
class TableWriter {
public:
    explicit TableWriter(sqlite::Database& db);
    ~TableWriter();
    bool Begin(SourceKind kind, qint64 playlistId = 0);
    // `rowid` is the entry's id in its source. `group` and `extra` are kept
    // for sources whose details live nowhere else in the library (catalogue:
    // genre and country keys; favourites: the address).
    bool Add(qint64 rowid, const QString& name, const QString& group = {}, const QString& extra = {});
    // A playlist channel: its tokens only, from its folded name, which its
    // own row in playlist_channels keeps. A large playlist's tokens are
    // indexed on a thread of their own; every playlist's reach the table
    // in Finish().
    bool AddFolded(qint64 rowid, const QByteArray& folded);
    // Records the source in search_sources, with the file stamp for the
    // catalogue.
    bool Finish(const QString& originPath = {}, qint64 originSize = -1, qint64 originModified = -1);
    qint64 Count() const { return count; }
    QString ErrorMessage() const { return error; }

private:
    bool Fail();

    sqlite::Database& db;
    SourceKind kind = SourceKind::Favorites;
    qint64 playlistId = 0;
    QString table;
    sqlite::Statement tokens;
    sqlite::Statement insert;
    std::unique_ptr<TokenTableBuilder> builder; // playlists only
    qint64 count = 0;
    QString error;
};

// Drops a removed playlist's rows (inside the caller's transaction).
bool ForgetPlaylist(sqlite::Database& db, qint64 playlistId);

struct FavoriteName {
    QString name;
    QString address;
};

// Replaces the favourites part with `favorites`; an entry's id is its
// position in the list.
bool ReplaceFavorites(sqlite::Database& db, const std::vector<FavoriteName>& favorites, QString* error = nullptr);

// The catalogue file as last seen: path, size and modification time.
struct CatalogueStamp {
    QString path;
    qint64 size = -1;     // -1: no file
    qint64 modified = -1; // milliseconds since the epoch

    static CatalogueStamp Of(const QString& path);
    bool operator==(const CatalogueStamp&) const = default;
};

struct CatalogueIndexOutcome {
    bool rebuilt = false;
    qint64 entries = 0;
    QString error; // empty on success
};

// Indexes the names of the catalogue at `main2Path` (read-only, table
// `main`) unless the index was built from the same file with the same size
// and modification time. A missing catalogue empties the catalogue part.
// `progress` is called now and then with (names done, names in all);
// `cancel` stops the rebuild and keeps the previous index.
CatalogueIndexOutcome UpdateCatalogue(sqlite::Database& db, const QString& main2Path, const std::atomic<bool>& cancel,
                                      const std::function<void(qint64 done, qint64 total)>& progress = {});

} // namespace searchindex
