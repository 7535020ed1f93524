/*
 * Tests PlaylistGroupSource as the paging source behind ChannelGroupModel groups. Channels are
 * stored through ChannelReplacement, and each group is added to the model with a source bound to
 * the playlist id and group position. Rows are then loaded through fetchMore until canFetchMore is
 * false.
 */
#include "catalogue/ChannelGroupModel.h"
#include "library/PlaylistGroupSource.h"
#include "library/UserLibrary.h"

#include "support/ScratchFolder.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <memory>

namespace {

PlaylistChannel Channel(const QString& name, const QString& group)
{
    PlaylistChannel c;
    c.name = name;
    c.group = group;
    c.address = "http://127.0.0.1/" + QString::number(qHash(name));
    return c;
}

void Replace(UserLibrary& library, qint64 id, const std::vector<PlaylistChannel>& channels)
{
    // The steps are Begin, Add for each channel, then Commit with a refresh record stamped now. An
    // ASSERT inside this void helper only returns from the helper, so the calling test goes on
    // after a failure.
    ChannelReplacement replacement(library, id);
    ASSERT_TRUE(replacement.Begin()) << replacement.ErrorMessage().toStdString();
    for (const PlaylistChannel& c : channels)
        ASSERT_TRUE(replacement.Add(c));
    ASSERT_TRUE(replacement.Commit(RefreshRecord{QDateTime::currentDateTimeUtc(), {}, {}, {}}));
}

QStringList Names(const ChannelGroupModel& model, const QModelIndex& group)
{
    QStringList names;
    for (int r = 0; r < model.rowCount(group); ++r)
        names << model.index(r, 0, group).data().toString();
    return names;
}

void FetchAll(ChannelGroupModel& model, const QModelIndex& group)
{
    while (model.canFetchMore(group))
        model.fetchMore(group);
}

// A playlist's group in the paged model: playlist order (not name order),
// only that group's channels, pages that continue where the last one ended,
// and a refresh after the playlist was imported again.
TEST(PlaylistGroupSource, PagesAGroupInPlaylistOrderAndFollowsAReimport)
{
    ScratchFolder scratch;
    UserLibrary library;
    ASSERT_TRUE(library.Open(scratch.Path() + "Library.db"));
    const qint64 id = library.AddPlaylist("P", "http://127.0.0.1/p.m3u");
    ASSERT_GT(id, 0);

    // Two groups interleaved; names run backwards so name order differs.
    std::vector<PlaylistChannel> channels;
    QStringList expectedNews, expectedMusic;
    // Music takes each i with i % 3 == 0, so the 605 channels split into 202 Music and 403 News.
    // Names count down from 1000, so "News 999" precedes "News 998" in playlist order while name
    // order would reverse them.
    for (int i = 0; i < 605; ++i) {
        const bool news = i % 3 != 0;
        const QString name = QStringLiteral("%1 %2").arg(news ? "News" : "Music").arg(1000 - i);
        channels.push_back(Channel(name, news ? "News" : "Music"));
        (news ? expectedNews : expectedMusic) << name;
    }
    Replace(library, id, channels);
    const std::vector<PlaylistGroup> groups = library.Groups(id);
    ASSERT_EQ(groups.size(), 2u);
    ASSERT_EQ(groups[0].name, "Music"); // the first channel's group comes first

    // With 100 passed here, a single fetchMore is expected to load exactly 100 rows, as checked
    // below for News.
    ChannelGroupModel model(nullptr, 100);
    const int music = model.AddGroup(ChannelGroupModel::kTopLevel, groups[0].name, 0,
                                     std::make_unique<PlaylistGroupSource>(library, id, groups[0].position));
    const int news = model.AddGroup(ChannelGroupModel::kTopLevel, groups[1].name, 0,
                                    std::make_unique<PlaylistGroupSource>(library, id, groups[1].position));
    model.fetchMore(model.GroupIndex(news));
    EXPECT_EQ(model.rowCount(model.GroupIndex(news)), 100);
    FetchAll(model, model.GroupIndex(news));
    FetchAll(model, model.GroupIndex(music));
    EXPECT_EQ(Names(model, model.GroupIndex(news)), expectedNews);
    EXPECT_EQ(Names(model, model.GroupIndex(music)), expectedMusic);
    const QModelIndex first = model.index(0, 0, model.GroupIndex(music));
    EXPECT_EQ(library.Channel(first.data(ChannelGroupModel::ChannelIdRole).toLongLong())->channel.name,
              expectedMusic.first());

    // The reimport drops every News channel and adds two Music channels in reverse name order.
    // After Refresh, Music must list them in playlist order and News must have no rows.
    Replace(library, id, {Channel("Fresh 2", "Music"), Channel("Fresh 1", "Music")});
    model.Refresh();
    FetchAll(model, model.GroupIndex(music));
    FetchAll(model, model.GroupIndex(news));
    EXPECT_EQ(Names(model, model.GroupIndex(music)), QStringList({"Fresh 2", "Fresh 1"}));
    EXPECT_EQ(model.rowCount(model.GroupIndex(news)), 0);
}

} // namespace
