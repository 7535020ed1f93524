/*
 * Drives the Playlists tab, the PlaylistTree in the browser that BrowserFixture builds over a
 * scratch library. Playlists are added through the add-playlist dialog, by drop and by the
 * start-up refresh, from local files and from a LocalHttpServer. The tests then cover opening
 * groups, playing, adding favourites, renaming and removing through the context menu, reading big
 * groups a page at a time, progress and failure texts, and language packs. Hooks from modal stand
 * in for the user at dialogs and popup menus; each must be set before the call that opens them.
 * Reads run in the background, so tests poll the tree's Refresher and the playlist status until
 * the read is over.
 */
#include "BrowserFixture.h"

#include "browser/CDlgAddPlaylist.h"
#include "browser/PlaylistTree.h"
#include "catalogue/ChannelGroupModel.h"
#include "gui/Modal.h"
#include "support/Eventually.h"
#include "library/UserLibrary.h"
#include "support/LocalHttpServer.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QContextMenuEvent>
#include <QInputDialog>
#include <QListWidget>
#include <QTreeView>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QRegularExpression>
#include <QUrl>

namespace {

// Four channels in three groups: two News and one Music, plus "Loose" with no group-title, which
// lands under "Other". Groups follow the order their first channel appears. "Loose" also carries a
// user agent option, which the add-and-play test checks.
const QByteArray playlist = "#EXTM3U\n"
                            "#EXTINF:-1 group-title=\"News\",First News\n"
                            "http://example.test/news1.ts\n"
                            "#EXTINF:-1 group-title=\"Music\",Tune\n"
                            "http://example.test/tune.ts\n"
                            "#EXTINF:-1,Loose\n"
                            "#EXTVLCOPT:http-user-agent=Box/2\n"
                            "http://example.test/loose.ts\n"
                            "#EXTINF:-1 group-title=\"News\",Second News\n"
                            "http://example.test/news2.ts\n";

// The browser with its Playlists tab over a library in the scratch folder.
class PlaylistsTab : public BrowserFixture {
protected:
    void OpenWithLibrary()
    {
        // The tree is only usable if its library opened; otherwise the error message is printed.
        BrowserFixture::OpenWithLibrary(scratch.Path() + "Library.db");
        tree = browser->Playlists();
        ASSERT_TRUE(tree->IsOpen()) << tree->ErrorMessage().toStdString();
    }

    QString WriteFile(const QString& name, const QByteArray& content)
    {
        // Opening WriteOnly empties an existing file, so a second call replaces the playlist. The
        // QFile closes when the function returns, after the path is taken but before the caller
        // uses it.
        QFile file(scratch.Path() + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return file.fileName();
    }

    // Stands in for the user at the add-playlist dialog.
    void AnswerDialog(const QString& name, const QString& source)
    {
        // Fills the add-playlist dialog and accepts it; any other dialog is rejected. The dialog's
        // own result is returned, so a refused input reaches the caller as the dialog set it.
        modal::SetDialogHook([name, source](QDialog& dialog) {
            auto* add = dynamic_cast<CDlgAddPlaylist*>(&dialog);
            if (!add)
                return int(QDialog::Rejected);
            add->NameEdit()->setText(name);
            add->SourceEdit()->setText(source);
            add->accept();
            return add->result();
        });
    }

    QStringList Rows(const QModelIndex& parent = QModelIndex()) const
    {
        // Lists only the rows the model holds now; a group not yet read lists fewer rows.
        QStringList rows;
        for (int row = 0; row < tree->model()->rowCount(parent); ++row)
            rows.append(tree->model()->index(row, 0, parent).data().toString());
        return rows;
    }

    QModelIndex Row(const QModelIndex& parent, const QString& text) const
    {
        for (int row = 0; row < tree->model()->rowCount(parent); ++row) {
            const QModelIndex index = tree->model()->index(row, 0, parent);
            if (index.data().toString() == text)
                return index;
        }
        // No match gives an invalid index.
        return QModelIndex();
    }

    // Adds through the dialog and waits until the playlist is read.
    void AddAndWait(const QString& name, const QString& source)
    {
        AnswerDialog(name, source);
        // AddPlaylist opens the dialog that the hook has just been set to answer.
        browser->AddPlaylist();
        ASSERT_EVENTUALLY(Row(QModelIndex(), name).isValid(), 10000);
        // The playlist just added is taken to be the selected one. An empty status with the
        // refresher stopped marks the end of its read.
        const qint64 id = tree->SelectedPlaylist();
        ASSERT_NE(id, 0);
        ASSERT_EVENTUALLY(tree->Status(id).isEmpty() && !tree->Refresher()->IsRunning(id), 10000);
    }

    QModelIndex Expand(const QModelIndex& index)
    {
        tree->expand(index);
        // Events are processed so the children that expanding requests get listed before the index
        // is used.
        QCoreApplication::processEvents();
        return index;
    }

    void OpenMenuOn(const QModelIndex& index)
    {
        // Sends a mouse context menu event at the centre of the item. The popup hook set
        // beforehand picks the menu entry.
        const QPoint at = tree->visualRect(index).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(tree->viewport(), &event);
    }

    PlaylistTree* tree = nullptr;
};

TEST_F(PlaylistsTab, ThirdTabAfterCatalogueAndFavorites)
{
    OpenWithLibrary();
    // The Playlists tab is the third one. Showing it hides the catalogue tree and the favourites
    // list.
    ASSERT_EQ(browser->Tabs()->count(), 3);
    EXPECT_EQ(browser->Tabs()->tabText(CChannelDlg::TabPlaylists), "Playlists");
    browser->Tabs()->setCurrentIndex(CChannelDlg::TabPlaylists);
    EXPECT_TRUE(tree->isVisible());
    EXPECT_FALSE(browser->Tree()->isVisible());
    EXPECT_FALSE(browser->List()->isVisible());
    EXPECT_TRUE(tree->uniformRowHeights());
}

TEST_F(PlaylistsTab, AddFromFileExpandPlayFavouriteRenameRemove)
{
    OpenWithLibrary();
    const QString file = WriteFile("mine.m3u", playlist);
    AddAndWait("Mine", file);
    // Adding a playlist switches to the Playlists tab.
    EXPECT_EQ(browser->Tabs()->currentIndex(), CChannelDlg::TabPlaylists);
    EXPECT_EQ(Rows(), QStringList{"Mine"});

    // Groups in playlist order, channels without one under "Other".
    const QModelIndex mine = Expand(Row(QModelIndex(), "Mine"));
    // "Loose" has no group, so it forms "Other", listed in the order the playlist first reached
    // it.
    EXPECT_EQ(Rows(mine), (QStringList{"News", "Music", "Other"}));
    const QModelIndex news = Expand(Row(mine, "News"));
    ASSERT_EVENTUALLY_EQ(Rows(news), (QStringList{"First News", "Second News"}), 5000);

    // A double click plays the channel, from outside.
    const QModelIndex second = Row(news, "Second News");
    tree->setCurrentIndex(second);
    EXPECT_TRUE(Enabled(CChannelDlg::ID_PLAY_SELECTED));
    const QRect rect = tree->visualRect(second);
    // A single click comes before the double click on the same point, as a user's would.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
    ASSERT_EQ(owner.plays.size(), 1u);
    EXPECT_EQ(owner.plays[0].url, "http://example.test/news2.ts");
    EXPECT_EQ(owner.plays[0].name, "Second News");
    // A playlist channel is handed over with the Outside origin.
    EXPECT_EQ(owner.plays[0].origin, streamaddress::Origin::Outside);
    // Zapping goes on in the channel's group, in playlist order.
    ASSERT_EQ(owner.lists.size(), 1u);
    // The owner also gets the channel's group for zapping: 2 channels, with "Second News" at index
    // 1.
    const auto& [group, index] = owner.lists[0];
    ASSERT_EQ(group.Size(), 2u);
    EXPECT_EQ(index, 1u);
    const Channel first = browser->Resolve(group.At(0));
    EXPECT_EQ(first.name, "First News");
    EXPECT_EQ(first.address, "http://example.test/news1.ts");

    // The channel's header fields travel with it.
    const QModelIndex loose = Expand(Row(mine, "Other"));
    ASSERT_EVENTUALLY(Row(loose, "Loose").isValid(), 5000);
    tree->setCurrentIndex(Row(loose, "Loose"));
    // The EXTVLCOPT user agent line is kept as a header field on the channel.
    const std::optional<Channel> chosen = tree->SelectedChannel();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->headers.userAgent, "Box/2");
    browser->OnCommand(CChannelDlg::ID_PLAY_SELECTED);
    ASSERT_EQ(owner.plays.size(), 2u);
    EXPECT_EQ(owner.plays[1].url, "http://example.test/loose.ts");

    // The favourites file must not exist yet, so nothing above wrote it.
    EXPECT_FALSE(QFile::exists(CFavorites::FilePath(scratch.Path()))) << "adding and playing leave the favourites alone";
    // Add to favourites: the name and the address, as typed into the add-channel dialog.
    ASSERT_TRUE(Enabled(CChannelDlg::ID_ADD_TO_FAVORITES));
    browser->OnCommand(CChannelDlg::ID_ADD_TO_FAVORITES);
    ASSERT_EQ(favorites.Size(), 1);
    EXPECT_EQ(favorites.favoriteNames[0], "Loose");
    EXPECT_EQ(favorites.favoriteUrls[0], "http://example.test/loose.ts");
    EXPECT_EQ(browser->List()->count(), 1);

    // Rename through the playlist's context menu.
    const qint64 id = tree->SelectedPlaylist();
    tree->setCurrentIndex(Row(QModelIndex(), "Mine"));
    QStringList offered;
    // The popup hook records the texts of all non-separator entries and returns the entry named
    // `wanted`. If no entry has that name it returns null.
    const auto choose = [&offered](const QString& wanted) {
        modal::SetPopupHook([&offered, wanted](QMenu& menu, const QPoint&) -> QAction* {
            offered.clear();
            QAction* found = nullptr;
            for (QAction* action : menu.actions()) {
                if (!action->isSeparator())
                    offered.append(action->text());
                if (action->text() == wanted)
                    found = action;
            }
            return found;
        });
    };
    // The rename box is filled with the current name. The padded answer comes back as "Ours", so
    // the name is trimmed.
    modal::SetDialogHook([](QDialog& dialog) {
        auto* input = dynamic_cast<QInputDialog*>(&dialog);
        if (!input)
            return int(QDialog::Rejected);
        EXPECT_EQ(input->textValue(), "Mine");
        input->setTextValue("  Ours ");
        return int(QDialog::Accepted);
    });
    choose("Rename...");
    OpenMenuOn(Row(QModelIndex(), "Mine"));
    // The entries offered on a playlist row, in menu order.
    EXPECT_EQ(offered, (QStringList{"Refresh", "Rename...", "Remove", "Add playlist..."}));
    ASSERT_EVENTUALLY_EQ(Rows(), QStringList{"Ours"}, 5000);
    EXPECT_TRUE(tree->isExpanded(Row(QModelIndex(), "Ours"))) << "a rename keeps the playlist open";
    EXPECT_EQ(tree->Library().Playlist(id)->name, "Ours");

    choose("Remove");
    OpenMenuOn(Row(QModelIndex(), "Ours"));
    ASSERT_EVENTUALLY(Rows().isEmpty(), 5000);
    EXPECT_TRUE(tree->Library().Playlists().empty());
    // Removing a playlist keeps any favourite added from it.
    EXPECT_EQ(favorites.Size(), 1) << "the favourite added from it stays";
}

// A group read a page at a time sits above another group: its next pages
// come as its last read rows scroll into view, up to its last channel.
TEST_F(PlaylistsTab, ABigGroupAboveAnotherReadsOnToItsEnd)
{
    OpenWithLibrary();
    // Names are zero-padded to four digits so they stay in file order, with "Channel 0599" last.
    // The "Tail" group after "Big" keeps the big group from being the tree's last row.
    constexpr int channels = 600;
    QByteArray text = "#EXTM3U\n";
    for (int i = 0; i < channels; ++i)
        text += QStringLiteral("#EXTINF:-1 group-title=\"Big\",Channel %1\nhttp://example.test/%1.ts\n")
                    .arg(i, 4, 10, QChar('0'))
                    .toUtf8();
    text += "#EXTINF:-1 group-title=\"Tail\",Last\nhttp://example.test/last.ts\n";
    AddAndWait("Long", WriteFile("long.m3u", text));
    const QModelIndex playlist = Expand(Row(QModelIndex(), "Long"));
    ASSERT_EQ(Rows(playlist), (QStringList{"Big", "Tail"}));
    const QModelIndex big = Expand(Row(playlist, "Big"));
    // After expanding, only part of the group is read.
    ASSERT_LT(tree->model()->rowCount(big), channels) << "read a page at a time";

    QScrollBar* bar = tree->verticalScrollBar();
    // Each pass scrolls to the bottom so the last read rows come into view. `stalled` counts
    // passes with no new rows, and three in a row end the loop even if reading stops early.
    for (int stalled = 0; tree->HasMoreToRead(big) && stalled < 3;) {
        const int before = tree->model()->rowCount(big);
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
        stalled = tree->model()->rowCount(big) == before ? stalled + 1 : 0;
    }
    // One more scroll brings the rows read in the last pass, including the last channel, into
    // view.
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
    ASSERT_EQ(tree->model()->rowCount(big), channels);
    const QModelIndex last = tree->model()->index(channels - 1, 0, big);
    EXPECT_EQ(last.data().toString(), "Channel 0599");
    EXPECT_TRUE(tree->viewport()->rect().intersects(tree->visualRect(last)));
}

TEST_F(PlaylistsTab, DialogKeepsBadInputOpen)
{
    OpenWithLibrary();
    const QString file = WriteFile("mine.m3u", playlist);
    struct Case {
        QString name;
        QString source;
        QString warning;
    };
    // Each bad input gives exactly one warning: an empty name, an empty source, a missing file, a
    // non-web address, or a folder.
    const Case cases[] = {
        {"", file, "Please enter a name for the playlist."},
        {"Mine", "", "Please choose a playlist file or enter an address starting with http:// or https://."},
        {"Mine", scratch.Path() + "missing.m3u", "Please choose a playlist file or enter an address starting with http:// or https://."},
        {"Mine", "ftp://example.test/list.m3u", "Please choose a playlist file or enter an address starting with http:// or https://."},
        {"Mine", scratch.Path(), "Please choose a playlist file or enter an address starting with http:// or https://."},
    };
    for (const Case& c : cases) {
        boxes.clear();
        AnswerDialog(c.name, c.source);
        browser->AddPlaylist();
        // `boxes` is cleared on every pass, so each case sees only its own warning.
        EXPECT_EQ(boxes, std::vector<QString>{c.warning}) << c.source.toStdString();
    }
    QCoreApplication::processEvents();
    // Events are processed first, so a playlist added late would still be caught.
    EXPECT_TRUE(tree->Library().Playlists().empty());
}

TEST_F(PlaylistsTab, AddingAKnownSourceRefreshesIt)
{
    OpenWithLibrary();
    const QString file = WriteFile("mine.m3u", playlist);
    AddAndWait("Mine", file);
    // The file now holds a single channel with no group.
    WriteFile("mine.m3u", "#EXTM3U\n#EXTINF:-1,Only\nhttp://example.test/only.ts\n");
    AnswerDialog("Mine again", file);
    browser->AddPlaylist();
    // Adding a known source again refreshes the existing playlist and keeps its name, "Mine",
    // instead of adding "Mine again". It now has only the "Other" group.
    const qint64 id = tree->SelectedPlaylist();
    ASSERT_NE(id, 0);
    ASSERT_EVENTUALLY(!tree->Refresher()->IsRunning(id) && tree->Status(id).isEmpty(), 10000);
    EXPECT_EQ(Rows(), QStringList{"Mine"});
    const QModelIndex mine = Expand(Row(QModelIndex(), "Mine"));
    EXPECT_EQ(Rows(mine), QStringList{"Other"});
}

TEST_F(PlaylistsTab, FromAnAddressWithProgressAndAFailureThatKeepsTheChannels)
{
    // A folder of its own is served, separate from the library's folder.
    ScratchFolder served;
    QFile(served.Path() + "list.m3u").remove();
    {
        QFile file(served.Path() + "list.m3u");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(playlist);
    }
    LocalHttpServer server(served.Path());
    ASSERT_TRUE(server.Start());
    OpenWithLibrary();
    AnswerDialog("Served", server.Url("list.m3u"));
    browser->AddPlaylist();
    // Passes as soon as the tree has any row.
    ASSERT_EVENTUALLY(Row(QModelIndex(), "Served").isValid() || tree->model()->rowCount() > 0, 10000);
    const qint64 id = tree->SelectedPlaylist();
    ASSERT_NE(id, 0);
    ASSERT_EVENTUALLY(!tree->Refresher()->IsRunning(id), 10000);
    EXPECT_EQ(tree->Status(id), "");
    ASSERT_EQ(Rows(), QStringList{"Served"});
    EXPECT_EQ(Rows(Expand(Row(QModelIndex(), "Served"))), (QStringList{"News", "Music", "Other"}));

    // The file is gone: the refresh fails, says why, and the channels stay.
    ASSERT_TRUE(QFile::remove(served.Path() + "list.m3u"));
    tree->Refresh(id);
    // The status is set when Refresh is called, before any reply.
    EXPECT_EQ(tree->Status(id), "Downloading...") << "shown at once";
    ASSERT_EVENTUALLY(!tree->Refresher()->IsRunning(id), 10000);
    EXPECT_EQ(tree->Status(id), "Not refreshed: The server has no playlist at this address (not found).");
    // A failing playlist's row reads as its name, an em dash, then the status. The row also gets a
    // tooltip.
    const QModelIndex item = Row(QModelIndex(), "Served \u2014 " + tree->Status(id));
    ASSERT_TRUE(item.isValid()) << Rows().join('|').toStdString();
    EXPECT_FALSE(item.data(Qt::ToolTipRole).toString().isEmpty());
    EXPECT_EQ(Rows(item), (QStringList{"News", "Music", "Other"}));
    // The failed refresh keeps the four channels read before.
    EXPECT_EQ(tree->Library().Playlist(id)->channelCount, 4);
}

// At start only playlists from an address whose copy is old are read again.
TEST_F(PlaylistsTab, OldAddressPlaylistsAreReadAtStart)
{
    ScratchFolder served;
    for (const char* name : {"old.m3u", "fresh.m3u"}) {
        QFile file(served.Path() + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(playlist);
    }
    LocalHttpServer server(served.Path());
    ASSERT_TRUE(server.Start());
    qint64 old = 0;
    qint64 fresh = 0;
    {
        UserLibrary library;
        ASSERT_TRUE(library.Open(scratch.Path() + "Library.db"));
        // "Old" was never marked as read, so it is due at start. "Fresh" was read an hour ago and
        // is not.
        old = library.AddPlaylist("Old", server.Url("old.m3u"));
        fresh = library.AddPlaylist("Fresh", server.Url("fresh.m3u"));
        ASSERT_TRUE(library.MarkRefreshed(fresh, QDateTime::currentDateTimeUtc().addSecs(-3600)));
    }
    OpenWithLibrary();
    ASSERT_EVENTUALLY(tree->Library().Playlist(old)->channelCount == 4, 10000);
    ASSERT_EVENTUALLY(tree->Status(old).isEmpty(), 5000);
    // Exactly one request, for old.m3u, shows that "Fresh" was not fetched; its channel count
    // stays 0.
    EXPECT_EQ(server.Requests(), 1);
    EXPECT_TRUE(server.LastRequestHead().startsWith("GET /old.m3u ")) << server.LastRequestHead().toStdString();
    EXPECT_EQ(tree->Library().Playlist(fresh)->channelCount, 0);
}

// While a playlist is downloaded and imported its item says how far it got.
TEST_F(PlaylistsTab, ProgressIsShownOnTheItem)
{
    ScratchFolder served;
    {
        QFile file(served.Path() + "big.m3u");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#EXTM3U\n");
        // Enough channels for the importer to report progress (it does so
        // at most every 100 ms).
        for (int i = 0; i < 60000; ++i)
            file.write(QStringLiteral("#EXTINF:-1 group-title=\"G%1\",Channel %2\nhttp://example.test/%2.ts\n")
                           .arg(i % 7)
                           .arg(i)
                           .toUtf8());
    }
    LocalHttpServer server(served.Path());
    ASSERT_TRUE(server.Start());
    server.SetThrottle(2'000'000);
    OpenWithLibrary();
    QStringList seen;
    // Records each new text of a changed row, skipping repeats, so passing progress texts can be
    // checked afterwards.
    QObject::connect(tree->model(), &QAbstractItemModel::dataChanged, tree, [&](const QModelIndex& index) {
        const QString text = index.data().toString();
        if (seen.isEmpty() || seen.last() != text)
            seen.append(text);
    });
    AnswerDialog("Big", server.Url("big.m3u"));
    browser->AddPlaylist();
    ASSERT_EVENTUALLY(tree->model()->rowCount() == 1 && tree->model()->index(0, 0).data().toString() == "Big", 20000);
    const QRegularExpression percent("^Big — Downloading \\d+%$");
    EXPECT_TRUE(seen.indexOf(percent) >= 0) << seen.join('|').toStdString();
    // The count may be printed with grouping separators, such as a comma, a dot, a space or a
    // non-breaking space, so all of them are allowed.
    const QRegularExpression importing("^Big \u2014 Importing [0-9,.\u00a0 ]+ channels$");
    EXPECT_TRUE(seen.indexOf(importing) >= 0) << seen.join('|').toStdString();
    EXPECT_EQ(tree->Library().Playlist(tree->SelectedPlaylist())->channelCount, 60000);
}

TEST_F(PlaylistsTab, DroppedFileIsAdded)
{
    OpenWithLibrary();
    const QString file = WriteFile("dropped list.m3u", playlist);
    QMimeData data;
    // One of the two dropped files does not exist. The call still succeeds and adds only the real
    // one.
    data.setUrls({QUrl::fromLocalFile(file), QUrl::fromLocalFile(scratch.Path() + "missing.m3u")});
    ASSERT_TRUE(browser->AddDroppedPlaylists(data));
    // The playlist is named after the file name without its extension.
    ASSERT_EVENTUALLY(Row(QModelIndex(), "dropped list").isValid(), 10000);
    EXPECT_EQ(tree->Library().Playlists().size(), 1u);

    // Through the window's own drop handling, as a file manager drops it.
    const QString second = WriteFile("second.m3u", playlist);
    QMimeData dragged;
    dragged.setUrls({QUrl::fromLocalFile(second)});
    const QPoint at(20, 60);
    QDragEnterEvent enter(at, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(browser.get(), &enter);
    // The drag must be accepted on enter, or no drop would follow.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(browser.get(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    ASSERT_EVENTUALLY(Row(QModelIndex(), "second").isValid(), 10000);

    QMimeData junk;
    junk.setText("not a playlist");
    // Data without file URLs is refused.
    EXPECT_FALSE(browser->AddDroppedPlaylists(junk));
}

// When a read of a playlist ends the tree is listed again: the groups that
// were open stay open, as far down as they were listed, and the selected
// channel stays selected though the read gave it a new id.
TEST_F(PlaylistsTab, AReadKeepsOpenGroupsAndTheSelectedChannel)
{
    // Appends 600 "Big" channels after the given head, so the group needs several pages.
    const auto withBigGroup = [](const QByteArray& head) {
        QByteArray text = head;
        for (int i = 0; i < 600; ++i)
            text += "#EXTINF:-1 group-title=\"Big\",Big " + QByteArray::number(i) + "\nhttp://example.test/big"
                    + QByteArray::number(i) + ".ts\n";
        return text;
    };
    OpenWithLibrary();
    const QString file = WriteFile("mine.m3u", withBigGroup(playlist));
    AddAndWait("Mine", file);
    const qint64 id = tree->SelectedPlaylist();
    QModelIndex mine = Expand(Row(QModelIndex(), "Mine"));
    QModelIndex news = Expand(Row(mine, "News"));
    QModelIndex big = Expand(Row(mine, "Big"));
    ASSERT_EVENTUALLY_EQ(Rows(news), (QStringList{"First News", "Second News"}), 5000);
    // Reads every page straight through the model until the group is read to its end.
    while (tree->HasMoreToRead(big))
        static_cast<ChannelItems*>(tree->model())->ReadPage(big);
    ASSERT_EQ(tree->model()->rowCount(big), 600);

    struct Case {
        const char* what;
        QString group;
        QString channel;
        QString address;
    };
    const Case cases[] = {
        {"a channel of a short group", "News", "Second News", "http://example.test/news2.ts"},
        {"a channel far down a long group", "Big", "Big 555", "http://example.test/big555.ts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Selects the channel through the playlist and group rows, looked up again on each pass
        // because a read lists the tree again.
        tree->setCurrentIndex(Row(Row(Row(QModelIndex(), "Mine"), c.group), c.channel));
        ASSERT_TRUE(tree->SelectedChannel());
        // Read again: "Music" is gone, so the groups after it move up, and
        // every channel gets a new id.
        WriteFile("mine.m3u", withBigGroup("#EXTM3U\n"
                                           "#EXTINF:-1 group-title=\"News\",First News\n"
                                           "http://example.test/news1.ts\n"
                                           "#EXTINF:-1 group-title=\"News\",Second News\n"
                                           "http://example.test/news2.ts\n"
                                           "#EXTINF:-1,Loose\n"
                                           "http://example.test/loose.ts\n"));
        // The read gives every channel a new id. The selection must come back to the same name and
        // address.
        tree->Refresh(id);
        ASSERT_EVENTUALLY(!tree->Refresher()->IsRunning(id), 10000);
        mine = Row(QModelIndex(), "Mine");
        // Music is gone, so "Other" moves up in front of "Big".
        EXPECT_EQ(Rows(mine), (QStringList{"News", "Other", "Big"}));
        EXPECT_TRUE(tree->isExpanded(mine));
        EXPECT_TRUE(tree->isExpanded(Row(mine, "News")));
        EXPECT_TRUE(tree->isExpanded(Row(mine, "Big")));
        // "Other" was never expanded, so it stays closed.
        EXPECT_FALSE(tree->isExpanded(Row(mine, "Other")));
        EXPECT_EQ(tree->currentIndex().data().toString(), c.channel);
        const std::optional<Channel> selected = tree->SelectedChannel();
        ASSERT_TRUE(selected);
        EXPECT_EQ(selected->address, c.address);
    }
    // "Big" is listed again to all 600 rows, as far as it was before the reads.
    EXPECT_EQ(tree->model()->rowCount(Row(mine, "Big")), 600) << "listed as far as before";
}

// A failure an earlier run recorded is said in the pack in use now; one
// recorded before failures were kept by code keeps its sentence.
TEST_F(PlaylistsTab, AnEarlierFailureIsSaidInThePackInUse)
{
    qint64 coded = 0;
    qint64 older = 0;
    {
        UserLibrary library;
        ASSERT_TRUE(library.Open(scratch.Path() + "Library.db"));
        // Both playlists are marked as just read, so no refresh runs and these addresses are never
        // contacted.
        coded = library.AddPlaylist("Coded", "http://127.0.0.1:9/coded.m3u");
        older = library.AddPlaylist("Older", "http://127.0.0.1:9/older.m3u");
        for (qint64 id : {coded, older})
            ASSERT_TRUE(library.MarkRefreshed(id, QDateTime::currentDateTimeUtc())) << "not due for a refresh";
        // This failure is stored with a code and its host name, so it can be said in any pack.
        ASSERT_TRUE(library.RecordFailure(coded, {PlaylistProblem::HostNotFound, "lists.example"}));
        // This failure is stored only as an English sentence in last_error, with no code.
        ASSERT_TRUE(library.Database().Execute(
            QStringLiteral("UPDATE playlists SET last_error='The server stopped sending data.' WHERE id=%1;")
                .arg(older)
                .toUtf8()
                .constData()));
    }
    pack.Clear();
    ASSERT_TRUE(pack.Load("Deutsch"));
    OpenWithLibrary();
    // The coded failure is said entirely in German. The sentence-only one keeps its English
    // sentence after the German prefix.
    EXPECT_EQ(tree->Status(coded), "Nicht aktualisiert: Der Servername lists.example wurde nicht gefunden.");
    EXPECT_EQ(tree->Status(older), "Nicht aktualisiert: The server stopped sending data.");
}

// A pack made before playlists existed: the new texts come from English.
TEST_F(PlaylistsTab, PackWithoutTheNewLines)
{
    QFile german(QStringLiteral(ORVANTIX_PROGRAM_DIR "/Languages/Deutsch/Main.xml"));
    ASSERT_TRUE(german.open(QIODevice::ReadOnly));
    QByteArray xml = german.readAll();
    // Finds the first playlist-era message by a piece of its German text. The copy then drops
    // everything from the start of that line up to "</Messages>", so every message after it is
    // gone.
    const int from = xml.indexOf("Wiedergabeliste hinzuf");
    ASSERT_GT(from, 0);
    const int lineStart = xml.lastIndexOf('\n', from) + 1;
    xml.remove(lineStart, xml.indexOf("</Messages>") - lineStart);
    ScratchFolder program;
    QDir().mkpath(program.Path() + "Languages/Old");
    // English is copied in as well, so the missing texts can come from it.
    QDir().mkpath(program.Path() + "Languages/English");
    QFile::copy(QStringLiteral(ORVANTIX_PROGRAM_DIR "/Languages/English/Main.xml"),
                program.Path() + "Languages/English/Main.xml");
    QFile old(program.Path() + "Languages/Old/Main.xml");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(xml);
    old.close();
    pack.Clear();
    pack.programFolder = program.Path();
    ASSERT_TRUE(pack.Load("Old"));
    OpenWithLibrary();
    // Lines the old pack still has stay German.
    EXPECT_EQ(browser->Tabs()->tabText(1), "Favoriten") << "the pack's own lines stay";
    EXPECT_EQ(browser->Tabs()->tabText(CChannelDlg::TabPlaylists), "Playlists");
    // A pack with missing lines shows no warning box.
    EXPECT_TRUE(boxes.empty());
}

} // namespace
