#pragma once

#include "library/LibraryThread.h"
#include "library/PlaylistImport.h"

#include <QHash>
#include <QObject>
#include <memory>

// Writes to the library on a worker thread of its own, one job after the
// other, so the window never waits for a write: importing a playlist file
// (which can take seconds and holds the library's write lock meanwhile) and
// the small writes that must not queue behind it on the GUI thread. The
// worker has its own connection to Library.db; readers elsewhere see the
// previous channels until an import commits.
class PlaylistImporter : public QObject {
    Q_OBJECT
public:
    explicit PlaylistImporter(const QString& libraryPath, QObject* parent = nullptr);
    // Cancels the imports and waits for the other jobs already given (the
    // rollback of a cancelled import is quick).
    ~PlaylistImporter() override;

    // Each call returns at once; the outcome comes as a signal.
    // `source` is the playlist's address or path, for relative lines.
    void Import(qint64 playlistId, const QString& filePath, const QString& source, const RefreshRecord& record = {});
    void MarkRefreshed(qint64 playlistId, const QDateTime& when);
    void RecordFailure(qint64 playlistId, const PlaylistFailure& failure);
    void Rename(qint64 playlistId, const QString& name);
    // Cancels the playlist's imports first.
    void Remove(qint64 playlistId);
    void Cancel(qint64 playlistId);
    bool IsImporting(qint64 playlistId) const { return cancelFlags.contains(playlistId); }

    // Runs `job` on the worker after the jobs queued before it, with the
    // worker's connection (null when the library cannot be opened). Other
    // writers of the library (the programme guide) queue their work here, so
    // that no two writers wait for each other's lock.
    void RunOnWorker(std::function<void(UserLibrary*)> job) { Post(std::move(job)); }

signals:
    void importProgress(qint64 playlistId, qint64 channels);
    void imported(qint64 playlistId, const ImportSummary& summary);
    // After MarkRefreshed, RecordFailure, Rename and Remove.
    void written(qint64 playlistId, bool ok);

private:
    using CancelFlag = std::shared_ptr<std::atomic<bool>>;
    void Post(std::function<void(UserLibrary*)> job) { thread.Post(std::move(job)); }
    void Finish(qint64 playlistId, const CancelFlag& flag, const ImportSummary& summary);

    QHash<qint64, QList<CancelFlag>> cancelFlags;
    LibraryThread thread; // last: its jobs use the members above
};
