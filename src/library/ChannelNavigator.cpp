/*
 * Keeps the current and previous list positions. Choosing, stepping and going back all end in
 * MoveTo or in a swap of the two.
 */
#include "library/ChannelNavigator.h"

ZapList::ZapList(std::vector<ChannelRef> list)
    : channels(std::make_shared<const std::vector<ChannelRef>>(std::move(list)))
{
}

const ChannelRef* ChannelNavigator::MoveTo(Position position)
{
    // Playing the same channel again keeps what Back returns to.
    if (current && !current->list.At(current->index).SameChannel(position.list.At(position.index)))
        previous = std::move(current);
    current = std::move(position);
    return Current();
}

const ChannelRef* ChannelNavigator::Choose(const ZapList& list, size_t index)
{
    // An out-of-range index is refused, so the current list is never empty.
    if (index >= list.Size())
        return nullptr;
    return MoveTo(Position{list, index});
}

const ChannelRef* ChannelNavigator::Choose(const ChannelRef& channel)
{
    return MoveTo(Position{ZapList({channel}), 0});
}

const ChannelRef* ChannelNavigator::Step(int direction, const Playable& playable)
{
    if (!current)
        return nullptr;
    const size_t size = current->list.Size();
    size_t index = current->index;
    // At most once round the list, ending on the current channel itself.
    for (size_t tried = 0; tried < size; ++tried) {
        // Wraps both ways: in a list of 5, stepping back from index 0 gives (0 + 5 - 1) % 5 = 4.
        index = direction > 0 ? (index + 1) % size : (index + size - 1) % size;
        if (!playable || playable(current->list.At(index)))
            return MoveTo(Position{current->list, index});
    }
    return nullptr;
}

const ChannelRef* ChannelNavigator::Back()
{
    if (!previous)
        return nullptr;
    // Swapping means a second Back returns to where the first one started.
    std::swap(current, previous);
    return Current();
}
