/*
 * Tests the optional second guide column of ChannelGroupModel. ListSource hands out a fixed list
 * of channels a page at a time. The fixture nests an inner group of five such channels under an
 * outer group, in a model that reads two rows per fetch. Installing a lookup with SetGuideLookup
 * adds the column and resets the model, so rows read before must be fetched again. GuideChanged
 * then emits a single dataChanged over only the rows read so far, and a group row's second column
 * stays empty and never fetches.
 */
#include "catalogue/ChannelGroupModel.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// A group's channels from a list, a page at a time.
class ListSource : public ChannelPageSource {
public:
    explicit ListSource(std::vector<std::pair<qint64, QByteArray>> rows) : rows(std::move(rows)) {}
    // Moving the cursor back to zero makes the next ReadNext start the list over from its first
    // row.
    void Rewind() override { next = 0; }
    int ReadNext(int limit, const RowSink& addRow) override
    {
        int read = 0;
        // Each call carries on from where the last one stopped; with five rows and a limit of 2,
        // successive calls return 2, 2, 1 and then 0.
        for (; read < limit && next < rows.size(); ++read, ++next)
            addRow(rows[next].first, QByteArrayView(rows[next].second));
        return read;
    }

private:
    std::vector<std::pair<qint64, QByteArray>> rows;
    size_t next = 0;
};

// Two groups, one inside the other, with channels 1 to 5 read two at a time;
// the lookup knows what runs on the odd ones.
class GuideColumn : public ::testing::Test {
protected:
    void SetUp() override
    {
        outer = model.AddGroup(ChannelGroupModel::kTopLevel, "Outer", 11, nullptr);
        inner = model.AddGroup(outer, "Inner", 12,
                               std::make_unique<ListSource>(std::vector<std::pair<qint64, QByteArray>>{
                                   {1, "One"}, {2, "Two"}, {3, "Three"}, {4, "Four"}, {5, "Five"}}));
    }
    void SetLookup()
    {
        // Even ids get empty texts and odd ids get a now text carrying the round, plus a tooltip,
        // so id 1 gives "One show 1" and id 2 gives nothing.
        model.SetGuideLookup([this](qint64 id, const QString& name) {
            if (id % 2 == 0)
                return ChannelGroupModel::GuideTexts{};
            return ChannelGroupModel::GuideTexts{name + " show " + QString::number(round), "Now: " + name};
        });
    }

    // The second argument 2 caps each fetchMore at two channels, which the page counts below rely
    // on.
    ChannelGroupModel model{nullptr, 2};
    int outer = 0;
    int inner = 0;
    // Folded into the lookup's text, so changing it shows whether a repaint asks the lookup again.
    int round = 1;
};

TEST_F(GuideColumn, ChannelsHaveASecondColumnOnlyWithALookup)
{
    const QModelIndex group = model.GroupIndex(inner);
    model.fetchMore(group);
    // With no lookup the channels have a single column, so an index in column 1 is invalid and
    // column 0 carries no tooltip.
    EXPECT_EQ(model.columnCount(group), 1);
    EXPECT_FALSE(model.index(0, 1, group).isValid());
    EXPECT_FALSE(model.index(0, 0, group).data(Qt::ToolTipRole).isValid());

    SetLookup();
    // The reset forgot the rows read; they come again.
    const QModelIndex again = model.GroupIndex(inner);
    // Five channels read two at a time need three fetches.
    while (model.canFetchMore(again))
        model.fetchMore(again);
    ASSERT_EQ(model.rowCount(again), 5);
    ASSERT_EQ(model.columnCount(again), 2);
    struct Case {
        int row;
        const char* now;
        const char* tip;
    };
    // Row 1 is channel id 2, which the lookup leaves empty, so both its texts come back blank.
    const Case cases[] = {{0, "One show 1", "Now: One"}, {1, "", ""}, {4, "Five show 1", "Now: Five"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const QModelIndex second = model.index(c.row, 1, again);
        EXPECT_EQ(second.data().toString(), c.now);
        EXPECT_EQ(second.data(Qt::ToolTipRole).toString(), c.tip);
        EXPECT_EQ(model.index(c.row, 0, again).data(Qt::ToolTipRole).toString(), c.tip);
        // Both columns of a channel row carry the same channel id.
        EXPECT_EQ(second.data(ChannelGroupModel::ChannelIdRole), model.index(c.row, 0, again).data(ChannelGroupModel::ChannelIdRole));
        EXPECT_FALSE(second.data(ChannelGroupModel::ImageRole).isValid()) << "no picture in the second column";
        EXPECT_EQ(second.parent(), again);
    }
    // Group rows: nothing in the second column, and it neither opens nor reads.
    const QModelIndex groupSecond = model.index(0, 1, model.GroupIndex(outer));
    EXPECT_FALSE(groupSecond.data().isValid());
    EXPECT_TRUE(groupSecond.data(ChannelGroupModel::IsGroupRole).toBool());
    EXPECT_FALSE(model.hasChildren(groupSecond));
    EXPECT_EQ(model.rowCount(groupSecond), 0);
    EXPECT_FALSE(model.canFetchMore(groupSecond));
}

TEST_F(GuideColumn, AGuideChangeRepaintsTheChannelsReadSoFar)
{
    SetLookup();
    const QModelIndex group = model.GroupIndex(inner);
    // One fetch reads ids 1 and 2, and three channels stay unread.
    model.fetchMore(group); // two of five
    // More is read through the group's first column only.
    const QModelIndex groupSecond = model.index(group.row(), 1, group.parent());
    ASSERT_TRUE(groupSecond.isValid());
    EXPECT_TRUE(model.canFetchMore(group));
    EXPECT_FALSE(model.canFetchMore(groupSecond));
    // A fetch through column 1 reads nothing, so the count stays at 2.
    model.fetchMore(groupSecond);
    EXPECT_EQ(model.rowCount(group), 2);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    round = 2;
    model.GuideChanged();
    // A single signal spans (0,0) to (1,1), covering both read rows in both columns; the three
    // unread channels are not included.
    ASSERT_EQ(changed.count(), 1);
    const QModelIndex from = changed[0][0].toModelIndex();
    const QModelIndex to = changed[0][1].toModelIndex();
    EXPECT_EQ(from, model.index(0, 0, group));
    EXPECT_EQ(to, model.index(1, 1, group));
    EXPECT_EQ(model.index(0, 1, group).data().toString(), "One show 2");
}

} // namespace
