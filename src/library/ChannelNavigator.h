#pragma once

#include "library/ChannelRef.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The list a channel was chosen from (a catalogue group, a playlist group,
// the favourites, the search results), shared without copying: zapping
// moves through it.
class ZapList {
public:
    ZapList() = default;
    explicit ZapList(std::vector<ChannelRef> channels);
    size_t Size() const { return channels ? channels->size() : 0; }
    bool IsEmpty() const { return Size() == 0; }
    const ChannelRef& At(size_t index) const { return (*channels)[index]; }

private:
    std::shared_ptr<const std::vector<ChannelRef>> channels;
};

// Zapping and going back, without windows and without the library: every
// step is arithmetic on lists the caller handed in. Next and Previous play
// the neighbour in the list the current channel was chosen from, wrapping at
// both ends; Back plays the channel that played before the current one, and
// pressed again returns (a toggle between the last two). Each returns the
// channel to play, or null when there is none.
class ChannelNavigator {
public:
    // The user chose entry `index` of `list`; zapping follows that list.
    const ChannelRef* Choose(const ZapList& list, size_t index);
    // A channel chosen outside any list (the Recent menu, resume, an
    // address typed in): zapping stays on it.
    const ChannelRef* Choose(const ChannelRef& channel);

    // Says whether a channel can be played; zapping passes over those that
    // cannot (a catalogue entry without an address, a removed channel).
    using Playable = std::function<bool(const ChannelRef&)>;

    const ChannelRef* Next(const Playable& playable = {}) { return Step(+1, playable); }
    const ChannelRef* Previous(const Playable& playable = {}) { return Step(-1, playable); }
    const ChannelRef* Back();

    // How many channels the list of the current channel holds (0: none yet).
    size_t ListSize() const { return current ? current->list.Size() : 0; }

    const ChannelRef* Current() const { return current ? &current->list.At(current->index) : nullptr; }
    const ChannelRef* BeforeCurrent() const { return previous ? &previous->list.At(previous->index) : nullptr; }

private:
    struct Position {
        ZapList list;
        size_t index = 0;
    };
    const ChannelRef* MoveTo(Position position);
    const ChannelRef* Step(int direction, const Playable& playable);

    std::optional<Position> current;
    std::optional<Position> previous;
};
