#pragma once

#include "library/UserLibrary.h"

#include <QDateTime>
#include <optional>
#include <vector>

// A programme guide the library reads: an XMLTV file or address named in a
// playlist's header or added by the user.
struct GuideSourceRecord {
    qint64 id = 0;
    QString source;        // an http(s) address or an absolute file path
    bool fromUser = false;
    bool fromPlaylist = false;
    QDateTime added;
    QDateTime refreshed;   // last successful import; null when never read
    QString etag;          // the server's validators for a conditional refresh
    QString lastModified;
    QString lastError;     // why the last refresh failed; empty after a success
    qint64 channelCount = 0;
    qint64 programmeCount = 0;

    bool IsAddress() const;
};

// What a successful read of a guide leaves beside its data.
struct GuideRefreshRecord {
    QDateTime when;
    QString etag;
    QString lastModified;
};

// The list of guide sources in Library.db, on one library connection.
class GuideSources {
public:
    explicit GuideSources(UserLibrary& library) : library(library) {}

    std::vector<GuideSourceRecord> Sources();
    std::optional<GuideSourceRecord> Source(qint64 id);
    std::optional<GuideSourceRecord> FindBySource(const QString& source);
    // The sources named by one playlist, to prefer when matching its channels.
    QList<qint64> SourcesOfPlaylist(qint64 playlistId);

    // Adds a guide the user chose (an address or a file); an existing source
    // is marked as the user's. Its id; 0 when the address or path is empty.
    qint64 AddUserSource(const QString& source);
    // Takes the user's mark off; a source no playlist names goes, with its
    // channels and programmes, in one transaction.
    bool RemoveUserSource(qint64 id);
    // Brings the playlist sources in line with the guide addresses of the
    // playlists now in the library: new ones are added, those no playlist
    // names any more go (unless the user added them too), with their data.
    bool SyncWithPlaylists();

    // After a conditional refresh answered "not modified".
    bool MarkRefreshed(qint64 id, const QDateTime& when);
    // Keeps the data; remembers why the refresh failed.
    bool RecordFailure(qint64 id, const QString& reason);

    QString ErrorMessage() const { return error; }

private:
    bool DropUnused();

    UserLibrary& library;
    QString error;
};

namespace guidesources {

// True when `source` should be read again at `now`: an address that was
// never read or whose copy is as old as the playlists' refresh period (see
// refreshpolicy), a file never read or changed since (`fileModified`, null
// when unknown).
bool IsDue(const GuideSourceRecord& source, const QDateTime& now, const QDateTime& fileModified = {});

// Deletes a source's channels, names, programmes and their title index
// entries; inside the caller's transaction.
bool DeleteData(sqlite::Database& db, qint64 sourceId);

} // namespace guidesources
