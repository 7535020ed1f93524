#pragma once

#include "library/PlaylistDownloader.h"
#include "library/PlaylistImporter.h"
#include "library/UserLibrary.h"

#include <QHash>
#include <QObject>

struct RefreshOutcome {
    enum class Result { Imported, NotModified, Failed };
    Result result = Result::Failed;
    ImportSummary summary; // its failure says why, when Failed
};

// Reads a playlist's source again, without ever making the caller wait: a
// local file goes straight to the importer, an address is downloaded first
// (conditionally, with the stored validators). A failure is recorded on the
// playlist and its previous channels stay.
class PlaylistRefresh : public QObject {
    Q_OBJECT
public:
    explicit PlaylistRefresh(PlaylistImporter& importer, QObject* parent = nullptr);
    // Removes the downloaded copies still waiting for the importer.
    ~PlaylistRefresh() override;

    // Starts reading `playlist`; does nothing when it is already being read.
    void Start(const PlaylistRecord& playlist);
    void Cancel(qint64 playlistId);
    bool IsRunning(qint64 playlistId) const { return running.contains(playlistId); }

    // For tests: a shorter wait for data, another temporary folder.
    void SetStallTimeout(int ms) { stallMs = ms; }
    void SetTemporaryFolder(const QString& folder) { temporaryFolder = folder; }

signals:
    void downloadProgress(qint64 playlistId, qint64 received, qint64 total);
    void importProgress(qint64 playlistId, qint64 channels);
    void finished(qint64 playlistId, const RefreshOutcome& outcome);

private:
    struct Job {
        PlaylistDownloader* downloader = nullptr; // while downloading
        QString downloadedFile;                   // while importing a download
        bool cancelled = false;
    };
    void OnDownloaded(qint64 id, const PlaylistRecord& playlist, const DownloadResult& result);
    void OnImported(qint64 id, const ImportSummary& summary);
    void Fail(qint64 id, const PlaylistFailure& failure);
    void End(qint64 id, const RefreshOutcome& outcome);

    PlaylistImporter& importer;
    QHash<qint64, Job> running;
    int stallMs = PlaylistDownloader::kDefaultStallMs;
    QString temporaryFolder;
};
