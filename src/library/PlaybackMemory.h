#pragma once

#include "library/ChannelRef.h"
#include "catalogue/Sqlite.h"

#include <optional>
#include <vector>

// The channels played lately, as the Recent menu lists them: newest first,
// one entry per address, at most kLimit. This is the window's copy, updated
// at once on every play; PlaybackMemory keeps the stored one by the same rules.
class RecentList {
public:
    static constexpr int kLimit = 10;

    RecentList() = default;
    explicit RecentList(std::vector<ChannelRef> newestFirst);
    // False (and nothing changes) for a channel without an address.
    bool Played(const ChannelRef& channel);
    void Clear() { items.clear(); }
    const std::vector<ChannelRef>& Items() const { return items; }

private:
    std::vector<ChannelRef> items;
};

// Recent channels, the last channel and the choice to start with it, kept in
// Library.db. One object works on one library connection. The last channel
// stays when the recent list is cleared.
class PlaybackMemory {
public:
    explicit PlaybackMemory(sqlite::Database& db);

    std::vector<ChannelRef> Recent();
    std::optional<ChannelRef> LastChannel();
    // Puts the channel first in the recent list (once) and makes it the
    // last channel, in one transaction. A channel without an address is
    // refused: it could not be played from there.
    bool RecordPlayed(const ChannelRef& channel);
    bool ClearRecent();

    // Off until chosen.
    bool ResumeLastChannel();
    bool SetResumeLastChannel(bool on);

private:
    sqlite::Database& db;
};
