#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A small HTTP/1.1 file server on 127.0.0.1 for tests: serves the files of
// one folder, answers 404 for anything else, and can throttle its output to
// make a client wait for data.
class LocalHttpServer {
public:
    // A made-up answer for one path (see Route).
    struct Reply {
        int status = 200;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        int delayMs = 0; // silence after the headers, before the body
    };
    // Answers requests for `path` (without the leading "/") with what
    // `answer` returns for the request's head (request line and headers)
    // instead of a file. Set before the requests come.
    void Route(const QString& path, std::function<Reply(const QByteArray& head)> answer);
    // The head of the last request, as received.
    QByteArray LastRequestHead() const;

    explicit LocalHttpServer(const QString& root);
    ~LocalHttpServer();

    bool Start();
    void Stop();
    int Port() const { return port; }
    QString Url(const QString& path) const;

    // Bytes per second for every response body (0: as fast as possible).
    void SetThrottle(int bytesPerSecond) { throttle = bytesPerSecond; }
    // Bytes sent in full before throttling starts.
    void SetUnthrottledPrefix(qint64 bytes) { prefix = bytes; }
    int Requests() const { return requests; }

    // A port on 127.0.0.1 where nothing listens.
    static int RefusedPort();

private:
    void AcceptLoop();
    void Serve(int client);
    void SendBody(int client, const QByteArray& body);

    QString root;
    int listener = -1;
    int port = 0;
    std::atomic<int> throttle{0};
    std::atomic<qint64> prefix{0};
    std::atomic<int> requests{0};
    std::atomic<bool> stopping{false};
    std::thread acceptThread;
    std::mutex clientsMutex;
    std::vector<std::thread> clients;
    std::vector<int> clientSockets;
    QMap<QString, std::function<Reply(const QByteArray&)>> routes;
    mutable std::mutex headMutex;
    QByteArray lastHead;
};
