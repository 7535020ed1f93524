#pragma once

#include "catalogue/Channel.h"
#include "library/ChannelRef.h"

class CDBase;
class CFavorites;
class UserLibrary;

// Turns a channel as the lists, zapping and the recent list hand it around
// into one the player can open: a catalogue entry's stored address is
// deciphered, a favourite plays as its list entry does, a playlist channel
// brings its header fields. An address the reference already carries is
// kept, so a recent entry plays after its playlist or favourite is gone.
// Any of the stores may be missing; what needs it then gets no address.
class ChannelResolver {
public:
    ChannelResolver(const CDBase* catalogue, const CFavorites* favorites, UserLibrary* library)
        : catalogue(catalogue), favorites(favorites), library(library)
    {
    }

    // The channel to open; its address is empty when there is none to play.
    Channel Resolve(const ChannelRef& ref) const;

    // What to record of a channel that played: the reference with the
    // address and header fields it was opened with.
    static ChannelRef Played(ChannelRef ref, const Channel& opened);

private:
    Channel Favorite(const ChannelRef& ref) const;
    Channel FromPlaylist(const ChannelRef& ref) const;

    const CDBase* catalogue;
    const CFavorites* favorites;
    UserLibrary* library;
};
