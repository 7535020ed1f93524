/*
 * Drives PlaylistDownloader against a LocalHttpServer that serves the scratch www folder, and
 * checks the DownloadResult it emits through finished. The fixture copies each finished result
 * into an optional. Download clears that optional, calls Start and polls until it is set, so
 * downloads run one at a time. The tests cover plain, gzip and redirected bodies, ETag
 * revalidation, a named problem for each failure with no leftover temporary file, and cancelling a
 * slow reply.
 */
#include "LibraryTestSupport.h"

#include "library/PlaylistDownloader.h"

#include "support/Eventually.h"
#include "support/LocalHttpServer.h"
#include "support/ScratchFolder.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <optional>

namespace {

using Reply = LocalHttpServer::Reply;
const QByteArray kPlaylist = "#EXTM3U\n#EXTINF:-1,One\nhttp://h.example/1\n";

class PlaylistDownloaderTest : public ::testing::Test {
protected:
    // list.m3u must be written before the server serves it, and the temporary folder must exist
    // before the downloader uses it. TemporaryFiles later checks that this folder is empty.
    void SetUp() override
    {
        scratch.Write("www/list.m3u", kPlaylist);
        ASSERT_TRUE(server.Start());
        QDir().mkpath(temporary);
        downloader.SetTemporaryFolder(temporary);
        QObject::connect(&downloader, &PlaylistDownloader::finished, [this](const DownloadResult& r) { result = r; });
    }

    // When nothing arrives within ms, this records a failure and returns a default DownloadResult,
    // so callers can keep checking fields without reading an empty optional.
    DownloadResult Download(const QString& address, const QString& etag = {}, int ms = 20000)
    {
        result.reset();
        downloader.Start(address, etag);
        testsupport::WaitFor([this] { return result.has_value(); }, ms);
        EXPECT_TRUE(result.has_value()) << "no answer for " << address.toStdString();
        return result.value_or(DownloadResult{});
    }

    QStringList TemporaryFiles() const { return QDir(temporary).entryList(QDir::Files); }

    ScratchFolder scratch;
    QString temporary = scratch.Path() + "tmp";
    LocalHttpServer server{scratch.Path() + "www"};
    PlaylistDownloader downloader;
    std::optional<DownloadResult> result;
};

TEST_F(PlaylistDownloaderTest, DownloadsPlainGzipAndRedirectedPlaylists)
{
    const QByteArray big = librarytest::GeneratePlaylist(3000, "z");
    server.Route("gzip.m3u", [&](const QByteArray& head) {
        // Takes the text after the lower-cased accept-encoding header name, up to the end of that
        // line, so the check holds however the header is capitalised.
        const QString accepted = QString(head.toLower()).section("accept-encoding:", 1).section("\r\n", 0, 0);
        EXPECT_TRUE(accepted.contains("gzip")) << head.toStdString();
        return Reply{200, {{"Content-Encoding", "gzip"}}, librarytest::Gzip(big)};
    });
    server.Route("moved", [](const QByteArray&) { return Reply{302, {{"Location", "/list.m3u"}}, {}}; });
    struct Case {
        const char* path;
        QByteArray expected;
    };
    // Each body must arrive decoded. The gzip case expects the generated text, not the compressed
    // bytes, and bytes counts the decoded size. The moved case must follow the 302 to list.m3u.
    for (const Case& c : {Case{"list.m3u", kPlaylist}, Case{"gzip.m3u", big}, Case{"moved", kPlaylist}}) {
        SCOPED_TRACE(c.path);
        const DownloadResult r = Download(server.Url(c.path));
        ASSERT_EQ(r.outcome, DownloadResult::Outcome::Downloaded) << DescribeFailure(r.failure).toStdString();
        QFile file(r.filePath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), c.expected);
        EXPECT_EQ(r.bytes, c.expected.size());
        // The file is left in the temporary folder for the caller, so it is removed here to keep
        // that folder empty for later checks.
        QFile::remove(r.filePath);
    }
}

TEST_F(PlaylistDownloaderTest, AsksWithTheValidatorsAndTakesNotModified)
{
    server.Route("etag.m3u", [](const QByteArray& head) {
        // The reply is 304 only when the request carries the exact quoted ETag, so the second
        // download shows that the validator was sent.
        if (head.contains("If-None-Match: \"v1\""))
            return Reply{304, {{"ETag", "\"v1\""}}, {}};
        return Reply{200, {{"ETag", "\"v1\""}, {"Last-Modified", "Tue, 01 Oct 2024 10:00:00 GMT"}}, kPlaylist};
    });
    const DownloadResult first = Download(server.Url("etag.m3u"));
    ASSERT_EQ(first.outcome, DownloadResult::Outcome::Downloaded);
    EXPECT_EQ(first.etag, "\"v1\"");
    EXPECT_EQ(first.lastModified, "Tue, 01 Oct 2024 10:00:00 GMT");
    QFile::remove(first.filePath);

    const DownloadResult again = Download(server.Url("etag.m3u"), first.etag);
    EXPECT_EQ(again.outcome, DownloadResult::Outcome::NotModified);
    EXPECT_TRUE(again.filePath.isEmpty());
    EXPECT_TRUE(TemporaryFiles().isEmpty());
}

TEST_F(PlaylistDownloaderTest, NamesEachFailureAndLeavesNoFileBehind)
{
    // 20 MiB of one repeated byte compresses to a small gzip body but decodes to far more than the
    // 1 MiB limit set below. The TooLarge result therefore shows the limit counts decoded bytes.
    QByteArray bomb(20 * 1024 * 1024, '#');
    server.Route("page", [](const QByteArray&) {
        return Reply{200, {{"Content-Type", "text/html"}}, "<!DOCTYPE html><html><body>Log in</body></html>"};
    });
    server.Route("empty", [](const QByteArray&) { return Reply{200, {}, {}}; });
    // The explicit length of 16 keeps the embedded zero bytes, where the plain C-string
    // constructor would stop at the first one.
    server.Route("junk", [](const QByteArray&) { return Reply{200, {}, QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)}; });
    server.Route("error", [](const QByteArray&) { return Reply{500, {}, "oops"}; });
    server.Route("loop", [](const QByteArray&) { return Reply{302, {{"Location", "/loop"}}, {}}; });
    // The fourth Reply value, 3000, is longer than the 400 ms stall timeout this case sets, and
    // the case expects Timeout.
    server.Route("slow", [](const QByteArray&) { return Reply{200, {}, kPlaylist, 3000}; });
    server.Route("large", [](const QByteArray&) { return Reply{200, {}, QByteArray(4096, '#')}; });
    server.Route("bomb", [&](const QByteArray&) { return Reply{200, {{"Content-Encoding", "gzip"}}, librarytest::Gzip(bomb)}; });
    server.Route("tofile", [](const QByteArray&) { return Reply{302, {{"Location", "file:///etc/passwd"}}, {}}; });
    downloader.SetMaxBytes(1024 * 1024);
    const int refused = LocalHttpServer::RefusedPort();
    // Answers a TLS greeting in plain text, as a misconfigured server does.
    QTcpServer plain;
    ASSERT_TRUE(plain.listen(QHostAddress::LocalHost));
    QObject::connect(&plain, &QTcpServer::newConnection, [&plain] {
        QTcpSocket* socket = plain.nextPendingConnection();
        socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
        socket->disconnectFromHost();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    });
    struct Case {
        QString address;
        PlaylistProblem expected;
        int stallMs = 10000;
    };
    // .invalid is a reserved top-level domain that never resolves. The file and ftp addresses must
    // be refused as InvalidAddress rather than fetched.
    const Case cases[] = {
        {server.Url("missing.m3u"), PlaylistProblem::NotFound},
        {server.Url("page"), PlaylistProblem::NotAPlaylist},
        {server.Url("empty"), PlaylistProblem::NotAPlaylist},
        {server.Url("junk"), PlaylistProblem::NotAPlaylist},
        {server.Url("error"), PlaylistProblem::HttpError},
        {server.Url("loop"), PlaylistProblem::TooManyRedirects},
        {server.Url("tofile"), PlaylistProblem::RedirectRefused},
        {server.Url("slow"), PlaylistProblem::Timeout, 400},
        {server.Url("bomb"), PlaylistProblem::TooLarge},
        {QString("http://127.0.0.1:%1/list.m3u").arg(refused), PlaylistProblem::ConnectionRefused},
        {"http://no-such-host.invalid/list.m3u", PlaylistProblem::HostNotFound},
        {QString("https://127.0.0.1:%1/list.m3u").arg(plain.serverPort()), PlaylistProblem::TlsFailure},
        {"file:///etc/passwd", PlaylistProblem::InvalidAddress},
        {"ftp://h.example/list.m3u", PlaylistProblem::InvalidAddress},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        // The timeout is set for every case so that the slow case's 400 does not carry over to the
        // cases after it.
        downloader.SetStallTimeout(c.stallMs);
        const DownloadResult r = Download(c.address);
        EXPECT_EQ(r.outcome, DownloadResult::Outcome::Failed);
        EXPECT_EQ(int(r.failure.problem), int(c.expected)) << DescribeFailure(r.failure).toStdString();
        EXPECT_FALSE(DescribeFailure(r.failure).isEmpty());
        EXPECT_TRUE(TemporaryFiles().isEmpty()) << TemporaryFiles().join(' ').toStdString();
    }

    // A 4096-byte plain reply against a 1000-byte limit shows that the limit also applies without
    // gzip.
    downloader.SetMaxBytes(1000);
    const DownloadResult tooLarge = Download(server.Url("large"));
    EXPECT_EQ(int(tooLarge.failure.problem), int(PlaylistProblem::TooLarge));
}

TEST_F(PlaylistDownloaderTest, CancelsWithoutWaiting)
{
    server.Route("slow", [](const QByteArray&) { return Reply{200, {}, kPlaylist, 5000}; });
    result.reset();
    downloader.Start(server.Url("slow"));
    // Waiting until the server has seen the request makes Cancel interrupt a download that is
    // already in progress.
    ASSERT_TRUE(testsupport::WaitFor([this] { return server.Requests() > 0; }, 5000));
    downloader.Cancel();
    // The slow reply takes 5000 ms, so a result within 1000 ms shows that Cancel ends the download
    // without waiting, and still emits finished with Cancelled.
    ASSERT_EVENTUALLY(result.has_value(), 1000);
    EXPECT_EQ(int(result->failure.problem), int(PlaylistProblem::Cancelled));
    EXPECT_FALSE(downloader.IsRunning());
    EXPECT_TRUE(TemporaryFiles().isEmpty());
}

} // namespace
