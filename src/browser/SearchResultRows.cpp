/*
 * Flattens grouped search results into the rows the browser shows. Each hit's channel is copied
 * into `channels` in display order, so a row's `hit` index and the zap order agree. Step walks
 * that list from hit to hit, stepping over headers.
 */
#include "browser/SearchResultRows.h"

#include <algorithm>

namespace {

// Either empty side is dropped, so a hit with only a country shows just the country.
QString Joined(const QString& first, const QString& second)
{
    if (first.isEmpty())
        return second;
    if (second.isEmpty())
        return first;
    return first + QStringLiteral(", ") + second;
}

// Falls back to the key when there is no label function or when it returns empty text.
QString Shown(const std::function<QString(const QString&)>& label, const QString& key)
{
    if (key.isEmpty() || !label)
        return key;
    const QString text = label(key);
    return text.isEmpty() ? key : text;
}

} // namespace

SearchResultRows SearchResultRows::Build(const SearchResults& results, const Labels& labels)
{
    SearchResultRows out;
    // A query too short to search gives no rows at all, not even the Nothing row.
    if (results.tooShort)
        return out;
    for (const SearchGroup& group : results.groups) {
        Row header;
        header.kind = Row::Header;
        switch (group.kind) {
        case searchindex::SourceKind::Favorites:
            header.name = labels.favorites;
            break;
        case searchindex::SourceKind::Catalogue:
            header.name = labels.catalogue;
            break;
        case searchindex::SourceKind::Playlist:
            header.name = group.title;
            break;
        }
        // The source's every match, also those beyond the ones listed.
        header.name += QStringLiteral(" (%1)").arg(std::max<qint64>(group.matches, qint64(group.hits.size())));
        out.rows.push_back(std::move(header));
        for (const SearchHit& hit : group.hits) {
            Row row;
            row.name = hit.channel.name;
            switch (group.kind) {
            case searchindex::SourceKind::Favorites:
                break;
            case searchindex::SourceKind::Catalogue:
                row.detail = Joined(Shown(labels.genre, hit.group), Shown(labels.country, hit.country));
                break;
            case searchindex::SourceKind::Playlist:
                row.detail = hit.group.isEmpty() ? labels.otherGroup : hit.group;
                break;
            }
            // `hit` points at the channel about to be appended, so `channels` holds only hits, in
            // display order.
            row.hit = int(out.channels.size());
            out.channels.push_back(hit.channel);
            out.rows.push_back(std::move(row));
        }
    }
    // Every group adds a header, so this happens only when there are no groups.
    if (out.rows.empty()) {
        Row nothing;
        nothing.kind = Row::Nothing;
        nothing.name = labels.nothingFound;
        out.rows.push_back(std::move(nothing));
    }
    return out;
}

int SearchResultRows::FirstHit() const { return Step(-1, 1); }

int SearchResultRows::Step(int row, int steps) const
{
    const int count = int(rows.size());
    const bool onHit = row >= 0 && row < count && rows[size_t(row)].kind == Row::Hit;
    int found = onHit ? row : -1;
    const int direction = steps < 0 ? -1 : 1;
    // Away from a hit, even zero steps move once, so Step(-1, 0) gives the first hit. With rows
    // Header, Hit, Hit, Header, Hit, Step(1, 2) passes row 2, skips the header at 3 and returns 4.
    // Step(4, 5) runs off the end and returns 4.
    int remaining = onHit ? std::abs(steps) : std::max(1, std::abs(steps));
    int at = onHit ? row : (direction > 0 ? -1 : count);
    while (remaining > 0) {
        at += direction;
        if (at < 0 || at >= count)
            break;
        if (rows[size_t(at)].kind == Row::Hit) {
            found = at;
            --remaining;
        }
    }
    return found;
}
