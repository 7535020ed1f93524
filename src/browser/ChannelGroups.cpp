/*
 * Holds the fixed table of catalogue groups and lookups into it. Table gives the whole array in
 * insertion order for building the tree. Find looks up one group by its code.
 */
#include "browser/ChannelGroups.h"

namespace {

// Short aliases so each table row fits on one line.
constexpr CLanguage::Section G = CLanguage::Groups;
constexpr CLanguage::Section C = CLanguage::Countries;
constexpr ChannelGroup::Query None = ChannelGroup::None;
constexpr ChannelGroup::Query Genre = ChannelGroup::Genre;
constexpr ChannelGroup::Query Country = ChannelGroup::Country;

// Rows read as code, parent, section, line, image, query, key. The ten genres and the countries
// group sit at the top level with parent 0, and the countries use parent 1, that countries group.
// Each Local sub-group takes its country's code plus one, and follows all countries so that its
// parent is already added. Genre rows label from the Groups section and country rows from
// Countries, while the Local rows use a line of Groups.
const std::array<ChannelGroup, ChannelGroups::Count> kGroups = {{
    {1, 0, G, 0, 11, None, nullptr},
    {2, 0, G, 4, 4, Genre, "News"},
    {3, 0, G, 5, 5, Genre, "Entertainment"},
    {4, 0, G, 6, 6, Genre, "Lifestyle"},
    {5, 0, G, 1, 1, Genre, "Music"},
    {6, 0, G, 3, 3, Genre, "Movies"},
    {7, 0, G, 2, 2, Genre, "Games"},
    {8, 0, G, 9, 9, Genre, "Sport"},
    {9, 0, G, 8, 8, Genre, "Kids"},
    {10, 0, G, 7, 7, Genre, "Shopping"},
    {11, 0, G, 10, 10, Genre, "Other"},
    {100, 1, C, 11, 32, Country, "Argentina"},
    {200, 1, C, 7, 28, Country, "Canada"},
    {300, 1, C, 3, 24, Country, "France"},
    {400, 1, C, 2, 23, Country, "Germany"},
    {500, 1, C, 9, 30, Country, "India"},
    {600, 1, C, 5, 26, Country, "Italy"},
    {700, 1, C, 8, 29, Country, "Japan"},
    {800, 1, C, 10, 31, Country, "Netherlands"},
    {900, 1, C, 1, 22, Country, "Russia"},
    {1000, 1, C, 6, 27, Country, "Spain"},
    {1100, 1, C, 4, 25, Country, "United Kingdom"},
    {1200, 1, C, 0, 21, Country, "USA"},
    {201, 200, G, 11, 12, Country, "Canada Local"},
    {301, 300, G, 11, 12, Country, "France Local"},
    {401, 400, G, 11, 12, Country, "Germany Local"},
    {601, 600, G, 11, 12, Country, "Italy Local"},
    {801, 800, G, 11, 12, Country, "Netherlands Local"},
    {1001, 1000, G, 11, 12, Country, "Spain Local"},
    {1201, 1200, G, 11, 12, Country, "USA Local"},
}};

} // namespace

const std::array<ChannelGroup, ChannelGroups::Count>& ChannelGroups::Table()
{
    return kGroups;
}

// A linear search over the 30 rows. The pointer refers into the static table, so it stays valid
// for the whole run.
const ChannelGroup* ChannelGroups::Find(int code)
{
    for (const ChannelGroup& group : kGroups) {
        if (group.code == code)
            return &group;
    }
    return nullptr;
}
