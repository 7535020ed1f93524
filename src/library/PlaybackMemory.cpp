/*
 * Keeps played channels both in memory (RecentList) and in the library database (PlaybackMemory)
 * by the same rules: newest first, one entry per address, at most RecentList::kLimit. Every
 * channel query shares kChannelColumns, so ReadChannel's column indices and BindChannel's
 * parameter numbers must follow its order.
 */
#include "library/PlaybackMemory.h"

#include <algorithm>

RecentList::RecentList(std::vector<ChannelRef> newestFirst)
{
    // Replaying the list oldest first leaves it newest first; when an address repeats, its newer
    // entry is played later and keeps the front place.
    for (auto it = newestFirst.rbegin(); it != newestFirst.rend(); ++it)
        Played(*it);
}

bool RecentList::Played(const ChannelRef& channel)
{
    if (channel.address.isEmpty())
        return false;
    // Dropping the earlier entry for the address keeps one entry per address; e.g. with [A, B, C],
    // playing B gives [B, A, C].
    std::erase_if(items, [&](const ChannelRef& c) { return c.address == channel.address; });
    items.insert(items.begin(), channel);
    if (items.size() > size_t(kLimit))
        items.resize(size_t(kLimit));
    return true;
}

namespace {

constexpr const char* kChannelColumns = "address, name, user_agent, referrer, header_origin, source, source_id, playlist_id";

ChannelRef ReadChannel(sqlite::Statement& s)
{
    ChannelRef c;
    c.address = s.Text(0);
    c.name = s.Text(1);
    c.userAgent = s.Text(2);
    c.referrer = s.Text(3);
    c.origin = s.Text(4);
    const int source = s.Int(5);
    // A stored source number outside 0 to ChannelSource::Playlist reads as ChannelSource::Address.
    c.source = source >= 0 && source <= int(ChannelSource::Playlist) ? ChannelSource(source) : ChannelSource::Address;
    c.id = s.Int64(6);
    c.playlistId = s.Int64(7);
    return c;
}

// Binds the channel to parameters first.. first + 7, in kChannelColumns order.
void BindChannel(sqlite::Statement& s, int first, const ChannelRef& c)
{
    s.Bind(first, c.address);
    s.Bind(first + 1, c.name);
    s.Bind(first + 2, c.userAgent);
    s.Bind(first + 3, c.referrer);
    s.Bind(first + 4, c.origin);
    s.Bind(first + 5, int(c.source));
    s.Bind(first + 6, c.id);
    s.Bind(first + 7, c.playlistId);
}

// E.g. Sql("SELECT ", " FROM t;") gives "SELECT address, name, ..., playlist_id FROM t;".
QByteArray Sql(const char* before, const char* after = "")
{
    return QByteArray(before) + kChannelColumns + after;
}

} // namespace

PlaybackMemory::PlaybackMemory(sqlite::Database& d)
    : db(d)
{
}

std::vector<ChannelRef> PlaybackMemory::Recent()
{
    std::vector<ChannelRef> result;
    sqlite::Statement s = db.Prepare(
        Sql("SELECT ", " FROM recent_channels ORDER BY played DESC LIMIT ") + QByteArray::number(RecentList::kLimit) + ';');
    while (s.IsValid() && s.Step() == SQLITE_ROW)
        result.push_back(ReadChannel(s));
    return result;
}

std::optional<ChannelRef> PlaybackMemory::LastChannel()
{
    sqlite::Statement s = db.Prepare(Sql("SELECT ", " FROM last_channel WHERE slot=1;"));
    if (!s.IsValid() || s.Step() != SQLITE_ROW)
        return std::nullopt;
    return ReadChannel(s);
}

bool PlaybackMemory::RecordPlayed(const ChannelRef& channel)
{
    if (channel.address.isEmpty())
        return false;
    sqlite::Transaction transaction(db);
    // played is one more than the largest stored value, 1 on an empty table, so the new row comes
    // first under ORDER BY played DESC.
    sqlite::Statement recent = db.Prepare(
        Sql("INSERT OR REPLACE INTO recent_channels(played, ",
            ") VALUES((SELECT coalesce(max(played), 0) + 1 FROM recent_channels), ?,?,?,?,?,?,?,?);"));
    // Keeps only the kLimit newest addresses, as RecentList::Played does in memory.
    sqlite::Statement trim = db.Prepare(
        "DELETE FROM recent_channels WHERE address NOT IN "
        "(SELECT address FROM recent_channels ORDER BY played DESC LIMIT " + QByteArray::number(RecentList::kLimit) + ");");
    sqlite::Statement last = db.Prepare(Sql("INSERT OR REPLACE INTO last_channel(slot, ", ") VALUES(1, ?,?,?,?,?,?,?,?);"));
    // All three statements are prepared before any of them runs, so a failed prepare writes
    // nothing.
    if (!transaction.IsActive() || !recent.IsValid() || !trim.IsValid() || !last.IsValid())
        return false;
    BindChannel(recent, 1, channel);
    BindChannel(last, 1, channel);
    // The && chain stops at the first failing step, so nothing is committed after a failure.
    return recent.Run() && trim.Run() && last.Run() && transaction.Commit();
}

// last_channel is a separate table, so the last channel stays when the recent list is cleared.
bool PlaybackMemory::ClearRecent() { return db.Execute("DELETE FROM recent_channels;"); }

bool PlaybackMemory::ResumeLastChannel()
{
    sqlite::Statement s = db.Prepare("SELECT value FROM playback_choices WHERE key='resume_last_channel';");
    return s.IsValid() && s.Step() == SQLITE_ROW && s.Int(0) != 0;
}

bool PlaybackMemory::SetResumeLastChannel(bool on)
{
    sqlite::Statement s = db.Prepare("INSERT OR REPLACE INTO playback_choices(key, value) VALUES('resume_last_channel', ?);");
    s.Bind(1, on ? 1 : 0);
    return s.IsValid() && s.Run();
}
