/*
 * Plays a media clip to clients over HTTP on the loopback interface in the ways a flaky source
 * misbehaves: paced live streams, noise, silence, stalls, outages and truncated file downloads,
 * chosen by the request path. Each connection runs on a detached thread that reads the request
 * head, counts the path and checks for an outage before dispatching. Request counts, outage ends
 * and open sockets are shared with the test under one mutex. SendPaced pushes half a second of
 * data at once and then keeps to the playback rate.
 */
#include "support/MisbehavingServer.h"

#include "support/LoopbackSocket.h"

#include <QFile>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
using loopback::SendAll;

bool SendText(int fd, const QByteArray& text) { return SendAll(fd, text.constData(), size_t(text.size())); }

// The first byte a request asks for: its "Range: bytes=N-" or 0.
qint64 RangeStart(const std::string& request)
{
    std::string lower = request;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    const auto at = lower.find("\r\nrange: bytes=");
    return at == std::string::npos ? 0 : std::max<qint64>(0, std::atoll(lower.c_str() + at + 16));
}

// There is no Content-Length, so the body runs until the connection closes, as a live stream does.
const QByteArray liveHead = "HTTP/1.1 200 OK\r\nContent-Type: video/mp2t\r\nConnection: close\r\n\r\n";
} // namespace

MisbehavingServer::MisbehavingServer(const QString& clipPath, double clipSeconds, const QString& fileClipPath)
{
    QFile in(clipPath);
    if (in.open(QIODevice::ReadOnly))
        clip = in.readAll();
    // Gives the playback bytes per second: for example, 1,000,000 bytes over 10 s gives 100,000.
    // When the clip cannot be read it is empty, and Start refuses to run.
    bytesPerSecond = clip.size() / clipSeconds;
    QFile fileIn(fileClipPath);
    // Without a separate file clip, file serving reuses the live clip.
    file = !fileClipPath.isEmpty() && fileIn.open(QIODevice::ReadOnly) ? fileIn.readAll() : clip;
    // A file server sends what it has faster than it plays.
    fileBytesPerSecond = 4 * file.size() / clipSeconds;
}

MisbehavingServer::~MisbehavingServer() { Stop(); }

bool MisbehavingServer::Start()
{
    if (clip.isEmpty())
        return false;
    listener = loopback::Bind(port);
    if (listener < 0)
        return false;
    acceptThread = std::thread([this] { AcceptLoop(); });
    return true;
}

void MisbehavingServer::Stop()
{
    if (listener < 0)
        return;
    stopping = true;
    ::shutdown(listener, SHUT_RDWR);
    ::close(listener);
    listener = -1;
    if (acceptThread.joinable())
        acceptThread.join();
    {
        std::lock_guard lock(mutex);
        for (int fd : clientSockets)
            ::shutdown(fd, SHUT_RDWR);
    }
    // Detached threads cannot be joined, so Stop polls the counter every 5 ms until every Serve
    // has returned.
    while (active > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

QString MisbehavingServer::Url(const QString& path) const { return QString("http://127.0.0.1:%1/%2").arg(port).arg(path); }

int MisbehavingServer::Requests(const QString& path) const
{
    std::lock_guard lock(mutex);
    const auto it = requests.find(path.toStdString());
    return it == requests.end() ? 0 : it->second;
}

std::chrono::steady_clock::time_point MisbehavingServer::OutageEnd(const QString& path) const
{
    std::lock_guard lock(mutex);
    const auto it = outageEnds.find(path.toStdString());
    return it == outageEnds.end() ? std::chrono::steady_clock::time_point() : it->second;
}

void MisbehavingServer::AcceptLoop()
{
    while (!stopping) {
        const int client = ::accept(listener, nullptr, nullptr);
        if (client < 0) {
            if (stopping)
                return;
            continue;
        }
        std::lock_guard lock(mutex);
        clientSockets.push_back(client);
        // Detached, so that a finished connection leaves nothing behind;
        // Stop waits for the count to drop.
        ++active;
        // Serve runs outside the lock, so new connections keep being accepted while others are
        // served.
        std::thread([this, client] {
            Serve(client);
            --active;
        }).detach();
    }
}

bool MisbehavingServer::SendPaced(int client, qint64 bytes, qint64 from, bool fromFile)
{
    using namespace std::chrono;
    const QByteArray& source = fromFile ? file : clip;
    const double bytesPerSecond = fromFile ? fileBytesPerSecond : this->bytesPerSecond;
    // from and bytes are clamped to the source, so a range past the end sends nothing.
    from = std::clamp<qint64>(from, 0, source.size());
    bytes = std::min<qint64>(bytes, source.size() - from);
    const char* data = source.constData() + from;
    // Half a second at once, so that a player can start without waiting.
    qint64 sent = std::min<qint64>(bytes, qint64(bytesPerSecond / 2));
    if (!SendAll(client, data, size_t(sent)))
        return false;
    const auto start = steady_clock::now();
    while (sent < bytes && !stopping) {
        std::this_thread::sleep_for(milliseconds(40));
        // due is half a second of data plus elapsed time times the rate. At 100,000 B/s after 0.4
        // s that is 50,000 + 40,000 = 90,000 bytes, capped at bytes; the 40 ms sleeps make chunks
        // of about 4,000 bytes.
        const double due = bytesPerSecond / 2 + bytesPerSecond * duration<double>(steady_clock::now() - start).count();
        const qint64 chunk = std::min<qint64>(bytes, qint64(due)) - sent;
        if (chunk > 0 && !SendAll(client, data + sent, size_t(chunk)))
            return false;
        sent += std::max<qint64>(chunk, 0);
    }
    // Returns false when Stop cut the send short, so callers neither hold the connection nor start
    // an outage.
    return !stopping;
}

void MisbehavingServer::ServeFile(int client, const std::string& request)
{
    const qint64 from = std::min<qint64>(RangeStart(request), file.size());
    const qint64 size = file.size();
    // Example: a 900-byte file asked for from 300 gives 206, Content-Length 600 and Content-Range
    // bytes 300-899/900.
    QByteArray head = from > 0 ? "HTTP/1.1 206 Partial Content\r\n" : "HTTP/1.1 200 OK\r\n";
    head += "Accept-Ranges: bytes\r\nConnection: close\r\n";
    head += "Content-Length: " + QByteArray::number(size - from) + "\r\n";
    if (from > 0)
        head += "Content-Range: bytes " + QByteArray::number(from) + '-' + QByteArray::number(size - 1) + '/'
            + QByteArray::number(size) + "\r\n";
    if (SendText(client, head + "\r\n"))
        SendPaced(client, size - from, from, true);
}

void MisbehavingServer::Hold(int client)
{
    // Wait, silent, until the client leaves or the server stops.
    char buf[512];
    while (!stopping) {
        timeval tv{0, 50000};
        fd_set set;
        FD_ZERO(&set);
        FD_SET(client, &set);
        // select wakes every 50 ms to check stopping. When the socket is readable and recv returns
        // 0 or less, the client has closed; any data it sent is read and ignored.
        if (::select(client + 1, &set, nullptr, nullptr, &tv) > 0 && ::recv(client, buf, sizeof buf, 0) <= 0)
            return;
    }
}

void MisbehavingServer::Serve(int client)
{
    std::string request;
    char buf[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = ::recv(client, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        request.append(buf, size_t(n));
    }
    std::string path;
    // The path is the text after " /" up to the next space, with any query kept, so "good?x" falls
    // through to 404.
    if (const auto a = request.find(" /"); a != std::string::npos)
        path = request.substr(a + 2, request.find(' ', a + 2) - a - 2);
    bool inOutage = false;
    {
        std::lock_guard lock(mutex);
        // Every request is counted, including those turned away during an outage.
        ++requests[path];
        const auto it = outageEnds.find(path);
        inOutage = it != outageEnds.end() && std::chrono::steady_clock::now() < it->second;
    }

    if (inOutage) {
        // Down: the connection is dropped without a word.
    } else if (path == "good") {
        if (SendText(client, liveHead))
            SendPaced(client, clip.size());
    } else if (path == "garbage") {
        if (SendText(client, liveHead)) {
            // Noise that no format claims, 1 MB/s, endlessly.
            quint32 seed = 12345;
            QByteArray junk(50 * 1024, '\0');
            // The fixed seed makes the noise the same on every run. 1200 chunks of 50 KiB, each
            // followed by a 50 ms pause, last about 60 seconds.
            for (int i = 0; i < 1200 && !stopping; ++i) {
                for (char& b : junk)
                    b = char((seed = seed * 1664525u + 1013904223u) >> 24);
                if (!SendText(client, junk))
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
    } else if (path == "silent") {
        Hold(client);
    } else if (path == "stall") {
        if (SendText(client, liveHead) && SendPaced(client, qint64(2 * bytesPerSecond)))
            Hold(client);
    } else if (path == "drop3" || path == "drop8") {
        // On the first request, two seconds of clip are sent and then an outage of 3 or 8 seconds
        // starts, measured from when sending ended. Connections during the outage are closed
        // unanswered. The entry stays afterwards, so every later request gets the whole clip. A
        // send cut short records no outage.
        bool dropped = false;
        {
            std::lock_guard lock(mutex);
            dropped = outageEnds.count(path) > 0;
        }
        if (dropped) { // the outage is over: the stream is back for good
            if (SendText(client, liveHead))
                SendPaced(client, clip.size());
        } else if (SendText(client, liveHead) && SendPaced(client, qint64(2 * bytesPerSecond))) {
            std::lock_guard lock(mutex);
            outageEnds[path] = std::chrono::steady_clock::now() + std::chrono::seconds(path == "drop3" ? 3 : 8);
        }
    } else if (path == "file") {
        ServeFile(client, request);
    } else if (path == "filedrop") {
        bool dropped = false;
        {
            std::lock_guard lock(mutex);
            dropped = outageEnds.count(path) > 0;
        }
        // After the outage, or for any request with a range, the file is served normally with 206
        // when resuming.
        if (dropped || RangeStart(request) > 0) {
            ServeFile(client, request);
        } else {
            // The whole length announced, a third of it sent.
            const QByteArray head = "HTTP/1.1 200 OK\r\nAccept-Ranges: bytes\r\nConnection: close\r\nContent-Length: "
                + QByteArray::number(file.size()) + "\r\n\r\n";
            // The head promises the full size, but only a third follows before the close; a
            // 6-second outage starts when that third has been sent.
            if (SendText(client, head) && SendPaced(client, file.size() / 3, 0, true)) {
                std::lock_guard lock(mutex);
                outageEnds[path] = std::chrono::steady_clock::now() + std::chrono::seconds(6);
            }
        }
    } else {
        // Any other path gets a plain 404.
        SendText(client, "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nNot found");
    }
    ::shutdown(client, SHUT_RDWR);
    {
        std::lock_guard lock(mutex);
        std::erase(clientSockets, client);
    }
    ::close(client);
}
