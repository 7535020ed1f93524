#include "LibraryTestSupport.h"
#include "SearchTestSupport.h"

#include "library/LibraryWorker.h"
#include "library/PlaylistImport.h"
#include "library/SearchIndex.h"
#include "support/Eventually.h"
#include "support/QtPrinters.h"

#include <QFile>
#include <QSignalSpy>

using librarytest::SearchFixture;

namespace {

struct QueryCase {
    const char* query;
    QStringList expected; // every hit, in order
};

void PrintTo(const QueryCase& c, std::ostream* os) { *os << '"' << c.query << '"'; }

const QStringList kNothing;

class QueryTable : public SearchFixture, public ::testing::WithParamInterface<QueryCase> {};

TEST_P(QueryTable, FindsWhatTheQueryNames)
{
    EXPECT_EQ(Find(QString::fromUtf8(GetParam().query)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Queries, QueryTable,
    ::testing::Values(
        // Case, in every source; the favourites first, then the catalogue,
        // then the playlist.
        QueryCase{"bbc", {"Favorites/BBC Two", "Catalogue/BBC One HD", "My list/BBC One"}},
        QueryCase{"BbC", {"Favorites/BBC Two", "Catalogue/BBC One HD", "My list/BBC One"}},
        // Accents either way round.
        QueryCase{"espan", {"Catalogue/España 24", "My list/ESPAÑA HD"}},
        QueryCase{"ESPAÑA", {"Catalogue/España 24", "My list/ESPAÑA HD"}},
        QueryCase{"nino", {"Catalogue/Niño TV"}},
        QueryCase{"Niño", {"Catalogue/Niño TV"}},
        QueryCase{"strasse", {"Catalogue/Straße TV"}},
        QueryCase{"STRASSE", {"Catalogue/Straße TV"}},
        QueryCase{"straße", {"Catalogue/Straße TV"}},
        // Cyrillic case.
        QueryCase{"РОССИЯ", {"Catalogue/Россия 1"}},
        QueryCase{"москва", {"My list/Москва 24"}},
        // Inside a word.
        QueryCase{"nal24", {"Catalogue/Canal24 Noticias"}},
        // All inside a word: shorter names first.
        QueryCase{"ews", {"Catalogue/News 24", "Catalogue/Newsmax", "Catalogue/Euronews", "Catalogue/Sky News"}},
        // Whole words, then word starts, then inside; then shorter names.
        QueryCase{"news", {"Catalogue/News 24", "Catalogue/Sky News", "Catalogue/Newsmax", "Catalogue/Euronews"}},
        // Two characters: word starts only ("Canal24" does not match).
        QueryCase{"24", {"Catalogue/News 24", "Catalogue/España 24", "Catalogue/France 24", "My list/Москва 24"}},
        QueryCase{"eu", {"Favorites/Eurosport", "Catalogue/Euronews"}},
        // One character or none: nothing.
        QueryCase{"b", kNothing},
        QueryCase{"", kNothing},
        QueryCase{"   ", kNothing},
        // Query syntax of SQL and of the full-text engine is taken literally.
        QueryCase{"100%", {"Catalogue/100% Hits"}},
        QueryCase{"%%%", kNothing},
        QueryCase{"___", kNothing},
        QueryCase{"k_s", {"Catalogue/Rock_Star TV"}},
        QueryCase{"\"cheese\"", {"Catalogue/Say \"Cheese\" TV"}},
        QueryCase{"\"\"\"", kNothing},
        QueryCase{"rock'n", {"Catalogue/Rock'n'Roll Radio"}},
        QueryCase{"' OR 1=1 --", kNothing},
        QueryCase{"r*m", {"Catalogue/Star*Movies"}},
        QueryCase{"***", kNothing},
        QueryCase{"NEAR", {"Catalogue/NEAR East TV"}},
        QueryCase{"near east", {"Catalogue/NEAR East TV"}},
        QueryCase{"NEAR(bbc one)", kNothing},
        QueryCase{"bbc OR news", kNothing},
        QueryCase{"tv5 monde", {"My list/TV5 Monde"}}));

TEST_F(SearchFixture, HitsCarryWhatTheListShowsAndWhatPlaysThem)
{
    const SearchResults results = Results("espana");
    ASSERT_EQ(results.groups.size(), 2u);
    const SearchHit& catalogue = results.groups[0].hits.at(0);
    EXPECT_EQ(catalogue.channel.source, ChannelSource::Catalogue);
    EXPECT_GT(catalogue.channel.id, 0);
    EXPECT_EQ(catalogue.group, "News");
    EXPECT_EQ(catalogue.country, "Spain");
    EXPECT_EQ(catalogue.match, searchtext::Match::WholeWord);

    const SearchGroup& playlist = results.groups[1];
    EXPECT_EQ(playlist.kind, searchindex::SourceKind::Playlist);
    EXPECT_EQ(playlist.playlistId, playlistId);
    EXPECT_EQ(playlist.title, "My list");
    const ChannelRef& channel = playlist.hits.at(0).channel;
    EXPECT_EQ(channel.source, ChannelSource::Playlist);
    EXPECT_EQ(channel.playlistId, playlistId);
    EXPECT_EQ(playlist.hits[0].group, "Spain");
    EXPECT_EQ(channel.address, "http://127.0.0.1/p/espana");
    EXPECT_EQ(channel.userAgent, "Agent/1.0");
    EXPECT_EQ(channel.referrer, "http://ref.example/");
    ASSERT_TRUE(library.Channel(channel.id).has_value());
    EXPECT_EQ(library.Channel(channel.id)->channel.name, "ESPAÑA HD");

    const SearchResults favorite = Results("eurosport");
    ASSERT_EQ(favorite.groups.size(), 1u);
    EXPECT_EQ(favorite.groups[0].hits.at(0).channel.source, ChannelSource::Favorite);
    EXPECT_EQ(favorite.groups[0].hits[0].channel.id, 1);
    EXPECT_EQ(favorite.groups[0].hits[0].channel.address, "http://127.0.0.1/eurosport");

    EXPECT_TRUE(Results("x").tooShort);
}

TEST_F(SearchFixture, TheLimitKeepsTheBestOfEachSourceAndCountsTheRest)
{
    const SearchResults results = Results("news", 2);
    EXPECT_EQ(librarytest::Flatten(results), (QStringList{"Catalogue/News 24", "Catalogue/Sky News"}));
    EXPECT_EQ(results.groups.at(0).matches, 4);
}

TEST_F(SearchFixture, PlaylistImportReplacesItsIndexRowsInItsTransaction)
{
    ASSERT_TRUE(Import("#EXTM3U\n#EXTINF:-1,Old One\nhttp://127.0.0.1/old1\n"));
    EXPECT_EQ(Find("old one"), QStringList{"My list/Old One"});
    EXPECT_EQ(Find("bbc"), (QStringList{"Favorites/BBC Two", "Catalogue/BBC One HD"}));

    // An import stopped half way leaves the channels and their index rows
    // as they were. The playlist is large enough for its index to be built
    // on a thread beside the import.
    scratch.Write("big.m3u", librarytest::GeneratePlaylist(6000, "Fresh"));
    std::atomic<bool> cancel{false};
    const ImportSummary stopped = playlistimport::Run(library, playlistId, scratch.Path() + "big.m3u",
                                                      scratch.Path() + "big.m3u", {}, cancel,
                                                      [&](qint64 channels) { cancel = channels >= 5000; });
    ASSERT_FALSE(stopped.ok());
    EXPECT_EQ(Find("old one"), QStringList{"My list/Old One"});
    EXPECT_TRUE(Find("fresh").isEmpty());

    cancel = false;
    ASSERT_TRUE(playlistimport::Run(library, playlistId, scratch.Path() + "big.m3u", scratch.Path() + "big.m3u", {},
                                    cancel).ok());
    EXPECT_TRUE(Find("old one").isEmpty());
    EXPECT_EQ(Find("fresh 5999"), QStringList{"My list/Fresh 5999"});
    EXPECT_EQ(Results("fresh").groups.at(0).matches, 6000);

    // Removing the playlist takes its rows along.
    ASSERT_TRUE(library.RemovePlaylist(playlistId));
    EXPECT_TRUE(Find("fresh").isEmpty());
    sqlite::Statement tables = library.Database().Prepare("SELECT count(*) FROM sqlite_master WHERE name LIKE 'search_playlist%';");
    ASSERT_EQ(tables.Step(), SQLITE_ROW);
    EXPECT_EQ(tables.Int(0), 0);
}

TEST_F(SearchFixture, TheCatalogueIsIndexedAgainOnlyWhenItsFileChanged)
{
    const std::atomic<bool> cancel{false};
    auto update = [&] { return searchindex::UpdateCatalogue(library.Database(), cataloguePath, cancel); };
    EXPECT_FALSE(update().rebuilt) << "the fixture indexed this file already";

    // Same size, new modification time.
    QFile file(cataloguePath);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(file.fileTime(QFileDevice::FileModificationTime).addSecs(60),
                                 QFileDevice::FileModificationTime));
    file.close();
    searchindex::CatalogueIndexOutcome outcome = update();
    EXPECT_TRUE(outcome.rebuilt);
    EXPECT_EQ(outcome.entries, 17);
    EXPECT_FALSE(update().rebuilt);

    // New content.
    ChannelEntry added;
    added.name = "Deutsche Welle";
    added.url = "http://127.0.0.1/dw.m3u8";
    added.genre = "News";
    added.country = "Germany";
    librarytest::WriteCatalogue(cataloguePath, {added});
    EXPECT_TRUE(update().rebuilt);
    EXPECT_EQ(Find("welle"), QStringList{"Catalogue/Deutsche Welle"});
    EXPECT_TRUE(Find("france").isEmpty());

    // No catalogue, no catalogue hits; the other sources stay.
    QFile::remove(cataloguePath);
    EXPECT_TRUE(update().rebuilt);
    EXPECT_TRUE(Find("welle").isEmpty());
    EXPECT_EQ(Find("bbc"), (QStringList{"Favorites/BBC Two", "My list/BBC One"}));
}

TEST_F(SearchFixture, AnUnreadableCatalogueKeepsTheIndexAndSaysWhy)
{
    scratch.Write("Main2.db", "not a database, but longer than nothing");
    const std::atomic<bool> cancel{false};
    const searchindex::CatalogueIndexOutcome outcome = searchindex::UpdateCatalogue(library.Database(), cataloguePath, cancel);
    EXPECT_FALSE(outcome.rebuilt);
    EXPECT_TRUE(outcome.error.contains("Main2.db")) << outcome.error.toStdString();
    EXPECT_EQ(Find("france"), QStringList{"Catalogue/France 24"});
}

TEST_F(SearchFixture, TheWorkerIndexesTheCatalogueWithProgress)
{
    ChannelEntry e;
    e.url = "http://127.0.0.1/x.m3u8";
    e.genre = "News";
    e.country = "France";
    std::vector<ChannelEntry> many;
    for (int i = 0; i < 2500; ++i) {
        e.name = QStringLiteral("Worker channel %1").arg(i);
        many.push_back(e);
    }
    librarytest::WriteCatalogue(cataloguePath, many);

    LibraryWorker worker(libraryPath);
    QSignalSpy progress(&worker, &LibraryWorker::catalogueProgress);
    QSignalSpy done(&worker, &LibraryWorker::catalogueIndexed);
    worker.IndexCatalogue(cataloguePath);
    ASSERT_EVENTUALLY(done.count() == 1, 10000);
    EXPECT_TRUE(done[0][0].toBool());
    EXPECT_EQ(done[0][1].toLongLong(), 2500);
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last()[0].toLongLong(), 2500);
    EXPECT_EQ(Find("channel 2499"), QStringList{"Catalogue/Worker channel 2499"});

    worker.IndexCatalogue(cataloguePath);
    ASSERT_EVENTUALLY(done.count() == 2, 10000);
    EXPECT_FALSE(done[1][0].toBool()) << "unchanged file, no rebuild";

    QSignalSpy favorites(&worker, &LibraryWorker::favoritesIndexed);
    worker.IndexFavorites({{"Arte", "http://127.0.0.1/arte"}});
    ASSERT_EVENTUALLY(favorites.count() == 1, 10000);
    EXPECT_EQ(Find("arte"), QStringList{"Favorites/Arte"});
    EXPECT_TRUE(Find("bbc two").isEmpty());
}

TEST_F(SearchFixture, OnlyTheNewestQueryIsAnswered)
{
    SearchRunner runner(libraryPath);
    QSignalSpy found(&runner, &SearchRunner::found);
    runner.Find("bbc");
    runner.Find("news");
    const quint64 newest = runner.Find("espan");
    ASSERT_EVENTUALLY(found.count() >= 1, 10000);
    QTest::qWait(50);
    ASSERT_EQ(found.count(), 1);
    const auto results = found[0][0].value<SearchResults>();
    EXPECT_EQ(results.generation, newest);
    EXPECT_EQ(librarytest::Flatten(results), (QStringList{"Catalogue/España 24", "My list/ESPAÑA HD"}));
}

TEST_F(SearchFixture, ASupersededSearchStopsAtOnce)
{
    ChannelSearch search;
    ASSERT_TRUE(search.Open(libraryPath));
    const SearchResults results = search.Find("news", 50, [] { return true; });
    EXPECT_TRUE(results.superseded);
    EXPECT_TRUE(results.groups.empty());
}

} // namespace

// A playlist indexed by an earlier version has a names table of its own and
// channel rows without folded names: it is still found, until it is read
// again and indexed the new way.
TEST_F(SearchFixture, APlaylistIndexedTheEarlierWayIsStillFound)
{
    const QString table = searchindex::PlaylistTable(playlistId);
    sqlite::Database& db = library.Database();
    ASSERT_TRUE(db.Execute(QStringLiteral(
                               "CREATE TABLE %1_names(id INTEGER PRIMARY KEY, folded TEXT NOT NULL, name TEXT NOT NULL, "
                               "grp TEXT NOT NULL, extra TEXT NOT NULL);"
                               "INSERT INTO %1_names SELECT id, folded, '', '', '' FROM playlist_channels;"
                               "UPDATE playlist_channels SET folded='';")
                               .arg(table)
                               .toUtf8()
                               .constData()));
    EXPECT_EQ(Find("tv5 monde"), QStringList{"My list/TV5 Monde"});

    ASSERT_TRUE(Import("#EXTM3U\n#EXTINF:-1,TV5 Monde\nhttp://127.0.0.1/p/tv5\n"));
    EXPECT_EQ(Find("tv5 monde"), QStringList{"My list/TV5 Monde"});
    sqlite::Statement names = db.Prepare("SELECT count(*) FROM sqlite_master WHERE name=?;");
    names.Bind(1, table + "_names");
    ASSERT_EQ(names.Step(), SQLITE_ROW);
    EXPECT_EQ(names.Int(0), 0) << "read again, the playlist's index has no names table";
}
