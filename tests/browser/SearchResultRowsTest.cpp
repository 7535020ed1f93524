/*
 * Tests SearchResultRows::Build, which flattens grouped search results into display rows: a header
 * row per source group, followed by that group's hits. Each hit row carries a detail text and an
 * index into a flat channel list. The helpers build English labels, bare hits and a
 * one-string-per-row rendering, so each expectation reads as a plain list of texts.
 */
#include "browser/SearchResultRows.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

SearchResultRows::Labels EnglishLabels()
{
    SearchResultRows::Labels labels;
    labels.favorites = "Favorites";
    labels.catalogue = "Catalogue";
    labels.otherGroup = "Other";
    labels.nothingFound = "No channel matches";
    // Both lookups return an empty string for any key they do not know, which is what lets the
    // test show an unlabelled key such as "Regional" as it is.
    labels.genre = [](const QString& key) { return key == "News" ? QStringLiteral("Nachrichten") : QString(); };
    labels.country = [](const QString& key) { return key == "Spain" ? QStringLiteral("Spanien") : QString(); };
    return labels;
}

SearchHit Hit(const QString& name, const QString& group = {}, const QString& country = {})
{
    SearchHit hit;
    hit.channel.name = name;
    hit.group = group;
    hit.country = country;
    return hit;
}

QStringList Texts(const SearchResultRows& rows)
{
    QStringList out;
    for (const SearchResultRows::Row& row : rows.rows)
        out << (row.detail.isEmpty() ? row.name : row.name + " | " + row.detail);
    return out;
}

// Headers count every match of their source, also beyond the hits listed;
// keys without a label show as they are; a playlist channel without a
// group is filed under "Other".
TEST(SearchResultRows, HeadersCountEveryMatchAndDetailsFallBackToTheKeys)
{
    SearchResults results;
    SearchGroup catalogue;
    catalogue.kind = searchindex::SourceKind::Catalogue;
    catalogue.matches = 120;
    catalogue.hits = {Hit("TVE 24", "News", "Spain"), Hit("Canal Sur", "Regional", ""), Hit("Bare")};
    SearchGroup playlist;
    playlist.kind = searchindex::SourceKind::Playlist;
    playlist.title = "Mine";
    playlist.hits = {Hit("Loose"), Hit("Grouped", "Sport")};
    results.groups = {catalogue, playlist};

    const SearchResultRows rows = SearchResultRows::Build(results, EnglishLabels());
    // The catalogue header shows its 120 matches, not its 3 listed hits. The playlist group, whose
    // matches is left unset, shows 2. "Bare" has neither group nor country and so gets no detail.
    EXPECT_EQ(Texts(rows), QStringList({"Catalogue (120)", "TVE 24 | Nachrichten, Spanien", "Canal Sur | Regional",
                                        "Bare", "Mine (2)", "Loose | Other", "Grouped | Sport"}));
    // Only hits become channels, 3 + 2 = 5. Row 5 is "Loose", the fourth channel (index 3). Row 4
    // is the "Mine" header, which points at no channel.
    ASSERT_EQ(rows.channels.size(), 5u);
    EXPECT_EQ(rows.channels[3].name, "Loose");
    EXPECT_EQ(rows.rows[5].hit, 3);
    EXPECT_EQ(rows.rows[4].hit, -1);
}

struct EmptyCase {
    bool tooShort;
    QStringList rows;
};

TEST(SearchResultRows, ATooShortQueryShowsNoRowsAndNoMatchSaysSo)
{
    // A too-short query yields no rows at all, while an ordinary empty result yields the single
    // nothingFound row. Neither yields a hit.
    for (const EmptyCase& c : {EmptyCase{true, {}}, EmptyCase{false, {"No channel matches"}}}) {
        SearchResults results;
        results.tooShort = c.tooShort;
        const SearchResultRows rows = SearchResultRows::Build(results, EnglishLabels());
        EXPECT_EQ(Texts(rows), c.rows);
        EXPECT_EQ(rows.FirstHit(), -1);
        // Stepping from -1 by one stays at -1 when there is no hit.
        EXPECT_EQ(rows.Step(-1, 1), -1) << "no hit to move to";
    }
}

} // namespace
