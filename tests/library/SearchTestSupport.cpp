/*
 * Helpers shared by the search tests. SearchFixture::SetUp fills a library with an indexed
 * catalogue, two favourites and an imported playlist, and Results opens a fresh ChannelSearch on
 * the library file for each query. Flatten turns results into "Source/Name" strings so tests can
 * compare them as one list.
 */
#include "SearchTestSupport.h"

#include "catalogue/CatalogueWriter.h"
#include "library/PlaylistImport.h"
#include "library/SearchIndex.h"

namespace librarytest {

void WriteCatalogue(const QString& path, const std::vector<ChannelEntry>& channels)
{
    QString error;
    ASSERT_TRUE(CatalogueWriter::Write(path, channels, &error)) << error.toStdString();
}

// Favourites and catalogue groups get fixed labels, and any other group keeps its own title.
QStringList Flatten(const SearchResults& results)
{
    QStringList out;
    for (const SearchGroup& group : results.groups) {
        QString source = group.title;
        if (group.kind == searchindex::SourceKind::Favorites)
            source = QStringLiteral("Favorites");
        else if (group.kind == searchindex::SourceKind::Catalogue)
            source = QStringLiteral("Catalogue");
        for (const SearchHit& hit : group.hits)
            out << source + u'/' + hit.channel.name;
    }
    return out;
}

namespace {
ChannelEntry Entry(const QString& name, const QString& genre, const QString& country)
{
    ChannelEntry e;
    e.name = name;
    e.url = QStringLiteral("http://127.0.0.1/") + QString::number(qHash(name)) + QStringLiteral(".m3u8");
    e.genre = genre;
    e.country = country;
    return e;
}
} // namespace

void SearchFixture::SetUp()
{
    libraryPath = scratch.Path() + "Library.db";
    cataloguePath = scratch.Path() + "Main2.db";
    // The names include accented, Cyrillic and punctuation-heavy ones, and several that share
    // "News" or "24".
    WriteCatalogue(cataloguePath, {
        Entry("España 24", "News", "Spain"),
        Entry("BBC One HD", "Entertainment", "United Kingdom"),
        Entry("France 24", "News", "France"),
        Entry("Canal24 Noticias", "News", "Argentina"),
        Entry("Россия 1", "Entertainment", "Russia"),
        Entry("Straße TV", "Other", "Germany"),
        Entry("Niño TV", "Kids", "Spain"),
        Entry("100% Hits", "Music", "France"),
        Entry("Rock_Star TV", "Music", "USA"),
        Entry("Say \"Cheese\" TV", "Entertainment", "USA"),
        Entry("Rock'n'Roll Radio", "Music", "USA"),
        Entry("Star*Movies", "Movies", "India"),
        Entry("NEAR East TV", "News", "USA"),
        Entry("Newsmax", "News", "USA"),
        Entry("News 24", "News", "India"),
        Entry("Sky News", "News", "United Kingdom"),
        Entry("Euronews", "News", "France"),
    });
    ASSERT_TRUE(library.Open(libraryPath)) << library.ErrorMessage().toStdString();
    const std::atomic<bool> cancel{false};
    // The catalogue must be indexed into the library database before any search, and a non-empty
    // error fails setup.
    const searchindex::CatalogueIndexOutcome outcome = searchindex::UpdateCatalogue(library.Database(), cataloguePath, cancel);
    ASSERT_TRUE(outcome.error.isEmpty()) << outcome.error.toStdString();
    ASSERT_TRUE(searchindex::ReplaceFavorites(library.Database(), {{"BBC Two", "http://127.0.0.1/bbc2"},
                                                                   {"Eurosport", "http://127.0.0.1/eurosport"}}));
    // The playlist is registered first so Import has an id to write under. One entry puts two
    // EXTVLCOPT lines between its EXTINF and its address.
    playlistId = library.AddPlaylist("My list", scratch.Path() + "mine.m3u");
    ASSERT_NE(playlistId, 0);
    ASSERT_TRUE(Import("#EXTM3U\n"
                       "#EXTINF:-1 group-title=\"UK\",BBC One\nhttp://127.0.0.1/p/bbc1\n"
                       "#EXTINF:-1 group-title=\"Spain\",ESPAÑA HD\n"
                       "#EXTVLCOPT:http-user-agent=Agent/1.0\n#EXTVLCOPT:http-referrer=http://ref.example/\n"
                       "http://127.0.0.1/p/espana\n"
                       "#EXTINF:-1 group-title=\"RU\",Москва 24\nhttp://127.0.0.1/p/moskva\n"
                       "#EXTINF:-1,TV5 Monde\nhttp://127.0.0.1/p/tv5\n"));
}

// Rewrites mine.m3u and imports it again under the same playlist id, returning whether the import
// succeeded.
bool SearchFixture::Import(const QByteArray& m3u)
{
    scratch.Write("mine.m3u", m3u);
    const std::atomic<bool> cancel{false};
    const ImportSummary summary = playlistimport::Run(library, playlistId, scratch.Path() + "mine.m3u",
                                                      scratch.Path() + "mine.m3u", {}, cancel);
    return summary.ok();
}

SearchResults SearchFixture::Results(const QString& query, int limit)
{
    // Each call opens its own search on the library file, so it sees everything written since
    // setup.
    ChannelSearch search;
    EXPECT_TRUE(search.Open(libraryPath)) << search.ErrorMessage().toStdString();
    return search.Find(query, limit);
}

} // namespace librarytest
