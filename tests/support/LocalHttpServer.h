#pragma once

#include <QString>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

// A small HTTP/1.1 file server on 127.0.0.1 for tests: serves the files of
// one folder, answers 404 for anything else, and can throttle its output to
// make a client wait for data.
class LocalHttpServer {
public:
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
};
