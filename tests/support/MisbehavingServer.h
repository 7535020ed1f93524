#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// An HTTP server on 127.0.0.1 that serves one MPEG-TS clip as a live stream
// (paced at its own rate, no length, no end but the clip's) and misbehaves
// on purpose, one way per path:
//   good        the clip, paced
//   404         "not found"
//   garbage     endless bytes that are no media
//   silent      accepts, reads the request, never answers
//   stall       the clip's first two seconds, then silence on an open connection
//   drop3/drop8 the first two seconds, then the connection closes and every
//               request is dropped unanswered for 3 s / 8 s; then the clip again
//   file        the file clip as an on-demand file: its length announced,
//               byte ranges honoured, sent at four times the clip's rate
//   filedrop    like file, but the first connection from its start closes
//               after a third of the file and every request is dropped for
//               6 s (longer than the engine's own retries); then as file
// A refused address is LocalHttpServer::RefusedPort().
class MisbehavingServer {
public:
    // `clip` is the MPEG-TS file, `clipSeconds` its duration; `fileClip` (the
    // same length) is what the file paths serve, `clip` when empty.
    MisbehavingServer(const QString& clip, double clipSeconds, const QString& fileClip = {});
    ~MisbehavingServer();

    bool Start();
    void Stop();
    QString Url(const QString& path) const;
    // Requests received for `path` so far.
    int Requests(const QString& path) const;
    // When the outage of a drop path ends (the server is back); the epoch of
    // the clock while that path has not dropped yet.
    std::chrono::steady_clock::time_point OutageEnd(const QString& path) const;

private:
    void AcceptLoop();
    void Serve(int client);
    // Sends `bytes` of the clip from the start at its own pace, a short burst
    // first; false when the client left or the server stops.
    bool SendPaced(int client, qint64 bytes, qint64 from = 0, bool fromFile = false);
    // Answers a request for the clip as a file, from the range it asks for.
    void ServeFile(int client, const std::string& request);
    void Hold(int client);

    QByteArray clip;
    double bytesPerSecond = 0;
    QByteArray file;
    double fileBytesPerSecond = 0;
    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping{false};
    std::thread acceptThread;
    mutable std::mutex mutex;
    std::atomic<int> active{0};
    std::vector<int> clientSockets;
    std::map<std::string, int> requests;
    // When the outage of each drop path ends (none while unset).
    std::map<std::string, std::chrono::steady_clock::time_point> outageEnds;
};
