#include "browser/PlaylistTree.h"
#include "support/Eventually.h"
#include "support/LocalHttpServer.h"
#include "support/MainWindowFixture.h"

#include <QFile>
#include <QTabBar>
#include <gtest/gtest.h>

namespace {

const QByteArray twoChannels = "#EXTM3U\n"
                               "#EXTINF:-1 group-title=\"News\",First\n"
                               "http://example.test/first.ts\n"
                               "#EXTINF:-1,Second\n"
                               "http://example.test/second.ts\n";

// What the command line names, handed to the window as the program does
// once it is shown.
class StartTarget : public MainWindowFixture {
protected:
    QString Write(const QString& name, const QByteArray& content)
    {
        QFile file(config.path() + "/" + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return file.fileName();
    }
    void Open(const QString& argument) { window->OpenStartTarget(commandline::Parse({argument}, config.path())); }
    PlaylistTree& Tree() { return *window->ChannelBrowser().Playlists(); }
    // The playlist read from `source`, once its reading has ended.
    std::optional<PlaylistRecord> ReadPlaylist(const QString& source)
    {
        std::optional<PlaylistRecord> found;
        testsupport::WaitFor([&] {
            found = Tree().Library().FindBySource(source);
            return found && found->refreshed.isValid() && !Tree().Refresher()->IsRunning(found->id);
        }, 10000);
        return found;
    }
};

} // namespace

TEST_F(StartTarget, APlaylistIsAddedAndShownOrReadAgainNeverPlayed)
{
    Start();
    const QString file = Write("my list.m3u", twoChannels);
    Write("served.m3u", twoChannels);
    LocalHttpServer server(config.path());
    ASSERT_TRUE(server.Start());
    const QString address = server.Url("served.m3u");

    for (const QString& source : {file, address}) {
        SCOPED_TRACE(source.toStdString());
        Open(source);
        EXPECT_EQ(window->ChannelBrowser().Tabs()->currentIndex(), CChannelDlg::TabPlaylists);
        const std::optional<PlaylistRecord> added = ReadPlaylist(source);
        ASSERT_TRUE(added);
        EXPECT_EQ(added->name, source == file ? "my list" : "served");
        EXPECT_EQ(added->channelCount, 2);
        EXPECT_EQ(added->lastError, "");
        ASSERT_EVENTUALLY(Tree().SelectedPlaylist() == added->id, 5000);
    }
    EXPECT_TRUE(window->CurrentChannel().address.isEmpty()) << "a playlist is not played";

    // Named again: the same playlist, read again, not a second one.
    const qint64 before = Tree().Library().Playlists().size();
    Write("my list.m3u", "#EXTM3U\n#EXTINF:-1,Only\nhttp://example.test/only.ts\n");
    Open(file);
    ASSERT_EVENTUALLY(Tree().Library().FindBySource(file)->channelCount == 1, 10000);
    EXPECT_EQ(qint64(Tree().Library().Playlists().size()), before);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(StartTarget, WhatIsNotAPlaylistToAddPlaysOrIsRefused)
{
    Start();
    const qint64 playlists = Tree().Library().Playlists().size();

    // A missing playlist file: a message, nothing added, nothing played.
    Open("missing.m3u");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "The playlist file " + config.path() + "/missing.m3u could not be opened.");

    // A playlist address that cannot be downloaded plays as any address (and
    // the allow-list decides); a media address plays.
    Open("rtsp://127.0.0.1:9/list.m3u");
    EXPECT_EQ(window->CurrentChannel().address, "rtsp://127.0.0.1:9/list.m3u");
    Open("http://127.0.0.1:9/live.ts");
    EXPECT_EQ(window->CurrentChannel().address, "http://127.0.0.1:9/live.ts");
    EXPECT_EQ(qint64(Tree().Library().Playlists().size()), playlists);
    EXPECT_EQ(boxes.size(), 1u);
}

// An .m3u8 address is often a stream's own playlist (HLS): it plays, and
// the library keeps nothing of it.
TEST_F(StartTarget, AStreamsOwnPlaylistPlays)
{
    Start();
    Write("live.m3u8", "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\nsegment0.ts\n");
    LocalHttpServer server(config.path());
    ASSERT_TRUE(server.Start());
    const QString address = server.Url("live.m3u8");
    Open(address);
    ASSERT_EVENTUALLY(window->CurrentChannel().address == address, 10000);
    EXPECT_EQ(window->CurrentChannel().origin, streamaddress::Origin::Outside);
    ASSERT_EVENTUALLY(!Tree().Library().FindBySource(address), 5000);
    EXPECT_TRUE(boxes.empty());
}
