#include "LibraryTestSupport.h"

#include "library/ChannelFeed.h"
#include "library/SearchText.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {

// Every channel arrives once, in playlist order, with its folded name, and
// the reader's counts are whole once the feed has stopped.
TEST(ChannelFeed, DeliversEveryChannelInOrder)
{
    const int total = int(ChannelFeed::kBatchSize * 3 + 7);
    QByteArray m3u = librarytest::GeneratePlaylist(total, QStringLiteral("Feed"));
    m3u += "file:///etc/passwd\n";
    QBuffer device(&m3u);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    M3uReader reader(device, QStringLiteral("http://lists.example/feed.m3u"));
    ChannelFeed feed(reader);
    ChannelFeed::Batch batch;
    int seen = 0;
    while (feed.Take(batch)) {
        ASSERT_FALSE(batch.empty());
        for (const ChannelFeed::Item& item : batch) {
            ASSERT_EQ(item.channel.name, QStringLiteral("Feed %1").arg(seen));
            ASSERT_EQ(item.folded, searchtext::FoldName(item.channel.name));
            ++seen;
        }
    }
    EXPECT_EQ(seen, total);
    feed.Stop();
    EXPECT_EQ(reader.Skipped(), 1);
}

// A consumer that gives up (a cancelled or failed import) must not wait for
// the rest of the file: the reader stops while its batches wait unread.
TEST(ChannelFeed, StopsWhileBatchesWaitUnread)
{
    QByteArray m3u = librarytest::GeneratePlaylist(50000, QStringLiteral("Many"));
    QBuffer device(&m3u);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    M3uReader reader(device, QStringLiteral("http://lists.example/many.m3u"));
    {
        ChannelFeed feed(reader);
        ChannelFeed::Batch batch;
        ASSERT_TRUE(feed.Take(batch));
    }
    EXPECT_LT(device.pos(), m3u.size());
}

} // namespace
