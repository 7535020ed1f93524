/*
 * A producer thread reads channels, folds their names and queues full batches for Take, under one
 * mutex and one condition variable. Deliver blocks while kBatchesWaiting batches wait, and Stop
 * makes both sides give up.
 */
#include "library/ChannelFeed.h"

#include "library/SearchText.h"

// The thread starts here. It is declared last, so the mutex, queue and flags it uses already
// exist.
ChannelFeed::ChannelFeed(M3uReader& r)
    : reader(r)
    , thread([this] { Produce(); })
{
}

ChannelFeed::~ChannelFeed() { Stop(); }

void ChannelFeed::Stop()
{
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    changed.notify_all();
    if (thread.joinable())
        thread.join();
}

bool ChannelFeed::Deliver(Batch& batch)
{
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return stopping || ready.size() < kBatchesWaiting; });
    if (stopping)
        return false;
    ready.push_back(std::move(batch));
    lock.unlock();
    changed.notify_all();
    batch = Batch();
    batch.reserve(kBatchSize);
    return true;
}

void ChannelFeed::Produce()
{
    Batch batch;
    batch.reserve(kBatchSize);
    PlaylistChannel channel;
    bool more = true;
    while (more) {
        more = reader.Next(channel);
        if (more) {
            QByteArray folded = searchtext::FoldName(channel.name);
            batch.push_back(Item{std::move(channel), std::move(folded)});
            channel = PlaylistChannel();
        }
        // A batch goes out when it reaches kBatchSize items, or at the end when it holds any, so
        // Take never gets an empty one. A refused delivery means Stop was called, and then
        // finished stays false.
        if ((batch.size() == kBatchSize || (!more && !batch.empty())) && !Deliver(batch))
            return;
    }
    {
        std::lock_guard lock(mutex);
        finished = true;
    }
    changed.notify_all();
}

bool ChannelFeed::Take(Batch& batch)
{
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return !ready.empty() || finished || stopping; });
    if (ready.empty())
        return false;
    batch = std::move(ready.front());
    ready.pop_front();
    lock.unlock();
    changed.notify_all();
    return true;
}
