#pragma once

#include "library/PlaylistChannel.h"
#include "library/PlaylistProblem.h"
#include "catalogue/Sqlite.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <optional>
#include <vector>

// A playlist the user added, as stored.
struct PlaylistRecord {
    qint64 id = 0;
    QString name;
    QString source;        // an absolute file path or an http(s) address
    QDateTime added;
    QDateTime refreshed;   // last successful read; null when never read
    QString etag;          // the server's validators for a conditional refresh
    QString lastModified;
    QString lastError;     // why the last refresh failed, in English; empty after a success
    // The same as a code and its detail, for the window's language; none for
    // a failure recorded before codes were kept.
    PlaylistFailure lastFailure;
    QStringList guideAddresses;
    qint64 channelCount = 0;

    bool IsAddress() const;
};

// A group of a playlist, in playlist order. An empty name is the group of
// channels without one, which the window names "Other".
struct PlaylistGroup {
    int position = 0;
    QString name;
    int channelCount = 0;
};

// What a list of channels shows: enough to name each and find it again.
struct ChannelTitle {
    qint64 id = 0;
    QString name;
    int position = 0; // in the playlist: the key a page continues after
};

struct StoredChannel {
    qint64 id = 0;
    qint64 playlistId = 0;
    int position = 0;
    PlaylistChannel channel;
};

// What a successful read of a playlist's source leaves beside its channels.
struct RefreshRecord {
    QDateTime when;
    QString etag;
    QString lastModified;
    QStringList guideAddresses;
};

// The user's library database, Library.db: playlists and their channels.
// One object is one connection, for one thread; several connections may share
// the file (write-ahead log: readers never wait for a writer). The schema has
// a version and an ordered list of migrations; a file from a newer version is
// refused, never changed.
class UserLibrary {
public:
    enum class OpenError { None, CannotOpen, NotALibrary, NewerVersion, MigrationFailed };

    UserLibrary() = default;

    // $XDG_DATA_HOME/Orvantix/Library.db, else ~/.local/share/Orvantix/Library.db.
    static QString DefaultPath();
    // The schema version this program writes.
    static int SchemaVersion();

    // Opens the file, creating it and its folder when missing, and brings
    // its schema up to date.
    bool Open(const QString& path);
    bool IsOpen() const { return db.IsOpen(); }
    OpenError LastOpenError() const { return openError; }
    // Plain English; names the file.
    QString ErrorMessage() const { return error; }
    QString Path() const { return path; }

    // The form sources are stored and compared in: an http(s) address as
    // given (trimmed), anything else as an absolute, clean file path.
    static QString NormaliseSource(const QString& source);

    std::vector<PlaylistRecord> Playlists();
    std::optional<PlaylistRecord> Playlist(qint64 id);
    std::optional<PlaylistRecord> FindBySource(const QString& source);
    // The new playlist's id; 0 when it could not be added (its source is
    // already in the library, or the name is empty).
    qint64 AddPlaylist(const QString& name, const QString& source);
    bool RenamePlaylist(qint64 id, const QString& name);
    bool RemovePlaylist(qint64 id);

    std::vector<PlaylistGroup> Groups(qint64 playlistId);
    std::vector<StoredChannel> Channels(qint64 playlistId, int groupPosition);
    // The same channels with their names only: what filling a list needs.
    std::vector<ChannelTitle> ChannelTitles(qint64 playlistId, int groupPosition);
    // At most `limit` of them, those after the one at playlist position
    // `afterPosition` (-1: from the first), read from the group's index.
    std::vector<ChannelTitle> ChannelTitlesAfter(qint64 playlistId, int groupPosition, int afterPosition,
                                                 int limit);
    std::optional<StoredChannel> Channel(qint64 channelId);

    // After a conditional refresh answered "not modified".
    bool MarkRefreshed(qint64 playlistId, const QDateTime& when);
    // Keeps the channels; remembers why the refresh failed.
    bool RecordFailure(qint64 playlistId, const PlaylistFailure& failure);

    // A preference by name ("player/opening-bound-seconds"); none when unset
    // or unreadable.
    std::optional<QString> Preference(const QString& name);
    bool SetPreference(const QString& name, const QString& value);

    sqlite::Database& Database() { return db; }

private:
    bool Fail(OpenError e, const QString& message);
    bool Migrate();
    PlaylistRecord ReadPlaylist(sqlite::Statement& s) const;

    sqlite::Database db;
    QString path;
    QString error;
    OpenError openError = OpenError::None;
};

// Replaces a playlist's channels in one transaction: until Commit() succeeds
// every reader sees the previous copy, and a writer that fails, is cancelled
// or is killed leaves it whole.
class ChannelReplacement {
public:
    ChannelReplacement(UserLibrary& library, qint64 playlistId);
    ~ChannelReplacement();
    // False when the playlist is gone or the library is busy or broken.
    bool Begin();
    // `folded` is the name as the search index folds it (SearchText.h).
    bool Add(const PlaylistChannel& channel, const QByteArray& folded = {});
    bool Commit(const RefreshRecord& record);
    qint64 Count() const { return count; }
    QString ErrorMessage() const;

private:
    UserLibrary& library;
    qint64 playlistId;
    std::optional<sqlite::Transaction> transaction;
    sqlite::Statement insert;
    QHash<QString, int> groupPositions;
    std::vector<std::pair<QString, int>> groups; // name, channel count
    qint64 count = 0;
    QString error;
};
