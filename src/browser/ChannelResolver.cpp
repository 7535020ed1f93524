/*
 * Turns a ChannelRef into a playable Channel by its source. A catalogue entry with no address
 * fills it from the catalogue by id. A favourite takes its address and origin from the favourites
 * list. A playlist channel takes its address and header fields from the user library. A plain
 * address counts as the user's own entry. Played copies what was actually opened back into a
 * reference for the recent list.
 */
#include "browser/ChannelResolver.h"

#include "catalogue/CDBase.h"
#include "catalogue/CFavorites.h"
#include "catalogue/ChannelName.h"
#include "catalogue/FavoriteRules.h"
#include "library/UserLibrary.h"

#include <limits>

Channel ChannelResolver::Resolve(const ChannelRef& ref) const
{
    using streamaddress::Origin;
    switch (ref.source) {
    case ChannelSource::Catalogue: {
        QString address = ref.address;
        // The id is 64-bit, so it must be positive and fit an int before the cast; id 0 or a
        // negative id skips the lookup and leaves the address empty.
        if (address.isEmpty() && catalogue && ref.id > 0 && ref.id <= std::numeric_limits<int>::max())
            address = catalogue->GetUrl(int(ref.id));
        // Catalogue channels carry no header fields, unlike the Address and Playlist cases.
        return Channel{channelname::Cut(ref.name), address, Origin::Outside};
    }
    case ChannelSource::Favorite:
        return Favorite(ref);
    case ChannelSource::Playlist:
        return FromPlaylist(ref);
    case ChannelSource::Address:
        break;
    }
    // An address typed in or given on the command line: the user's own entry.
    return Channel{channelname::Cut(ref.name), ref.address, Origin::User,
                   StreamHeaders{ref.userAgent, ref.referrer, ref.origin}};
}

Channel ChannelResolver::Favorite(const ChannelRef& ref) const
{
    Channel channel{channelname::Cut(ref.name), ref.address, streamaddress::Origin::Outside};
    if (!favorites)
        return channel;
    const int count = favorites->Size();
    // An id outside 0..count-1 becomes row -1, which is then given to favoriterules as it is.
    const int row = ref.id >= 0 && ref.id < count ? int(ref.id) : -1;
    if (ref.address.isEmpty()) {
        channel.address = favoriterules::PlayAddress(*favorites, row);
        channel.origin = favoriterules::PlayOrigin(*favorites, row);
        return channel;
    }
    // The list may have changed since the reference was made: the entry
    // with this address says where it comes from. Without one the address
    // is treated as data from outside.
    if (row >= 0 && favoriterules::PlayAddress(*favorites, row) == ref.address) {
        channel.origin = favoriterules::PlayOrigin(*favorites, row);
        return channel;
    }
    // Otherwise the first entry with the same address decides the origin; with no match it stays
    // Outside.
    for (int i = 0; i < count; ++i) {
        if (favoriterules::PlayAddress(*favorites, i) == ref.address) {
            channel.origin = favoriterules::PlayOrigin(*favorites, i);
            break;
        }
    }
    return channel;
}

Channel ChannelResolver::FromPlaylist(const ChannelRef& ref) const
{
    Channel channel{channelname::Cut(ref.name), ref.address, streamaddress::Origin::Outside,
                    StreamHeaders{ref.userAgent, ref.referrer, ref.origin}};
    // Only an empty address is filled from the library, so a stored address wins even when the
    // library entry has since changed.
    if (!ref.address.isEmpty() || !library)
        return channel;
    if (const std::optional<StoredChannel> stored = library->Channel(ref.id)) {
        const PlaylistChannel& c = stored->channel;
        // A name the reference already carries is kept over the library's.
        if (channel.name.isEmpty())
            channel.name = channelname::Cut(c.name);
        channel.address = c.address;
        channel.headers = StreamHeaders{c.userAgent, c.referrer, c.origin};
    }
    return channel;
}

ChannelRef ChannelResolver::Played(ChannelRef ref, const Channel& opened)
{
    // Source and id stay as the caller passed them; only address, name and headers are replaced.
    ref.address = opened.address;
    // An opened channel without a name keeps the reference's old name.
    if (!opened.name.isEmpty())
        ref.name = opened.name;
    ref.userAgent = opened.headers.userAgent;
    ref.referrer = opened.headers.referrer;
    ref.origin = opened.headers.origin;
    return ref;
}
