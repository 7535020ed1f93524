/*
 * Tracks each refresh as a Job in `running`, keyed by source id. Start either downloads on this
 * thread and continues in OnDownloaded, or imports a file directly. Import queues guideimport::Run
 * on the writer's worker, which posts OnImported back to this thread. Every path ends in End,
 * which drops the job and emits finished. The cancel flag is a shared atomic, so worker closures
 * still see it after the job has left the hash. Source-list edits and failure records also go
 * through the writer, and their results are posted back as queued calls.
 */
#include "library/GuideRefresh.h"

#include "library/GuideInput.h"
#include "library/LibraryLog.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <future>

GuideRefresh::GuideRefresh(PlaylistImporter& w, QObject* parent)
    : QObject(parent)
    , writer(w)
{
}

GuideRefresh::~GuideRefresh()
{
    for (auto job = running.cbegin(); job != running.cend(); ++job) {
        // Setting each flag makes imports that are queued or running stop early.
        job->cancel->store(true);
        // An import still reading the file keeps it open; the name goes now.
        if (!job->downloadedFile.isEmpty())
            QFile::remove(job->downloadedFile);
    }
    // The writer's queued jobs use this object: wait until they have run
    // (a cancelled import rolls back quickly). What they posted back to this
    // thread is dropped with the object.
    std::promise<void> done;
    // This empty job blocks the destructor until the worker has reached it.
    writer.RunOnWorker([&done](UserLibrary*) { done.set_value(); });
    done.get_future().wait();
}

void GuideRefresh::Start(const GuideSourceRecord& source)
{
    const qint64 id = source.id;
    // A second Start for a source that is already running is ignored, so the first job's state
    // stays intact.
    if (running.contains(id))
        return;
    // The entry is created before any branch, so Import finds its cancel flag for file sources
    // too.
    Job& job = running[id];
    if (!source.IsAddress()) {
        Import(id, source.source, GuideRefreshRecord{});
        return;
    }
    job.downloader = new PlaylistDownloader(this);
    job.downloader->SetStallTimeout(stallMs);
    job.downloader->SetTemporaryFolder(temporaryFolder);
    job.downloader->SetMaxBytes(kMaxDownloadBytes);
    job.downloader->SetContentCheck(&GuideContentProblem);
    connect(job.downloader, &PlaylistDownloader::progress, this,
            [this, id](qint64 received, qint64 total) { emit downloadProgress(id, received, total); });
    connect(job.downloader, &PlaylistDownloader::finished, this,
            [this, id](const DownloadResult& result) { OnDownloaded(id, result); });
    // Validators only help when there is a copy to keep.
    const bool haveCopy = source.refreshed.isValid();
    job.downloader->Start(source.source, haveCopy ? source.etag : QString(), haveCopy ? source.lastModified : QString());
}

int GuideRefresh::StartDue(const std::vector<GuideSourceRecord>& sources, const QDateTime& now)
{
    int started = 0;
    for (const GuideSourceRecord& source : sources) {
        // Only files pass a modification time to IsDue; addresses pass an invalid one.
        const QDateTime modified = source.IsAddress() ? QDateTime() : QFileInfo(source.source).lastModified();
        if (!IsRunning(source.id) && guidesources::IsDue(source, now, modified)) {
            Start(source);
            ++started;
        }
    }
    return started;
}

void GuideRefresh::Cancel(qint64 id)
{
    auto found = running.find(id);
    if (found == running.end())
        return;
    // The flag stops a queued or running import, and the downloader is cancelled separately. The
    // job stays in `running` until its finished or imported callback calls End.
    found->cancel->store(true);
    if (found->downloader)
        found->downloader->Cancel();
}

void GuideRefresh::OnDownloaded(qint64 id, const DownloadResult& result)
{
    auto found = running.find(id);
    // A result for a job that has already ended is ignored.
    if (found == running.end())
        return;
    // deleteLater is used because this runs from the downloader's own signal.
    found->downloader->deleteLater();
    found->downloader = nullptr;
    switch (result.outcome) {
    case DownloadResult::Outcome::NotModified: {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // The stored guide stays as it is, and only its refresh time moves on.
        writer.RunOnWorker([id, now](UserLibrary* library) {
            if (library)
                GuideSources(*library).MarkRefreshed(id, now);
        });
        End(id, GuideRefreshOutcome{GuideRefreshOutcome::Result::NotModified, {}});
        return;
    }
    case DownloadResult::Outcome::Failed:
        Fail(id, result.failure);
        return;
    case DownloadResult::Outcome::Downloaded:
        break;
    }
    // A cancel that came after the download finished: the file is removed and never imported.
    if (found->cancel->load()) {
        QFile::remove(result.filePath);
        Fail(id, {PlaylistProblem::Cancelled, {}});
        return;
    }
    // The path is kept so OnImported or the destructor removes the file.
    found->downloadedFile = result.filePath;
    Import(id, result.filePath, GuideRefreshRecord{{}, result.etag, result.lastModified});
}

void GuideRefresh::Import(qint64 id, const QString& filePath, const GuideRefreshRecord& record)
{
    // The flag is copied by value (shared_ptr), so the worker keeps it even if the job ends first.
    const CancelFlag flag = running[id].cancel;
    const qint64 now = clock ? clock() : QDateTime::currentSecsSinceEpoch();
    writer.RunOnWorker([this, id, filePath, record, flag, now](UserLibrary* library) {
        GuideImportSummary summary;
        if (!library) {
            summary.failure = {PlaylistProblem::LibraryError, QStringLiteral("the library could not be opened")};
        } else if (flag->load()) {
            summary.failure = {PlaylistProblem::Cancelled, {}};
        } else {
            QElapsedTimer sinceProgress;
            sinceProgress.start();
            GuideRefreshRecord stored = record;
            stored.when = QDateTime::currentDateTimeUtc();
            // Progress is posted at most once per 100 ms: callbacks at 30, 60 and 90 ms are
            // dropped, and the one at 120 ms is posted and restarts the timer.
            summary = guideimport::Run(*library, id, filePath, stored, *flag, [&](qint64 programmes) {
                if (sinceProgress.elapsed() < 100)
                    return;
                sinceProgress.restart();
                QMetaObject::invokeMethod(this, [this, id, programmes] { emit importProgress(id, programmes); },
                                          Qt::QueuedConnection);
            }, now);
            // Failures are recorded on the worker itself, and cancels are not recorded.
            if (summary.failure && summary.failure.problem != PlaylistProblem::Cancelled) {
                qCWarning(lcLibrary).noquote() << "guide import failed:" << DescribeGuideFailure(summary.failure);
                GuideSources(*library).RecordFailure(id, DescribeGuideFailure(summary.failure));
            }
        }
        QMetaObject::invokeMethod(this, [this, id, summary] { OnImported(id, summary); }, Qt::QueuedConnection);
    });
}

void GuideRefresh::OnImported(qint64 id, const GuideImportSummary& summary)
{
    auto found = running.find(id);
    if (found == running.end())
        return;
    // The downloaded copy is removed whatever the outcome.
    if (!found->downloadedFile.isEmpty())
        QFile::remove(found->downloadedFile);
    if (summary.failure) {
        // The default result Failed stays, and the summary carries the reason.
        GuideRefreshOutcome outcome;
        outcome.summary = summary;
        End(id, outcome);
        return;
    }
    End(id, GuideRefreshOutcome{GuideRefreshOutcome::Result::Imported, summary});
}

void GuideRefresh::Fail(qint64 id, const PlaylistFailure& failure)
{
    // A cancel is the user's choice, not a fault of the guide.
    if (failure.problem != PlaylistProblem::Cancelled) {
        const QString reason = DescribeGuideFailure(failure);
        writer.RunOnWorker([id, reason](UserLibrary* library) {
            if (library)
                GuideSources(*library).RecordFailure(id, reason);
        });
    }
    GuideRefreshOutcome outcome;
    outcome.summary.failure = failure;
    End(id, outcome);
}

void GuideRefresh::End(qint64 id, const GuideRefreshOutcome& outcome)
{
    // The job is removed before the emit, so a slot may Start the same source again.
    running.remove(id);
    emit finished(id, outcome);
}

void GuideRefresh::AddUserSource(const QString& source)
{
    writer.RunOnWorker([this, source](UserLibrary* library) {
        // An id of 0 tells sourcesChanged that nothing was added.
        const qint64 id = library ? GuideSources(*library).AddUserSource(source) : 0;
        QMetaObject::invokeMethod(this, [this, id] { emit sourcesChanged(id, id != 0); }, Qt::QueuedConnection);
    });
}

void GuideRefresh::RemoveUserSource(qint64 id)
{
    // A refresh that is running is cancelled before the source is removed.
    Cancel(id);
    writer.RunOnWorker([this, id](UserLibrary* library) {
        const bool ok = library && GuideSources(*library).RemoveUserSource(id);
        QMetaObject::invokeMethod(this, [this, ok] { emit sourcesChanged(0, ok); }, Qt::QueuedConnection);
    });
}

void GuideRefresh::SyncWithPlaylists()
{
    writer.RunOnWorker([this](UserLibrary* library) {
        const bool ok = library && GuideSources(*library).SyncWithPlaylists();
        QMetaObject::invokeMethod(this, [this, ok] { emit sourcesChanged(0, ok); }, Qt::QueuedConnection);
    });
}
