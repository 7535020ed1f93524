/*
 * Answers guide questions for one window through four caches. ForPlaylistChannel and ForName store
 * misses (nullopt) as well as matches, so a channel without a guide is not matched again. Playlist
 * sources are fetched once per playlist and shared by its channels. NowAndNext keeps each answer
 * with the window in which it holds. Forget clears all four caches together.
 */
#include "library/GuideLookup.h"

#include "library/GuideSources.h"

#include <limits>

std::optional<qint64> GuideLookup::ForPlaylistChannel(qint64 playlistChannelId)
{
    const auto known = byPlaylistChannel.constFind(playlistChannelId);
    if (known != byPlaylistChannel.cend())
        return *known;
    std::optional<qint64> match;
    // A channel that is no longer in the library gets nullopt, and that nullopt is cached too.
    if (const std::optional<StoredChannel> stored = library.Channel(playlistChannelId)) {
        auto sources = playlistSources.find(stored->playlistId);
        if (sources == playlistSources.end())
            sources = playlistSources.insert(stored->playlistId, GuideSources(library).SourcesOfPlaylist(stored->playlistId));
        match = guide.MatchChannel(stored->channel, *sources);
    }
    byPlaylistChannel.insert(playlistChannelId, match);
    return match;
}

std::optional<qint64> GuideLookup::ForName(const QString& name)
{
    const auto known = byName.constFind(name);
    if (known != byName.cend())
        return *known;
    // A blank name is never matched, but the blank answer is still cached.
    const std::optional<qint64> match = name.trimmed().isEmpty() ? std::nullopt : guide.MatchName(name);
    byName.insert(name, match);
    return match;
}

NowNext GuideLookup::NowAndNext(qint64 guideChannelId, qint64 now)
{
    const auto known = nowNext.constFind(guideChannelId);
    // For example, an answer asked at 1000 whose current programme stops at 1800, with the next
    // starting at 1800, has until 1800: it is reused at 1799 and asked again at 1800 or before
    // 1000.
    if (known != nowNext.cend() && now >= known->from && now < known->until)
        return known->value;
    Remembered r;
    r.value = guide.NowAndNext(guideChannelId, now);
    r.from = now;
    // The answer changes when the current programme ends or a later one
    // starts (of overlapping programmes, the one that started last is "now").
    r.until = std::numeric_limits<qint64>::max();
    if (r.value.now)
        r.until = std::min(r.until, r.value.now->stop);
    if (r.value.next)
        r.until = std::min(r.until, r.value.next->start);
    nowNext.insert(guideChannelId, r);
    return r.value;
}

void GuideLookup::Forget()
{
    byPlaylistChannel.clear();
    playlistSources.clear();
    byName.clear();
    nowNext.clear();
}
