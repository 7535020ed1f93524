#pragma once

#include "library/ChannelSearch.h"

#include <QString>
#include <functional>
#include <vector>

// The rows of the browser's search results list: one header per source
// (favourites, catalogue, each playlist) followed by its hits, each hit with
// what it is filed under after its name. Headers are never chosen; the hits
// alone, in the order shown, make the list that zapping follows.
struct SearchResultRows {
    struct Row {
        enum Kind { Header, Hit, Nothing };
        Kind kind = Hit;
        QString name;   // the channel's name, or the header's title
        QString detail; // "News, Spain", a playlist group; empty on headers
        int hit = -1;   // index into `channels`; -1 on headers and Nothing
    };

    // Texts the rows need from the language pack.
    struct Labels {
        QString favorites;
        QString catalogue;
        QString otherGroup;  // a playlist channel without a group
        QString nothingFound; // the only row when nothing matched
        // The catalogue's genre and country keys as shown; the key itself
        // when no label is known.
        std::function<QString(const QString& key)> genre;
        std::function<QString(const QString& key)> country;
    };

    std::vector<Row> rows;
    std::vector<ChannelRef> channels;

    // No rows at all for a query too short to search; a single Nothing row
    // when the search found nothing.
    static SearchResultRows Build(const SearchResults& results, const Labels& labels);

    // The first hit row, or -1.
    int FirstHit() const;
    // The hit row `steps` hit rows away from `row` (negative: upwards),
    // stopping at the first and the last hit; headers are stepped over. A
    // row that is no hit (-1: none) starts from before the first hit going
    // down, after the last going up.
    int Step(int row, int steps) const;
};
