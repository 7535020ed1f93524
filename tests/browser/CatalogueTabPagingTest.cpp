/*
 * Checks that a genre in the catalogue tab reads its channels a page at a time as the user
 * scrolls, for every group size in `kSizes`. A generated catalogue replaces the fixture's small
 * one before the browser opens. The test opens the group, waits, then drags the scroll bar until
 * nothing more is read, and compares every row with the generated listing. It then runs again
 * after a language change, which must leave the group collapsed and unread.
 */
#include "BrowserFixture.h"
#include "GeneratedCatalogue.h"

#include "browser/ChannelGroups.h"

#include <QCoreApplication>
#include <QFile>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>

namespace {

// Finds a genre's group code in the shared group table by its catalogue key. An unknown key gives
// 0.
int GenreCode(const char* genre)
{
    for (const ChannelGroup& group : ChannelGroups::Table()) {
        if (group.query == ChannelGroup::Genre && QLatin1String(group.key) == QLatin1String(genre))
            return group.code;
    }
    return 0;
}

// The catalogue tab over groups of every size that matters to paging. The
// genres of one page and one past it sit above other groups of the tree, so
// their next pages are read only when the user scrolls to their last rows.
class CatalogueTabPaging : public BrowserFixture, public ::testing::WithParamInterface<GroupSize> {
protected:
    void OpenGenerated()
    {
        const QString catalogue = scratch.Path() + "Main2.db";
        // The fixture's SetUp has already written a catalogue here. QFile::copy does not overwrite
        // an existing file, so the old one must be removed first.
        ASSERT_TRUE(QFile::remove(catalogue));
        ASSERT_TRUE(QFile::copy(GeneratedCatalogue::Path(), catalogue));
        Open();
    }

    // Drags the scroll bar to its end until the group has nothing more to read.
    void ScrollToTheEnd(const QModelIndex& group)
    {
        QTreeView* tree = browser->Tree();
        QScrollBar* bar = tree->verticalScrollBar();
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
        // Each drag may add one page. The loop stops once the tree has nothing more to read, or
        // after three drags in a row add no rows, so a read that stalls cannot hang the test.
        for (int stalled = 0; browser->Tree()->HasMoreToRead(group) && stalled < 3;) {
            const int before = ChildCount(group);
            bar->setValue(bar->maximum());
            QCoreApplication::processEvents();
            stalled = ChildCount(group) == before ? stalled + 1 : 0;
        }
        // A final drag after the last page arrives brings the true last row into view, which the
        // test checks.
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
    }

    // Pairs the id and label of each row read so far, in view order, for comparison with the
    // generated listing.
    std::vector<Row> Channels(const QModelIndex& group) const
    {
        std::vector<Row> rows;
        for (int r = 0; r < ChildCount(group); ++r) {
            const QModelIndex row = browser->Tree()->model()->index(r, 0, group);
            rows.push_back({Data(row), row.data().toString()});
        }
        return rows;
    }
};

TEST_P(CatalogueTabPaging, ScrollsToTheLastChannelInOrderBeforeAndAfterALanguageChange)
{
    const GroupSize size = GetParam();
    const std::vector<Row> expected = GeneratedCatalogue::Expected(size.genre);
    // Guards the generated data itself: the listing must hold as many channels as this size case
    // expects.
    ASSERT_EQ(int(expected.size()), size.channels);
    OpenGenerated();
    const int code = GenreCode(size.genre);
    QTreeView* tree = browser->Tree();

    // The second pass proves that a language refresh resets the group to the same unread state as
    // the first build.
    for (const char* build : {"first build", "after a language change"}) {
        SCOPED_TRACE(build);
        const QModelIndex group = Group(code);
        ASSERT_TRUE(group.isValid());
        EXPECT_EQ(ChildCount(group), 0) << "nothing is read before the group is opened";
        DoubleClick(group);
        ASSERT_TRUE(IsExpanded(group));
        // Once loaded, the group's data is its code plus `GROUP_LOADED`. Unread, it is the bare
        // code, as checked at the end of the pass.
        EXPECT_EQ(Data(group), code + CChannelDlg::GROUP_LOADED);
        // Open and left alone, the group holds what is in view: one page.
        QTest::qWait(100);
        // `std::min` covers groups smaller than one page; an empty genre reads zero rows.
        EXPECT_EQ(ChildCount(group), std::min(size.channels, kPage)) << "one page when opened";

        ScrollToTheEnd(group);
        EXPECT_FALSE(browser->Tree()->HasMoreToRead(group)) << "stopped reading at row " << ChildCount(group);
        ASSERT_EQ(ChildCount(group), size.channels);
        EXPECT_TRUE(Channels(group) == expected) << "the rows differ from the catalogue's listing";
        if (!expected.empty()) {
            const QModelIndex first = tree->model()->index(0, 0, group);
            const QModelIndex last = tree->model()->index(size.channels - 1, 0, group);
            EXPECT_EQ((Row{Data(first), first.data().toString()}), expected.front());
            EXPECT_EQ((Row{Data(last), last.data().toString()}), expected.back());
            EXPECT_TRUE(tree->viewport()->rect().intersects(tree->visualRect(last))) << "the last row is in view";

            // The last channel plays like any other.
            Select(last);
            browser->OnCommand(CChannelDlg::ID_PLAY_SELECTED);
            ASSERT_FALSE(owner.plays.empty());
            EXPECT_EQ(owner.plays.back().name, expected.back().name);
        }

        // The pack is cleared before loading German, so no English line survives into the refresh.
        pack.Clear();
        ASSERT_TRUE(pack.Load("Deutsch"));
        browser->RefreshTexts();
        EXPECT_FALSE(IsExpanded(Group(code)));
        EXPECT_EQ(Data(Group(code)), code) << "unread again";
    }
    EXPECT_TRUE(boxes.empty());
}

// The empty prefix leaves instance names as the genre and the channel count, such as "News_250"
// for a 250-channel News case.
INSTANTIATE_TEST_SUITE_P(, CatalogueTabPaging, ::testing::ValuesIn(kSizes), [](const auto& info) {
    return std::string(info.param.genre) + "_" + std::to_string(info.param.channels);
});

} // namespace
