#pragma once

#include <QString>

// Where a channel was chosen from. The numbers are stored in Library.db.
enum class ChannelSource { Address = 0, Catalogue = 1, Favorite = 2, Playlist = 3 };

// A channel as the lists, the search results, zapping and the recent list
// hand it around: enough to play it and to find it again.
struct ChannelRef {
    ChannelSource source = ChannelSource::Address;
    // The catalogue channel id, the favourite's position in the favourites
    // list, or the playlist channel id; 0 for an address typed in.
    qint64 id = 0;
    qint64 playlistId = 0;
    QString name;
    // Empty for a catalogue channel until its stored address is deciphered.
    QString address;
    // Header fields sent with the stream's requests (playlist channels).
    QString userAgent;
    QString referrer;
    QString origin;

    // The same stream: the same address when both have one, else the same
    // entry of the same source.
    bool SameChannel(const ChannelRef& other) const
    {
        if (!address.isEmpty() && !other.address.isEmpty())
            return address == other.address;
        return source == other.source && id == other.id && playlistId == other.playlistId;
    }
    bool operator==(const ChannelRef&) const = default;
};
