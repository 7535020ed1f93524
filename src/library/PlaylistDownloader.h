#pragma once

#include "library/PlaylistProblem.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>

class QNetworkAccessManager;
class QTemporaryFile;

struct DownloadResult {
    enum class Outcome { Downloaded, NotModified, Failed };
    Outcome outcome = Outcome::Failed;
    PlaylistFailure failure;
    QString filePath;       // the downloaded copy; the caller removes it
    QString etag;           // the server's validators for the next refresh
    QString lastModified;
    qint64 bytes = 0;
};

// Downloads a playlist into a temporary file, without blocking: everything
// is reported through signals on the thread the object lives on.
// Follows up to five redirects (never to a less safe scheme), accepts gzip,
// stops at kMaxBytes (compressed or not), gives up after a time without any
// data, and asks with the previous ETag / Last-Modified so an unchanged
// playlist is not sent again.
class PlaylistDownloader : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxBytes = 200LL * 1024 * 1024;
    static constexpr int kDefaultStallMs = 15000;

    explicit PlaylistDownloader(QObject* parent = nullptr);
    ~PlaylistDownloader() override;

    void SetStallTimeout(int ms) { stallMs = ms; }
    void SetMaxBytes(qint64 bytes) { maxBytes = bytes; }
    // Where the temporary files go (the system's temporary folder by default).
    void SetTemporaryFolder(const QString& folder) { temporaryFolder = folder; }
    // Tells from the first bytes of an answer whether it is what is wanted:
    // empty when it is, else what it is instead ("a web page"), reported as
    // PlaylistProblem::NotAPlaylist. By default the answer must be a playlist.
    using ContentCheck = std::function<QString(QByteArrayView head)>;
    void SetContentCheck(ContentCheck check) { contentCheck = std::move(check); }

    // Starts a download; a running one is cancelled first.
    void Start(const QString& address, const QString& etag = {}, const QString& lastModified = {});
    // Ends a running download with PlaylistProblem::Cancelled.
    void Cancel();
    bool IsRunning() const { return reply != nullptr; }

signals:
    // `total` is -1 when the server does not say.
    void progress(qint64 received, qint64 total);
    void finished(const DownloadResult& result);

private:
    void OnReadyRead();
    void OnFinished();
    void Abort(PlaylistProblem problem, const QString& detail = {});
    PlaylistFailure FailureOf(QNetworkReply::NetworkError error) const;

    QNetworkAccessManager* network = nullptr;
    QPointer<QNetworkReply> reply;
    std::unique_ptr<QTemporaryFile> file;
    QTimer stallTimer;
    int stallMs = kDefaultStallMs;
    qint64 maxBytes = kMaxBytes;
    QString temporaryFolder;
    ContentCheck contentCheck;
    QByteArray head;   // the first bytes, to tell a playlist from a web page
    qint64 received = 0;
    PlaylistFailure abortReason;
    bool finishing = false;
};
