/*
 * Runs library writes as jobs on a LibraryThread, in the order they are posted, and reports each
 * outcome back on this object's thread through queued calls. Each Import gets its own shared
 * atomic cancel flag. The flag is listed in cancelFlags under the playlist id until Finish removes
 * it, so Cancel, Remove and the destructor can reach every import queued or running for that id.
 * Each job is given a null library when it cannot be opened. An import then fails; a small write
 * then reports ok as false.
 */
#include "library/PlaylistImporter.h"

#include "library/LibraryLog.h"

#include <QElapsedTimer>

PlaylistImporter::PlaylistImporter(const QString& path, QObject* parent)
    : QObject(parent)
    , thread(path, QStringLiteral("Playlist import"))
{
}

// Raising every flag makes queued imports skip their work and running ones stop at their next
// channel; thread is declared last and so is destroyed before cancelFlags.
PlaylistImporter::~PlaylistImporter()
{
    for (const auto& flags : std::as_const(cancelFlags)) {
        for (const CancelFlag& flag : flags)
            flag->store(true);
    }
}

void PlaylistImporter::Import(qint64 id, const QString& filePath, const QString& source, const RefreshRecord& record)
{
    // A flag per call, not per playlist: two imports of one id each have their own, and Finish
    // removes only the one it was given.
    auto flag = std::make_shared<std::atomic<bool>>(false);
    cancelFlags[id].append(flag);
    Post([this, id, filePath, source, record, flag](UserLibrary* lib) {
        ImportSummary summary;
        if (!lib) {
            summary.failure = {PlaylistProblem::LibraryError, QStringLiteral("the library could not be opened")};
        } else if (flag->load()) {
            summary.failure = {PlaylistProblem::Cancelled, {}};
        } else {
            QElapsedTimer sinceProgress;
            sinceProgress.start();
            summary = playlistimport::Run(*lib, id, filePath, source, record, *flag, [&](qint64 channels) {
                // Run reports every 1000 channels; this forwards at most one report per 100 ms of
                // elapsed time.
                if (sinceProgress.elapsed() < 100)
                    return;
                sinceProgress.restart();
                QMetaObject::invokeMethod(this, [this, id, channels] { emit importProgress(id, channels); },
                                          Qt::QueuedConnection);
            });
        }
        // A cancel is not logged as a failure.
        if (summary.failure && summary.failure.problem != PlaylistProblem::Cancelled)
            qCWarning(lcLibrary).noquote() << "import of" << source << "failed:" << DescribeFailure(summary.failure);
        // Finish runs on this object's thread, so cancelFlags is only touched there and needs no
        // lock.
        QMetaObject::invokeMethod(this, [this, id, flag, summary] { Finish(id, flag, summary); }, Qt::QueuedConnection);
    });
}

void PlaylistImporter::Finish(qint64 id, const CancelFlag& flag, const ImportSummary& summary)
{
    auto found = cancelFlags.find(id);
    if (found != cancelFlags.end()) {
        found->removeOne(flag);
        if (found->isEmpty())
            cancelFlags.erase(found);
    }
    emit imported(id, summary);
}

// value() gives an empty list for an unknown id, so cancelling an idle playlist does nothing.
void PlaylistImporter::Cancel(qint64 id)
{
    for (const CancelFlag& flag : cancelFlags.value(id))
        flag->store(true);
}

void PlaylistImporter::MarkRefreshed(qint64 id, const QDateTime& when)
{
    Post([this, id, when](UserLibrary* lib) {
        // ok is false both when the library could not be opened and when the write itself fails.
        const bool ok = lib && lib->MarkRefreshed(id, when);
        QMetaObject::invokeMethod(this, [this, id, ok] { emit written(id, ok); }, Qt::QueuedConnection);
    });
}

void PlaylistImporter::RecordFailure(qint64 id, const PlaylistFailure& failure)
{
    Post([this, id, failure](UserLibrary* lib) {
        const bool ok = lib && lib->RecordFailure(id, failure);
        QMetaObject::invokeMethod(this, [this, id, ok] { emit written(id, ok); }, Qt::QueuedConnection);
    });
}

void PlaylistImporter::Rename(qint64 id, const QString& name)
{
    Post([this, id, name](UserLibrary* lib) {
        const bool ok = lib && lib->RenamePlaylist(id, name);
        QMetaObject::invokeMethod(this, [this, id, ok] { emit written(id, ok); }, Qt::QueuedConnection);
    });
}

void PlaylistImporter::Remove(qint64 id)
{
    // The flags are raised before posting, so an import queued earlier for this playlist stops
    // before the removal runs after it.
    Cancel(id);
    Post([this, id](UserLibrary* lib) {
        const bool ok = lib && lib->RemovePlaylist(id);
        QMetaObject::invokeMethod(this, [this, id, ok] { emit written(id, ok); }, Qt::QueuedConnection);
    });
}
