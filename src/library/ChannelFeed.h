#pragma once

#include "library/M3uReader.h"

#include <QByteArray>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// Reads a playlist's channels and folds their names on a thread of its own,
// in batches, while the caller writes the batches before into the library:
// reading and writing then overlap instead of taking turns. At most a few
// batches wait at any time, so a large file is still never held whole.
//
// The reader belongs to the feed's thread from construction until Stop()
// (or the destructor) returns; only then may the caller ask it for its
// counts or look at its device's error.
class ChannelFeed {
public:
    struct Item {
        PlaylistChannel channel;
        QByteArray folded; // the name folded for searching
    };
    using Batch = std::vector<Item>;

    static constexpr size_t kBatchSize = 256;
    static constexpr size_t kBatchesWaiting = 8;

    explicit ChannelFeed(M3uReader& reader);
    ~ChannelFeed();
    ChannelFeed(const ChannelFeed&) = delete;
    ChannelFeed& operator=(const ChannelFeed&) = delete;

    // The next batch (never empty); false once the playlist is read.
    bool Take(Batch& batch);
    // Stops reading (a waiting reader gives up at once) and waits for the
    // thread. Safe to call more than once.
    void Stop();

private:
    void Produce();
    bool Deliver(Batch& batch);

    M3uReader& reader;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Batch> ready;
    bool finished = false;
    bool stopping = false;
    std::thread thread;
};
