#pragma once

#include "settings/CLanguage.h"

#include <array>

// One fixed group of the browser's catalogue tree.
struct ChannelGroup {
    enum Query { None, Genre, Country };

    int code;               // the item's data until the group is loaded
    int parent;             // code of the parent group, 0 for the root
    CLanguage::Section section;
    int line;               // label: line of `section`
    int image;              // channel image (number - 101)
    Query query;            // which listing fills it
    const char* key;        // catalogue key of that listing, or nullptr
};

// The catalogue tree's groups in insertion order: ten genres after the
// countries group, then the twelve countries, then the seven Local
// sub-groups (each the first child of its country).
class ChannelGroups {
public:
    // Added to a group's code once its channels have been requested.
    static constexpr int GROUP_LOADED = 0x10000;
    static constexpr int Count = 30;

    static const std::array<ChannelGroup, Count>& Table();
    // The group of `code`, or nullptr for a code outside the table.
    static const ChannelGroup* Find(int code);
};
