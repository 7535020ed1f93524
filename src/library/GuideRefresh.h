#pragma once

#include "library/GuideImport.h"
#include "library/PlaylistDownloader.h"
#include "library/PlaylistImporter.h"

#include <QHash>
#include <QObject>
#include <memory>

struct GuideRefreshOutcome {
    enum class Result { Imported, NotModified, Failed };
    Result result = Result::Failed;
    GuideImportSummary summary; // its failure says why, when Failed
};

// Reads programme guides again without making the caller wait: an address
// is downloaded (conditionally, with the stored validators) and then
// imported, a file is imported directly, always on the library's writer
// thread (the playlist importer's, so that writers queue instead of waiting
// for each other's lock). A failure is recorded on the source and its
// previous guide stays. Changes to the list of sources go the same way.
class GuideRefresh : public QObject {
    Q_OBJECT
public:
    // Guides are bigger than playlists: a week of a few thousand channels.
    static constexpr qint64 kMaxDownloadBytes = 1024LL * 1024 * 1024;

    // `writer` must outlive this object.
    explicit GuideRefresh(PlaylistImporter& writer, QObject* parent = nullptr);
    // Cancels imports and removes the downloaded copies still waiting.
    ~GuideRefresh() override;

    // Starts reading `source`; does nothing when it is already being read.
    void Start(const GuideSourceRecord& source);
    // Starts every source that is due at `now` (see guidesources::IsDue):
    // at program start and now and then after. Returns how many started.
    int StartDue(const std::vector<GuideSourceRecord>& sources, const QDateTime& now);
    void Cancel(qint64 sourceId);
    bool IsRunning(qint64 sourceId) const { return running.contains(sourceId); }

    // Changes to the list, written on the writer thread; sourcesChanged follows.
    void AddUserSource(const QString& source);
    void RemoveUserSource(qint64 sourceId);
    // After playlists were imported or removed: their guide addresses.
    void SyncWithPlaylists();

    // For tests: a shorter wait for data, another temporary folder, another
    // clock for pruning.
    void SetStallTimeout(int ms) { stallMs = ms; }
    void SetTemporaryFolder(const QString& folder) { temporaryFolder = folder; }
    void SetClock(std::function<qint64()> now) { clock = std::move(now); }

signals:
    void downloadProgress(qint64 sourceId, qint64 received, qint64 total);
    void importProgress(qint64 sourceId, qint64 programmes);
    void finished(qint64 sourceId, const GuideRefreshOutcome& outcome);
    // `addedId` is the source AddUserSource added (0 otherwise); ok is false
    // when the library could not be written.
    void sourcesChanged(qint64 addedId, bool ok);

private:
    using CancelFlag = std::shared_ptr<std::atomic<bool>>;
    struct Job {
        PlaylistDownloader* downloader = nullptr; // while downloading
        QString downloadedFile;                   // while importing a download
        CancelFlag cancel = std::make_shared<std::atomic<bool>>(false);
    };
    void OnDownloaded(qint64 id, const DownloadResult& result);
    void Import(qint64 id, const QString& filePath, const GuideRefreshRecord& record);
    void OnImported(qint64 id, const GuideImportSummary& summary);
    void Fail(qint64 id, const PlaylistFailure& failure);
    void End(qint64 id, const GuideRefreshOutcome& outcome);

    PlaylistImporter& writer;
    QHash<qint64, Job> running;
    int stallMs = PlaylistDownloader::kDefaultStallMs;
    QString temporaryFolder;
    std::function<qint64()> clock;
};
