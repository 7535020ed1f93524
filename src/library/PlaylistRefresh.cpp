/*
 * Refreshes a playlist by id. A local source goes straight to the importer. An address goes
 * through a PlaylistDownloader first, and its temporary file then goes to the importer. running
 * holds one Job per playlist from Start until End. OnDownloaded and OnImported ignore ids that are
 * no longer in it. Failures other than a cancel are recorded through the importer. The downloaded
 * file is deleted once the import has answered.
 */
#include "library/PlaylistRefresh.h"

#include <QFile>

PlaylistRefresh::PlaylistRefresh(PlaylistImporter& i, QObject* parent)
    : QObject(parent)
    , importer(i)
{
    // The importer also runs imports for other callers; only this object's jobs are forwarded.
    connect(&importer, &PlaylistImporter::importProgress, this, [this](qint64 id, qint64 channels) {
        if (running.contains(id))
            emit importProgress(id, channels);
    });
    connect(&importer, &PlaylistImporter::imported, this, &PlaylistRefresh::OnImported);
}

PlaylistRefresh::~PlaylistRefresh()
{
    // Downloaders are children of this object; only the importer's work needs an explicit cancel.
    for (auto job = running.cbegin(); job != running.cend(); ++job) {
        importer.Cancel(job.key());
        // An importer still reading the file keeps it open; the name goes now.
        if (!job->downloadedFile.isEmpty())
            QFile::remove(job->downloadedFile);
    }
}

void PlaylistRefresh::Start(const PlaylistRecord& playlist)
{
    const qint64 id = playlist.id;
    // A second Start for the same playlist is ignored rather than queued.
    if (running.contains(id))
        return;
    Job& job = running[id];
    // A local path is both the file and the source; with no downloader, Cancel goes to the
    // importer.
    if (!playlist.IsAddress()) {
        importer.Import(id, playlist.source, playlist.source);
        return;
    }
    job.downloader = new PlaylistDownloader(this);
    job.downloader->SetStallTimeout(stallMs);
    job.downloader->SetTemporaryFolder(temporaryFolder);
    connect(job.downloader, &PlaylistDownloader::progress, this,
            [this, id](qint64 received, qint64 total) { emit downloadProgress(id, received, total); });
    connect(job.downloader, &PlaylistDownloader::finished, this,
            [this, id, playlist](const DownloadResult& result) { OnDownloaded(id, playlist, result); });
    // Validators only help when there is a copy to keep.
    const bool haveCopy = playlist.refreshed.isValid();
    // The validators are sent only when the playlist has been read before, so a first download
    // always gets the full body.
    job.downloader->Start(playlist.source, haveCopy ? playlist.etag : QString(),
                          haveCopy ? playlist.lastModified : QString());
}

void PlaylistRefresh::Cancel(qint64 id)
{
    auto found = running.find(id);
    if (found == running.end())
        return;
    found->cancelled = true;
    if (found->downloader)
        found->downloader->Cancel();
    else
        importer.Cancel(id);
}

void PlaylistRefresh::OnDownloaded(qint64 id, const PlaylistRecord& playlist, const DownloadResult& result)
{
    auto found = running.find(id);
    if (found == running.end())
        return;
    // deleteLater, because this runs from the downloader's own finished signal.
    found->downloader->deleteLater();
    found->downloader = nullptr;
    switch (result.outcome) {
    case DownloadResult::Outcome::NotModified:
        // Not modified: the channels stay and only the refresh time is written.
        importer.MarkRefreshed(id, QDateTime::currentDateTimeUtc());
        End(id, RefreshOutcome{RefreshOutcome::Result::NotModified, {}});
        return;
    case DownloadResult::Outcome::Failed:
        Fail(id, result.failure);
        return;
    case DownloadResult::Outcome::Downloaded:
        break;
    }
    // A cancel that came after the download finished: the file is dropped instead of imported.
    if (found->cancelled) {
        QFile::remove(result.filePath);
        Fail(id, {PlaylistProblem::Cancelled, {}});
        return;
    }
    // Remembered so OnImported or the destructor can delete the file.
    found->downloadedFile = result.filePath;
    // The new validators reach the library only through the import, stored when it commits.
    RefreshRecord record;
    record.etag = result.etag;
    record.lastModified = result.lastModified;
    importer.Import(id, result.filePath, playlist.source, record);
}

void PlaylistRefresh::OnImported(qint64 id, const ImportSummary& summary)
{
    auto found = running.find(id);
    if (found == running.end())
        return;
    // The copy is deleted whether the import succeeded or not.
    if (!found->downloadedFile.isEmpty())
        QFile::remove(found->downloadedFile);
    if (summary.failure) {
        Fail(id, summary.failure);
        return;
    }
    End(id, RefreshOutcome{RefreshOutcome::Result::Imported, summary});
}

void PlaylistRefresh::Fail(qint64 id, const PlaylistFailure& failure)
{
    // A cancel is the user's choice, not a fault of the playlist.
    if (failure.problem != PlaylistProblem::Cancelled)
        importer.RecordFailure(id, failure);
    RefreshOutcome outcome;
    outcome.summary.failure = failure;
    End(id, outcome);
}

void PlaylistRefresh::End(qint64 id, const RefreshOutcome& outcome)
{
    // The job is removed before the signal, so a slot may Start the same playlist again.
    running.remove(id);
    emit finished(id, outcome);
}
