/*
 * Downloads one playlist at a time into a temporary file, with every outcome reported through
 * finished from the event loop. Start checks the address, opens the file, resets the per-download
 * state and connects the reply. OnReadyRead streams the body to the file while keeping its first
 * bytes and counting its size. Abort records a reason and aborts the reply, and OnFinished turns
 * the reply's state, that reason and the kept head into a DownloadResult. The stall timer restarts
 * on every sign of activity and aborts with Timeout when it runs out.
 */
#include "library/PlaylistDownloader.h"

#include "library/LibraryLog.h"

#include <QDir>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTemporaryFile>

namespace {
constexpr qsizetype kHeadBytes = 4096;

QString PlaylistContentProblem(QByteArrayView head)
{
    // An empty string means the head looks like a playlist; Binary, and any value not listed,
    // falls through to "binary data".
    switch (SniffContent(head)) {
    case ContentKind::Playlist:
        return {};
    case ContentKind::Empty:
        return QStringLiteral("an empty answer");
    case ContentKind::Html:
        return QStringLiteral("a web page");
    case ContentKind::Binary:
        break;
    }
    return QStringLiteral("binary data");
}

QString SizeText(qint64 bytes)
{
    return QLocale(QLocale::English).formattedDataSize(bytes, 0, QLocale::DataSizeTraditionalFormat);
}
} // namespace

PlaylistDownloader::PlaylistDownloader(QObject* parent)
    : QObject(parent)
    , network(new QNetworkAccessManager(this))
{
    stallTimer.setSingleShot(true);
    // Single-shot and restarted on each sign of activity, so it fires only after stallMs with
    // nothing new.
    connect(&stallTimer, &QTimer::timeout, this, [this] { Abort(PlaylistProblem::Timeout); });
}

PlaylistDownloader::~PlaylistDownloader()
{
    // Disconnecting first keeps the finished signal that abort emits from reaching OnFinished
    // while the object is being destroyed.
    if (reply) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void PlaylistDownloader::Start(const QString& address, const QString& etag, const QString& lastModified)
{
    if (reply)
        Cancel();
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty()) {
        DownloadResult result;
        result.failure = {PlaylistProblem::InvalidAddress, address};
        // Reported from the event loop, as every other outcome.
        QMetaObject::invokeMethod(this, [this, result] { emit finished(result); }, Qt::QueuedConnection);
        return;
    }
    file = std::make_unique<QTemporaryFile>(
        (temporaryFolder.isEmpty() ? QDir::tempPath() : temporaryFolder) + QStringLiteral("/orvantix-playlist-XXXXXX.m3u"));
    if (!file->open()) {
        DownloadResult result;
        result.failure = {PlaylistProblem::LibraryError, file->errorString()};
        file.reset();
        QMetaObject::invokeMethod(this, [this, result] { emit finished(result); }, Qt::QueuedConnection);
        return;
    }
    head.clear();
    received = 0;
    abortReason = {};

    QNetworkRequest request(url);
    // Redirects to a less safe scheme, such as https to http, are refused, and more than five end
    // in an error that FailureOf maps.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    // The size is capped here, after decompression; Qt's own ratio check
    // would refuse ordinary, very repetitive playlists.
    request.setDecompressedSafetyCheckThreshold(-1);
    if (!etag.isEmpty())
        request.setRawHeader("If-None-Match", etag.toUtf8());
    if (!lastModified.isEmpty())
        request.setRawHeader("If-Modified-Since", lastModified.toUtf8());
    reply = network->get(request);
    connect(reply, &QNetworkReply::readyRead, this, &PlaylistDownloader::OnReadyRead);
    connect(reply, &QNetworkReply::finished, this, &PlaylistDownloader::OnFinished);
    // A Content-Length above the limit aborts before any body is read; a missing or understated
    // length is still caught by the count in OnReadyRead.
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
        stallTimer.start(stallMs);
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxBytes)
            Abort(PlaylistProblem::TooLarge, SizeText(maxBytes));
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 got, qint64 total) {
        stallTimer.start(stallMs);
        emit progress(got, total);
    });
    stallTimer.start(stallMs);
}

void PlaylistDownloader::Cancel()
{
    if (reply)
        Abort(PlaylistProblem::Cancelled);
}

void PlaylistDownloader::Abort(PlaylistProblem problem, const QString& detail)
{
    // The first reason wins: later aborts, and aborts with no reply, change nothing.
    if (!reply || abortReason)
        return;
    abortReason = {problem, detail};
    // Inside OnFinished the reply is already finishing, so only the reason is recorded, and
    // OnFinished reads it after its final OnReadyRead.
    if (!finishing)
        reply->abort(); // finishes the reply at once: OnFinished reports the reason
}

void PlaylistDownloader::OnReadyRead()
{
    stallTimer.start(stallMs);
    // Only the answer's body is kept: the body of an error page is not.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Status 0 means no HTTP status is known yet; the body of any other status, such as an error
    // page, is skipped, so it reaches neither the file nor head.
    if (status != 200 && status != 0) {
        reply->skip(reply->bytesAvailable());
        return;
    }
    char buffer[64 * 1024];
    while (reply && reply->bytesAvailable() > 0) {
        const qint64 n = reply->read(buffer, sizeof buffer);
        if (n <= 0)
            break;
        // head keeps at most kHeadBytes; e.g. with 4000 bytes kept and a 64 KiB read, only 96 more
        // are added.
        if (head.size() < kHeadBytes)
            head.append(buffer, std::min<qint64>(n, kHeadBytes - head.size()));
        received += n;
        // received counts bytes as read from the reply, after any decompression; going over the
        // limit stops at once, and OnFinished removes the partial file.
        if (received > maxBytes) {
            Abort(PlaylistProblem::TooLarge, SizeText(maxBytes));
            return;
        }
        if (file->write(buffer, n) != n) {
            Abort(PlaylistProblem::LibraryError, file->errorString());
            return;
        }
    }
}

PlaylistFailure PlaylistDownloader::FailureOf(QNetworkReply::NetworkError error) const
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    switch (error) {
    case QNetworkReply::ContentNotFoundError:
    case QNetworkReply::ContentGoneError:
        return {PlaylistProblem::NotFound, QString::number(status)};
    case QNetworkReply::ConnectionRefusedError:
        return {PlaylistProblem::ConnectionRefused, reply->url().host()};
    case QNetworkReply::HostNotFoundError:
        return {PlaylistProblem::HostNotFound, reply->url().host()};
    case QNetworkReply::SslHandshakeFailedError:
        return {PlaylistProblem::TlsFailure, reply->errorString()};
    case QNetworkReply::TooManyRedirectsError:
        return {PlaylistProblem::TooManyRedirects, {}};
    case QNetworkReply::InsecureRedirectError:
    case QNetworkReply::ProtocolUnknownError:
        return {PlaylistProblem::RedirectRefused, reply->url().toString()};
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        return {PlaylistProblem::Timeout, {}};
    default:
        break;
    }
    if (status >= 400)
        return {PlaylistProblem::HttpError, QString::number(status)};
    return {PlaylistProblem::NetworkError, reply->errorString()};
}

void PlaylistDownloader::OnFinished()
{
    // finishing keeps Abort from calling reply->abort while this method finishes the reply,
    // including during its final OnReadyRead.
    finishing = true;
    stallTimer.stop();
    DownloadResult result;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A recorded reason comes first, because the abort itself leaves the reply with
    // OperationCanceledError, which FailureOf would report as a timeout.
    if (abortReason) {
        result.failure = abortReason;
    } else if (reply->error() != QNetworkReply::NoError) {
        result.failure = FailureOf(reply->error());
    } else if (status == 304) {
        result.outcome = DownloadResult::Outcome::NotModified;
    } else if (status != 200) {
        // A 3xx that reaches here was not followed, so it reports RedirectRefused; any other
        // status reports HttpError, e.g. 204 gives HttpError with detail "204".
        result.failure = {status >= 300 && status < 400 ? PlaylistProblem::RedirectRefused : PlaylistProblem::HttpError,
                          QString::number(status)};
    } else {
        // Reads whatever is still buffered, which can itself end in TooLarge or a write error.
        OnReadyRead();
        if (abortReason) {
            result.failure = abortReason;
        } else if (!file->flush()) {
            result.failure = {PlaylistProblem::LibraryError, file->errorString()};
        } else {
            const QString problem = contentCheck ? contentCheck(head) : PlaylistContentProblem(head);
            if (problem.isEmpty())
                result.outcome = DownloadResult::Outcome::Downloaded;
            else
                result.failure = {PlaylistProblem::NotAPlaylist, problem};
        }
    }
    // Validators are kept for both Downloaded and NotModified, so the next Start can send them.
    if (result.outcome != DownloadResult::Outcome::Failed) {
        result.etag = QString::fromLatin1(reply->rawHeader("ETag"));
        result.lastModified = QString::fromLatin1(reply->rawHeader("Last-Modified"));
    }
    if (result.outcome == DownloadResult::Outcome::Downloaded) {
        // With auto-removal off, the file outlives file.reset() below, and the caller owns it.
        file->setAutoRemove(false);
        result.filePath = file->fileName();
        result.bytes = received;
    }
    file.reset(); // removes the partial or unused file
    reply->deleteLater();
    // Clearing reply before emitting makes IsRunning false inside the slot, so a handler can call
    // Start again.
    reply = nullptr;
    finishing = false;
    if (result.failure && result.failure.problem != PlaylistProblem::Cancelled)
        qCWarning(lcLibrary).noquote() << "download failed:" << DescribeFailure(result.failure);
    emit finished(result);
}
