/*
 * Serves files or scripted replies over HTTP on the loopback interface, with one thread per
 * connection. Start binds a port and starts the accept thread. Each accepted socket gets a thread
 * running Serve, which reads the request head, picks a route or a file, answers with Connection:
 * close and closes. clientsMutex guards the thread list, the open sockets and the routes. Stop
 * shuts every socket down so blocked threads wake up and can be joined.
 */
#include "support/LocalHttpServer.h"

#include "support/LoopbackSocket.h"

#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
using loopback::SendAll;

// The type is chosen by suffix alone; anything other than playlists and transport stream segments
// is sent as octet-stream.
QString ContentType(const QString& path)
{
    if (path.endsWith(".m3u8"))
        return "application/vnd.apple.mpegurl";
    if (path.endsWith(".ts"))
        return "video/mp2t";
    return "application/octet-stream";
}
} // namespace

LocalHttpServer::LocalHttpServer(const QString& r)
    : root(r)
{
}

LocalHttpServer::~LocalHttpServer() { Stop(); }

bool LocalHttpServer::Start()
{
    // port receives the number the system picked.
    listener = loopback::Bind(port);
    if (listener < 0)
        return false;
    acceptThread = std::thread([this] { AcceptLoop(); });
    return true;
}

void LocalHttpServer::Stop()
{
    if (listener < 0)
        return;
    // Set before the listener is shut, so the accept loop, woken with an error, sees it and
    // returns instead of retrying.
    stopping = true;
    ::shutdown(listener, SHUT_RDWR);
    ::close(listener);
    listener = -1;
    if (acceptThread.joinable())
        acceptThread.join();
    // The threads are swapped out under the lock and joined outside it, because each Serve thread
    // takes clientsMutex on its way out and would otherwise block on the joiner.
    std::vector<std::thread> running;
    {
        std::lock_guard lock(clientsMutex);
        for (int fd : clientSockets)
            ::shutdown(fd, SHUT_RDWR);
        running.swap(clients);
    }
    for (auto& t : running)
        t.join();
}

void LocalHttpServer::Route(const QString& path, std::function<Reply(const QByteArray&)> answer)
{
    std::lock_guard lock(clientsMutex);
    routes.insert(path, std::move(answer));
}

QByteArray LocalHttpServer::LastRequestHead() const
{
    std::lock_guard lock(headMutex);
    return lastHead;
}

QString LocalHttpServer::Url(const QString& path) const
{
    return QString("http://127.0.0.1:%1/%2").arg(port).arg(path);
}

// Binds without listening and closes again, leaving a port number on which nothing listens.
int LocalHttpServer::RefusedPort()
{
    int port = 0;
    const int fd = loopback::Bind(port, false);
    if (fd >= 0)
        ::close(fd);
    return port;
}

// With throttle 0 the body goes out whole. Otherwise the first prefix bytes go in one piece, then
// the rest in rate/10-byte chunks, each followed by a 100 ms pause. Example: rate 1000, prefix
// 500, 800-byte body gives 500 bytes at once, then three 100-byte chunks with pauses, about 1000
// bytes per second. Rates under 10 still send 1 byte per chunk.
void LocalHttpServer::SendBody(int client, const QByteArray& body)
{
    qint64 sent = 0;
    while (sent < body.size() && !stopping) {
        // Read again for every chunk, so SetThrottle takes effect in the middle of a body.
        const int rate = throttle;
        qint64 chunk = body.size() - sent;
        if (rate > 0 && sent >= prefix) {
            chunk = std::min<qint64>(chunk, std::max(1, rate / 10));
        } else if (rate > 0) {
            chunk = std::min<qint64>(chunk, prefix - sent);
        }
        if (!SendAll(client, body.constData() + sent, size_t(chunk)))
            break;
        sent += chunk;
        if (rate > 0 && sent > prefix)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

void LocalHttpServer::AcceptLoop()
{
    while (!stopping) {
        // Blocks until a connection arrives or Stop closes the listener.
        const int client = ::accept(listener, nullptr, nullptr);
        if (client < 0) {
            if (stopping)
                return;
            continue;
        }
        std::lock_guard lock(clientsMutex);
        clientSockets.push_back(client);
        clients.emplace_back([this, client] { Serve(client); });
    }
}

void LocalHttpServer::Serve(int client)
{
    std::string request;
    char buf[4096];
    // Reads until the blank line that ends the head. A client that closes early leaves a partial
    // request, and that request is still answered.
    while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = ::recv(client, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        request.append(buf, size_t(n));
    }
    ++requests;
    {
        std::lock_guard lock(headMutex);
        // Takes everything before the blank line; when there is none, find gives npos and the
        // whole text is kept.
        lastHead = QByteArray::fromStdString(request.substr(0, request.find("\r\n\r\n")));
    }
    const auto lineEnd = request.find("\r\n");
    const std::string line = request.substr(0, lineEnd);
    QString path;
    if (const auto a = line.find(' '); a != std::string::npos) {
        const auto b = line.find(' ', a + 1);
        // Takes the second word of the request line. The query and leading slashes are removed
        // next, so "GET /a/b.ts?x=1 HTTP/1.1" gives "a/b.ts".
        path = QString::fromStdString(line.substr(a + 1, b - a - 1));
    }
    path = path.section('?', 0, 0);
    while (path.startsWith('/'))
        path.remove(0, 1);
    std::function<Reply(const QByteArray&)> route;
    {
        std::lock_guard lock(clientsMutex);
        route = routes.value(path);
    }
    QFile file(root + "/" + path);
    if (route) {
        const Reply reply = route(LastRequestHead());
        // Every status is sent with the fixed reason text "Status".
        QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " Status\r\n";
        bool hasLength = false;
        for (const auto& [name, value] : reply.headers) {
            head += name + ": " + value + "\r\n";
            hasLength = hasLength || name.compare("Content-Length", Qt::CaseInsensitive) == 0;
        }
        // Content-Length is added from the body only when the route gave none, so a route can
        // announce a length that differs from what it sends.
        if (!hasLength)
            head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
        head += "Connection: close\r\n\r\n";
        if (SendAll(client, head.constData(), size_t(head.size()))) {
            // Waits in 10 ms steps, so Stop need not sit out a long delay.
            for (int waited = 0; waited < reply.delayMs && !stopping; waited += 10)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            SendBody(client, reply.body);
        }
    } else if (path.isEmpty() || path.contains("..") || !QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly)) {
        const char* notFound = "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nNot found";
        SendAll(client, notFound, strlen(notFound));
    } else {
        const QByteArray body = file.readAll();
        const QByteArray head = QString("HTTP/1.1 200 OK\r\nContent-Type: %1\r\nContent-Length: %2\r\nConnection: close\r\n\r\n")
                                    .arg(ContentType(path))
                                    .arg(body.size())
                                    .toUtf8();
        if (SendAll(client, head.constData(), size_t(head.size())))
            SendBody(client, body);
    }
    ::shutdown(client, SHUT_WR);
    // Forget the descriptor before closing it: once closed, its number may be
    // reused by any other socket of the process, which Stop() must not touch.
    {
        std::lock_guard lock(clientsMutex);
        std::erase(clientSockets, client);
    }
    ::close(client);
}
