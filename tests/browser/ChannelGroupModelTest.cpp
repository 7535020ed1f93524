/*
 * Checks ChannelGroupModel fed by CatalogueGroupSource against the generated catalogue. Paging a
 * genre group must give the same rows, in the same order, as CDBase::FillByGenre, within a heap
 * bound, and Refresh must read again from the start. Further tests build the country tree with
 * AddCatalogueGroups, follow a catalogue opened again on another file or closed, and call
 * CDBase::ReadPage directly with every page size over unusual stored values, with and without the
 * catalogue's index. Channels and FetchAll read the channel rows out of a group and fetch until
 * nothing is left.
 */
#include "GeneratedCatalogue.h"

#include "catalogue/CDBase.h"
#include "browser/CatalogueGroupSource.h"
#include "catalogue/CatalogueWriter.h"
#include "catalogue/ChannelGroupModel.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <algorithm>
#include <malloc.h>
#include <memory>
#include <sqlite3.h>
#include <vector>

namespace {

// Heap bytes in use, from the allocator itself: what the rows cost, not what
// the process happens to keep mapped.
size_t HeapInUse()
{
    // In glibc's mallinfo2, uordblks counts bytes in allocated chunks and hblkhd counts bytes in
    // mmapped blocks, so large allocations served by mmap are counted as well.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

std::vector<Row> Channels(const ChannelGroupModel& model, const QModelIndex& group)
{
    std::vector<Row> rows;
    for (int r = 0; r < model.rowCount(group); ++r) {
        const QModelIndex at = model.index(r, 0, group);
        // Sub-group rows are skipped, so the result holds only channels as id and name.
        if (!at.data(ChannelGroupModel::IsGroupRole).toBool())
            rows.push_back({at.data(ChannelGroupModel::ChannelIdRole).toLongLong(), at.data().toString()});
    }
    return rows;
}

void FetchAll(ChannelGroupModel& model, const QModelIndex& group)
{
    // Each fetchMore reads one page, and the loop stops once the model reports nothing more to
    // read.
    while (model.canFetchMore(group))
        model.fetchMore(group);
}

class ChannelGroupModelSizes : public ::testing::TestWithParam<GroupSize> {};

TEST_P(ChannelGroupModelSizes, PagesThroughTheGroupInTheCatalogueOrder)
{
    const GroupSize size = GetParam();
    CDBase base;
    ASSERT_TRUE(base.Open(GeneratedCatalogue::Path()));
    const std::vector<Row> expected = GeneratedCatalogue::Expected(size.genre);
    ASSERT_EQ(int(expected.size()), size.channels);

    // The listing the browser fills today gives the same order.
    std::vector<Row> listed;
    // FillByGenre returns the whole genre in one call, which makes it the reference order that the
    // paged model must match.
    base.FillByGenre(QString::fromLatin1(size.genre), [&](int id, const QString& name) { listed.push_back({id, name}); });
    ASSERT_EQ(listed, expected);

    const size_t heapBefore = HeapInUse();
    ChannelGroupModel model;
    // The image 7 and the tag 42 come back through ImageRole and GroupTagRole further down.
    const int group = model.AddGroup(ChannelGroupModel::kTopLevel, QStringLiteral("Group"), 7,
                                     std::make_unique<CatalogueGroupSource>(base, CDBase::GroupColumn::Genre,
                                                                            QString::fromLatin1(size.genre)),
                                     42);
    const QModelIndex index = model.GroupIndex(group);
    EXPECT_TRUE(model.hasChildren(index));
    // A group with nothing read yet still reports children, so a view can offer to open it before
    // any row exists.
    EXPECT_EQ(model.rowCount(index), 0);
    ASSERT_TRUE(model.canFetchMore(index));

    // The first page: at most one page of rows, the first rows of the listing.
    model.fetchMore(index);
    // A genre smaller than kPage arrives whole on the first fetch, and a larger one gives exactly
    // kPage rows.
    const int firstPage = std::min(size.channels, kPage);
    ASSERT_EQ(model.rowCount(index), firstPage);
    if (firstPage > 0) {
        EXPECT_EQ(Channels(model, index).front(), expected.front());
    }

    FetchAll(model, index);
    // Taking the minimum keeps the growth at zero if the heap shrank, instead of letting the
    // unsigned subtraction wrap around.
    const size_t heapGrowth = HeapInUse() - std::min(HeapInUse(), heapBefore);
    EXPECT_EQ(model.rowCount(index), size.channels);
    EXPECT_FALSE(model.canFetchMore(index));
    const std::vector<Row> rows = Channels(model, index);
    ASSERT_EQ(rows.size(), expected.size());
    if (!rows.empty()) {
        EXPECT_EQ(rows.front(), expected.front());
        EXPECT_EQ(rows.back(), expected.back());
    }
    EXPECT_TRUE(rows == expected) << "the rows differ from the catalogue's listing";
    // size_t(8) << 20 is 8 MiB, an upper bound on what all rows of any case may add to the heap.
    EXPECT_LT(heapGrowth, size_t(8) << 20) << "heap growth for " << size.channels << " channels";

    // A channel row: its id, the channel picture, no children, not a group.
    if (!rows.empty()) {
        const QModelIndex channel = model.index(0, 0, index);
        EXPECT_EQ(channel.parent(), index);
        EXPECT_EQ(channel.data(ChannelGroupModel::ImageRole).toInt(), ChannelGroupModel::kChannelImage);
        EXPECT_FALSE(channel.data(ChannelGroupModel::GroupTagRole).isValid());
        // Channel rows are flagged as never having children, so a view draws no expander for them.
        EXPECT_TRUE(model.flags(channel) & Qt::ItemNeverHasChildren);
        EXPECT_FALSE(model.hasChildren(channel));
    }
    EXPECT_EQ(index.data(ChannelGroupModel::GroupTagRole).toInt(), 42);
    EXPECT_EQ(index.data(ChannelGroupModel::ImageRole).toInt(), 7);

    // A refresh forgets the rows and reads the group again from the start.
    model.Refresh();
    const QModelIndex again = model.GroupIndex(group);
    EXPECT_EQ(model.rowCount(again), 0);
    ASSERT_TRUE(model.canFetchMore(again));
    FetchAll(model, again);
    EXPECT_TRUE(Channels(model, again) == expected) << "the rows after a refresh differ";
}

// The empty first argument leaves the instantiation without a prefix, and each case is named from
// its genre and channel count joined by an underscore.
INSTANTIATE_TEST_SUITE_P(, ChannelGroupModelSizes, ::testing::ValuesIn(kSizes),
                         [](const auto& info) { return std::string(info.param.genre) + "_" + std::to_string(info.param.channels); });

QString Label(const ChannelGroup& group)
{
    // A group whose key is null is labelled "Countries", and every other group takes its key as
    // its label.
    return QString::fromLatin1(group.key ? group.key : "Countries");
}

TEST(ChannelGroupModel, CatalogueTreeKeepsLocalSubGroupsBeforeTheCountrysChannels)
{
    CDBase base;
    ASSERT_TRUE(base.Open(GeneratedCatalogue::Path()));
    ChannelGroupModel model;
    AddCatalogueGroups(model, base, Label);
    ASSERT_EQ(model.rowCount(), 11); // ten genres after the countries group

    const QModelIndex countries = model.index(0, 0);
    EXPECT_EQ(countries.data().toString(), "Countries");
    EXPECT_FALSE(model.canFetchMore(countries)); // no listing of its own
    ASSERT_EQ(model.rowCount(countries), 12);
    const QModelIndex canada = model.index(1, 0, countries);
    ASSERT_EQ(canada.data().toString(), "Canada");
    // Before any fetch, Canada already holds one row, its Local sub-group. Fetching then adds its
    // three channels after that row, for 4 in all.
    ASSERT_EQ(model.rowCount(canada), 1);
    FetchAll(model, canada);
    ASSERT_EQ(model.rowCount(canada), 4);
    EXPECT_EQ(model.index(0, 0, canada).data().toString(), "Canada Local");
    EXPECT_TRUE(model.index(0, 0, canada).data(ChannelGroupModel::IsGroupRole).toBool());
    EXPECT_EQ(model.index(0, 0, canada).data(ChannelGroupModel::GroupTagRole).toInt(), 201);
    EXPECT_EQ(model.index(1, 0, canada).data().toString(), "Canada 0");
    EXPECT_EQ(model.index(3, 0, canada).data().toString(), "Canada 2");

    const QModelIndex local = model.index(0, 0, canada);
    EXPECT_EQ(local.parent(), canada);
    FetchAll(model, local);
    ASSERT_EQ(model.rowCount(local), 3);
    EXPECT_EQ(model.index(0, 0, local).data().toString(), "Local 0");
    // Two parent steps from a Local channel lead back to Canada, which shows the nesting
    // Countries, Canada, Local, channel.
    EXPECT_EQ(model.index(0, 0, local).parent().parent(), canada);
}

TEST(ChannelGroupModel, RefreshFollowsTheCatalogueOpenedAgainAndNewLabels)
{
    QDir().mkpath(WorkDir());
    const QString other = WorkDir() + QStringLiteral("/Other.db");
    QString error;
    // Writes a catalogue holding a single Music channel, which is read later as id 1 named "Only
    // one".
    ASSERT_TRUE(CatalogueWriter::Write(other, {{"Only one", "http://127.0.0.1/1", "Music", "USA", 1}}, &error))
        << error.toStdString();

    CDBase base;
    ASSERT_TRUE(base.Open(GeneratedCatalogue::Path()));
    // With a page size of 100, the first fetch stops after 100 Games channels, partway through the
    // group.
    ChannelGroupModel model(nullptr, 100);
    const int group = model.AddGroup(ChannelGroupModel::kTopLevel, QStringLiteral("Games"), 3,
                                     std::make_unique<CatalogueGroupSource>(base, CDBase::GroupColumn::Genre,
                                                                            QStringLiteral("Games")));
    model.fetchMore(model.GroupIndex(group));
    ASSERT_EQ(model.rowCount(model.GroupIndex(group)), 100);

    // Half way through the group, the catalogue is opened again on another file.
    ASSERT_TRUE(base.Open(other));
    // After the reopen, Refresh makes the group read from the new file, which has no Games
    // channel, so the group ends up empty.
    model.Refresh();
    model.SetLabel(group, QStringLiteral("Spiele"));
    const QModelIndex index = model.GroupIndex(group);
    EXPECT_EQ(index.data().toString(), "Spiele");
    FetchAll(model, index);
    EXPECT_EQ(model.rowCount(index), 0);

    const int music = model.AddGroup(ChannelGroupModel::kTopLevel, QStringLiteral("Music"), 1,
                                     std::make_unique<CatalogueGroupSource>(base, CDBase::GroupColumn::Genre,
                                                                            QStringLiteral("Music")));
    FetchAll(model, model.GroupIndex(music));
    EXPECT_TRUE((Channels(model, model.GroupIndex(music)) == std::vector<Row>{{1, "Only one"}}));

    // A closed catalogue reads as empty, never as an error.
    base.Close();
    model.Refresh();
    // After Close and Refresh the group still offers a fetch, and that fetch yields no rows.
    EXPECT_TRUE(model.canFetchMore(model.GroupIndex(music)));
    FetchAll(model, model.GroupIndex(music));
    EXPECT_EQ(model.rowCount(model.GroupIndex(music)), 0);
}

// Pages of every size over stored values the catalogue tool never writes:
// null names, equal names, a number and a blob for a name. Paging must give
// the same rows, in the same order, as the one-query listing, with the
// catalogue's index and without it (an older catalogue).
TEST(CDBasePages, PagesOfAnySizeMatchTheListing)
{
    for (const bool indexed : {true, false}) {
        const QString path = WorkDir() + (indexed ? QStringLiteral("/odd-indexed.db") : QStringLiteral("/odd.db"));
        QDir().mkpath(WorkDir());
        QFile::remove(path);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        // Genre G holds null names, names that differ only in case, the name 'b' twice, an empty
        // name, a name stored as an integer and one stored as a blob. Row 10's genre ' G' starts
        // with a space and row 7 is in genre H, so neither may appear in G.
        std::string sql = "CREATE TABLE main (id INTEGER PRIMARY KEY, name TEXT, url BLOB, genre TEXT, country TEXT);"
                          "INSERT INTO main (id, name, genre) VALUES "
                          "(9,'b','G'),(2,NULL,'G'),(3,'B','G'),(4,'a','G'),(5,NULL,'G'),(6,'A','G'),(7,'x','H'),"
                          "(8,'b','G'),(1,NULL,'G'),(10,'',' G'),(11,'','G');"
                          "INSERT INTO main (id, name, genre) VALUES (12, 12, 'G'), (13, x'41', 'G');";
        if (indexed)
            sql += "CREATE INDEX main_genre ON main (genre, name COLLATE NOCASE);";
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);

        CDBase base;
        ASSERT_TRUE(base.Open(path));
        std::vector<Row> listed;
        base.FillByGenre("G", [&](int id, const QString& name) { listed.push_back({id, name}); });
        // Eleven rows are in genre G: all thirteen rows except id 7 in H and id 10 in ' G'.
        ASSERT_EQ(listed.size(), 11u);
        // Limits from 1 to 12 cover pages smaller than the 11 rows, exactly equal to them, and one
        // row larger.
        for (int limit = 1; limit <= 12; ++limit) {
            CDBase::PageCursor cursor;
            std::vector<Row> paged;
            int read = 0;
            do {
                read = base.ReadPage(CDBase::GroupColumn::Genre, "G", cursor, limit, [&](qint64 id, QByteArrayView name) {
                    paged.push_back({id, QString::fromUtf8(name)});
                });
            } while (read == limit && paged.size() < 100);
            EXPECT_EQ(paged, listed) << "page size " << limit << (indexed ? " with" : " without") << " index";
        }
    }
}

} // namespace
