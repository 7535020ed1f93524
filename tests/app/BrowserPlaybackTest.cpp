#include "app/CLumivaneDlg.h"
#include "app/CommandIds.h"
#include "browser/CDlgAddPlaylist.h"
#include "browser/PlaylistTree.h"
#include "catalogue/AddressDecoder.h"
#include "catalogue/Base64.h"
#include "catalogue/CatalogueWriter.h"
#include "catalogue/ChannelGroupModel.h"
#include "gui/MessageBox.h"
#include "gui/Modal.h"
#include "player/VideoWidget.h"
#include "support/CurrentFolder.h"
#include "support/Eventually.h"
#include "support/LocalHttpServer.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/ScratchFolder.h"
#include "support/ServedMedia.h"
#include "support/TestMedia.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// The real main window and its browser over a catalogue whose channels are
// streams served from 127.0.0.1.
class BrowserPlayback : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(config.isValid());
        // Set before any window is built, so settings and favourites are read from and written to
        // this empty temporary folder; the favourite checks below look under config.path().
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        // Each shown box's text is kept instead of blocking on a dialog; tests expect this list to
        // stay empty.
        messagebox::SetHook([this](const messagebox::Shown& shown) { boxes.push_back(shown.text); });
        // Without a working server there is nothing to play, so the test is skipped rather than
        // failed.
        if (!server.Start())
            GTEST_SKIP() << "ffmpeg could not make the test video";
        const std::vector<ChannelEntry> channels = {
            {"Pattern", server->Url("pattern.ts"), "News", "USA", 1},
            {"Pattern HLS", server->Url("pattern.m3u8"), "Music", "USA", 2},
        };
        QString error;
        // The catalogue must be on disk before Initialise, which is why it is written here;
        // AddRawRow adds rows to this same file before its window is built.
        ASSERT_TRUE(CatalogueWriter::Write(catalogueFolder.Path() + "Main2.db", channels, &error));
        // Kept until TearDown, so it outlives every window a test builds.
        inCatalogueFolder = std::make_unique<CurrentFolder>(catalogueFolder.Path());
    }
    void TearDown() override
    {
        // Reset first, before the hook and the server go.
        inCatalogueFolder.reset();
        messagebox::SetHook(nullptr);
        // Guarded by the server's truth test, since a skip in SetUp still runs TearDown.
        if (server)
            server->Stop();
    }

    // Looks through the direct children of parent in column 0 only and returns the first whose
    // display text equals text exactly. Nested rows are not searched, and an invalid index means
    // no match, which callers check with isValid.
    static QModelIndex Find(const QAbstractItemModel* model, const QModelIndex& parent, const QString& text)
    {
        for (int row = 0; row < model->rowCount(parent); ++row) {
            if (model->index(row, 0, parent).data().toString() == text)
                return model->index(row, 0, parent);
        }
        return QModelIndex();
    }

    // Expands the top-level group `group` and returns its channel `channel`.
    static QModelIndex Channel(CChannelDlg& browser, const QString& group, const QString& channel)
    {
        const QModelIndex item = Find(browser.Tree()->model(), QModelIndex(), group);
        if (!item.isValid())
            return QModelIndex();
        // A child of a collapsed group has an empty visualRect in a QTreeView, so without
        // expanding, the double click would land nowhere.
        browser.Tree()->expand(item);
        return Find(browser.Tree()->model(), item, channel);
    }

    // The single click makes the item current and selected, and the double click at the same
    // centre point then opens it; in both the tree and the favourites list, opening an item plays
    // it.
    template <class View> static void DoubleClick(View* view, const QRect& itemRect)
    {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, itemRect.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, itemRect.center());
    }

    // The pattern (red left, blue right) in the main window's video, and the
    // channel's name in the status line once it plays.
    static void ExpectPlaying(CLumivaneDlg& window, const QString& name)
    {
        // Waits up to 20 s for the status line to name the channel. A failed ASSERT here returns
        // from this helper only, so the calling test goes on to its next lines.
        ASSERT_EVENTUALLY_EQ(window.StatusLine()->Text(), name, 20000);
        // Samples one pixel at fraction fx of the width on the middle row of the current frame:
        // with a 640x480 frame, 0.25 gives x 160 and 0.75 gives x 480, both at y 240. Before any
        // frame exists, the result is a default QColor.
        const auto pixel = [&](double fx) {
            const QImage& frame = window.VideoView()->Frame();
            return frame.isNull() ? QColor() : frame.pixelColor(int(frame.width() * fx), frame.height() / 2);
        };
        // Only the left colour is waited for; once it matches, the right colour is checked once,
        // and its name is printed on failure.
        ASSERT_EVENTUALLY(testmedia::Near(pixel(0.25), testmedia::LeftColour()), 5000);
        EXPECT_TRUE(testmedia::Near(pixel(0.75), testmedia::RightColour())) << pixel(0.75).name().toStdString();
    }

    QTemporaryDir config;
    // Message box texts, in the order they were shown.
    std::vector<QString> boxes;
    ServedMedia server;
    ScratchFolder catalogueFolder;
    std::unique_ptr<CurrentFolder> inCatalogueFolder;
};

TEST_F(BrowserPlayback, ACatalogueChannelPlaysInTheMainWindow)
{
    CLumivaneDlg window;
    ASSERT_TRUE(window.Initialise());
    window.show();
    CChannelDlg& browser = window.ChannelBrowser();
    ASSERT_TRUE(browser.isVisible());
    EXPECT_TRUE(browser.isWindow());
    EXPECT_EQ(browser.parentWidget(), &window) << "owned by the main window";
    // The exact place and size the browser takes when no settings exist yet, since the
    // configuration folder starts empty.
    EXPECT_EQ(browser.frameGeometry(), QRect(10, 10, 209, 474)) << "the first run's place";
    EXPECT_EQ(browser.windowTitle(), "Channels");

    const QModelIndex pattern = Channel(browser, "News", "Pattern");
    ASSERT_TRUE(pattern.isValid());
    browser.Tree()->scrollTo(pattern);
    DoubleClick(browser.Tree(), browser.Tree()->visualRect(pattern));
    // The double click alone sets the current channel and starts play; the address is the served
    // one written to the catalogue.
    EXPECT_EQ(window.CurrentChannel().address, server->Url("pattern.ts"));
    EXPECT_EQ(window.CurrentChannel().name, "Pattern");
    EXPECT_TRUE(window.PlayPanel()->playing);
    ExpectPlaying(window, "Pattern");

    // Hidden with Escape, back with the show-channels command, as it was.
    QTest::keyClick(browser.Tree(), Qt::Key_Escape);
    EXPECT_FALSE(browser.isVisible());
    window.OnCommand(cmd::ID_SHOW_CHANNELS);
    EXPECT_TRUE(browser.isVisible());
    // value(0) gives an invalid index when nothing is selected, so an emptied selection fails the
    // comparison instead of reading past the list.
    EXPECT_EQ(browser.Tree()->selectionModel()->selectedRows(0).value(0), pattern);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(BrowserPlayback, FavouritesPlayAndComeBackInTheNextRun)
{
    // The HLS address is used for the typed favourite, so the two favourites play different
    // streams.
    const QString typedUrl = server->Url("pattern.m3u8");
    {
        CLumivaneDlg window;
        ASSERT_TRUE(window.Initialise());
        window.show();
        CChannelDlg& browser = window.ChannelBrowser();

        const QModelIndex pattern = Channel(browser, "News", "Pattern");
        ASSERT_TRUE(pattern.isValid());
        browser.Tree()->setCurrentIndex(pattern);
        // Adds the current tree row, Pattern, as a favourite.
        browser.OnCommand(CChannelDlg::ID_ADD_TO_FAVORITES);
        // Set before ID_FAVORITE_NEW, which opens its dialog through the modal hook. The hook
        // fills the two fields, found by object name, accepts the dialog and returns its result in
        // place of running it.
        modal::SetDialogHook([&](QDialog& dialog) {
            dialog.findChild<QLineEdit*>("IDC_CHANNEL_NAME")->setText("Typed in");
            dialog.findChild<QLineEdit*>("IDC_STREAM_URL")->setText(typedUrl);
            dialog.accept();
            return dialog.result();
        });
        browser.OnCommand(CChannelDlg::ID_FAVORITE_NEW);

        // On disk before the program ends.
        CFavorites onDisk;
        // A fresh CFavorites reads the saved file, so each change must already be written, not
        // only at exit. The catalogue favourite is stored with an empty address and the typed one
        // with the address as typed.
        ASSERT_TRUE(onDisk.LoadFavorites(config.path() + "/Orvantix/"));
        EXPECT_EQ(onDisk.favoriteNames, QStringList({"Pattern", "Typed in"}));
        EXPECT_EQ(onDisk.favoriteIcons, QList<int>({4, 10}));
        EXPECT_EQ(onDisk.favoriteUrls, QStringList({"", typedUrl}));

        // Tab 1 is the favourites list, and row 1 is the typed favourite.
        browser.Tabs()->setCurrentIndex(1);
        QListWidget* list = browser.List();
        list->setCurrentRow(1);
        // The play button plays the list's current row; no double click is needed.
        QTest::mouseClick(browser.Button(CChannelDlg::ID_PLAY_SELECTED), Qt::LeftButton);
        EXPECT_EQ(window.CurrentChannel().address, typedUrl);
        ExpectPlaying(window, "Typed in");

        list->setCurrentRow(0);
        DoubleClick(list, list->visualItemRect(list->item(0)));
        EXPECT_EQ(window.CurrentChannel().address, server->Url("pattern.ts"));
        ExpectPlaying(window, "Pattern");

        // Places the browser at left 30, top 40, right 330 and bottom 540; Destroy then saves that
        // place for the next run.
        browser.PlaceAt(SettingsRect{30, 40, 330, 540});
        window.Destroy();
    }
    // A second window over the same configuration folder stands for the next run; it is never
    // shown.
    CLumivaneDlg next;
    ASSERT_TRUE(next.Initialise());
    CChannelDlg& browser = next.ChannelBrowser();
    ASSERT_EQ(browser.List()->count(), 2);
    EXPECT_EQ(browser.List()->item(0)->text(), "Pattern");
    EXPECT_EQ(browser.List()->item(1)->text(), "Typed in");
    EXPECT_EQ(next.Settings().channelRect, (SettingsRect{30, 40, 330, 540}));
    // The saved edges become a frame 330 − 30 = 300 wide and 540 − 40 = 500 high, placed at 30,
    // 40.
    EXPECT_EQ(browser.frameGeometry(), QRect(30, 40, 300, 500));
    EXPECT_TRUE(boxes.empty());
}

// A playlist added from an address in the Channels menu plays, and the
// stream's server sees the header fields the playlist gave for that channel
// only.
TEST_F(BrowserPlayback, AServedPlaylistChannelPlaysWithItsHeaderFields)
{
    // The user library goes under this temporary data home, and the old value is put back at the
    // end.
    QTemporaryDir dataHome;
    const QByteArray previousDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
    // Two channels at the same address in group Test; only the first carries a user agent option
    // and a referrer option.
    const QByteArray body = "#EXTM3U\n"
                            "#EXTINF:-1 group-title=\"Test\",With headers\n"
                            "#EXTVLCOPT:http-user-agent=OrvantixTest/1.0\n"
                            "#EXTVLCOPT:http-referrer=http://referrer.test/page\n"
                            + server->Url("pattern.ts").toUtf8() + "\n"
                            "#EXTINF:-1 group-title=\"Test\",Plain\n"
                            + server->Url("pattern.ts").toUtf8() + "\n";
    // Every request for channels.m3u gets status 200 and this body, whatever the request head
    // says.
    server->Route("channels.m3u", [body](const QByteArray&) { return LocalHttpServer::Reply{200, {}, body}; });
    {
        CLumivaneDlg window;
        ASSERT_TRUE(window.Initialise());
        window.show();
        CChannelDlg& browser = window.ChannelBrowser();
        // Any dialog other than the add-playlist one is rejected. The add dialog gets a name and
        // the served address and is accepted.
        modal::SetDialogHook([&](QDialog& dialog) {
            auto* add = dynamic_cast<CDlgAddPlaylist*>(&dialog);
            if (!add)
                return int(QDialog::Rejected);
            add->NameEdit()->setText("Served");
            add->SourceEdit()->setText(server->Url("channels.m3u"));
            add->accept();
            return add->result();
        });
        window.OnCommand(cmd::ID_ADD_PLAYLIST);
        PlaylistTree* tree = browser.Playlists();
        QAbstractItemModel* model = tree->model();
        // The playlist loads in the background, so the tree is polled for up to 10 s until its one
        // top row is Served.
        ASSERT_EVENTUALLY(model->rowCount() == 1 && model->index(0, 0).data().toString() == "Served", 10000);
        const QModelIndex served = model->index(0, 0);
        tree->expand(served);
        ASSERT_EQ(model->rowCount(served), 1);
        const QModelIndex group = model->index(0, 0, served);
        tree->expand(group);
        // The group's channels also arrive later, so their count is waited for too.
        ASSERT_EVENTUALLY_EQ(model->rowCount(group), 2, 5000);

        tree->setCurrentIndex(model->index(0, 0, group));
        browser.OnCommand(CChannelDlg::ID_PLAY_SELECTED);
        ExpectPlaying(window, "With headers");
        // The head of the last request the server received, which here is the player's request for
        // the stream.
        QByteArray head = server->LastRequestHead();
        EXPECT_TRUE(head.contains("/pattern.ts")) << head.toStdString();
        EXPECT_TRUE(head.contains("User-Agent: OrvantixTest/1.0\r\n")) << head.toStdString();
        // HTTP spells the field Referer; the leading newline makes sure the field starts a header
        // line.
        EXPECT_TRUE(head.contains("\nReferer: http://referrer.test/page")) << head.toStdString();

        tree->setCurrentIndex(model->index(1, 0, group));
        browser.OnCommand(CChannelDlg::ID_PLAY_SELECTED);
        ExpectPlaying(window, "Plain");
        head = server->LastRequestHead();
        // The address is the same as before, so only the playlist's per-channel options can make
        // the two request heads differ.
        EXPECT_FALSE(head.contains("OrvantixTest")) << "the next channel is sent without them: " << head.toStdString();
        EXPECT_FALSE(head.contains("referrer.test")) << head.toStdString();
        EXPECT_TRUE(boxes.empty());
    }
    qputenv("XDG_DATA_HOME", previousDataHome);
}

// A playlist channel kept as a favourite plays with the playlist's header
// fields in a later run, though Favorites.xml holds a name and an address
// only; a favourite typed in at that address after it was deleted does not.
TEST_F(BrowserPlayback, AFavouriteFromAPlaylistKeepsItsHeaderFields)
{
    // The data home outlives both windows, so the second run can find the playlist the first run
    // loaded.
    QTemporaryDir dataHome;
    const QByteArray previousDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
    const QString address = server->Url("pattern.ts");
    const QByteArray body = "#EXTM3U\n"
                            "#EXTINF:-1,Kept\n"
                            "#EXTVLCOPT:http-user-agent=FavouriteAgent/2\n"
                            "#EXTVLCOPT:http-referrer=http://portal.test/tv\n"
                            + address.toUtf8() + "\n";
    server->Route("channels.m3u", [body](const QByteArray&) { return LocalHttpServer::Reply{200, {}, body}; });
    {
        CLumivaneDlg window;
        ASSERT_TRUE(window.Initialise());
        window.show();
        CChannelDlg& browser = window.ChannelBrowser();
        // Adds the playlist by its address, without a dialog.
        browser.AddPlaylistSources({server->Url("channels.m3u")});
        PlaylistTree* tree = browser.Playlists();
        QAbstractItemModel* model = tree->model();
        // Waits until the playlist and its one group are listed.
        ASSERT_EVENTUALLY(model->rowCount() == 1 && model->rowCount(model->index(0, 0)) == 1, 10000);
        tree->expand(model->index(0, 0));
        const QModelIndex group = model->index(0, 0, model->index(0, 0));
        tree->expand(group);
        ASSERT_EVENTUALLY_EQ(model->rowCount(group), 1, 5000);
        tree->setCurrentIndex(model->index(0, 0, group));
        browser.OnCommand(CChannelDlg::ID_ADD_TO_FAVORITES);
        // The favourites keep only the address, not the header fields.
        ASSERT_EQ(window.Favorites().favoriteUrls, QStringList{address});
        window.Destroy();
    }
    // Read after Destroy, once the favourites file is on disk.
    QFile saved(config.path() + "/Orvantix/Favorites.xml");
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_FALSE(saved.readAll().contains("FavouriteAgent")) << "the file's format stays as it is";

    CLumivaneDlg next;
    ASSERT_TRUE(next.Initialise());
    next.show();
    CChannelDlg& browser = next.ChannelBrowser();
    browser.Tabs()->setCurrentIndex(CChannelDlg::TabFavorites);
    browser.List()->setCurrentRow(0);
    browser.OnCommand(CChannelDlg::ID_PLAY_SELECTED);
    ExpectPlaying(next, "Kept");
    QByteArray head = server->LastRequestHead();
    EXPECT_TRUE(head.contains("User-Agent: FavouriteAgent/2\r\n")) << head.toStdString();
    EXPECT_TRUE(head.contains("\nReferer: http://portal.test/tv")) << head.toStdString();

    // Deleting the only favourite empties the list, so the favourite typed in next is row 0.
    browser.OnCommand(CChannelDlg::ID_FAVORITE_DELETE);
    ASSERT_EQ(next.Favorites().Size(), 0);
    modal::SetDialogHook([&](QDialog& dialog) {
        dialog.findChild<QLineEdit*>("IDC_CHANNEL_NAME")->setText("Typed in");
        dialog.findChild<QLineEdit*>("IDC_STREAM_URL")->setText(address);
        dialog.accept();
        return dialog.result();
    });
    browser.OnCommand(CChannelDlg::ID_FAVORITE_NEW);
    browser.List()->setCurrentRow(0);
    browser.OnCommand(CChannelDlg::ID_PLAY_SELECTED);
    ExpectPlaying(next, "Typed in");
    head = server->LastRequestHead();
    // The same address, with no link to its playlist, gets no header fields.
    EXPECT_FALSE(head.contains("FavouriteAgent")) << head.toStdString();
    EXPECT_FALSE(head.contains("portal.test")) << head.toStdString();
    EXPECT_TRUE(boxes.empty());
    qputenv("XDG_DATA_HOME", previousDataHome);
}

// A channel row written straight into the catalogue, as a tool without the
// address checks would have written it.
void AddRawRow(const QString& catalogue, int id, const QString& name, const QString& address)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(catalogue.toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    // The columns, in order, are the id, the name and the encoded address, followed by the fixed
    // group News and country USA. Without a column list, the table must have exactly five columns
    // for this insert to work.
    ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO main VALUES (?,?,?,'News','USA');", -1, &stmt, nullptr), SQLITE_OK);
    const QByteArray utf8 = name.toUtf8();
    // Encoded the way the catalogue stores addresses, so the row reads back like one the writer
    // made.
    const QByteArray stored = EncodeStoredAddress(address);
    sqlite3_bind_int(stmt, 1, id);
    // SQLITE_TRANSIENT makes SQLite copy each buffer before the bind call returns.
    sqlite3_bind_text(stmt, 2, utf8.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_blob(stmt, 3, stored.constData(), int(stored.size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

// Whatever way an address comes in, the player takes only what its origin
// allows: a filter graph that writes a file never runs, and a local file
// plays from what the user typed, not from a catalogue's Data text.
TEST_F(BrowserPlayback, OnlyAllowedAddressesPlayWhereverTheyComeFrom)
{
    ScratchFolder scratch;
    const QString written = scratch.Path() + "written.txt";
    // The graph's last filter writes its metadata to written, so if that file exists at the end,
    // the graph ran.
    const QString writesFile = "av://lavfi:sine=d=1,ametadata=mode=add:key=k:value=v,ametadata=mode=print:file=" + written;
    // The served test video, given as a path on disk.
    const QString localFile = server.Folder() + "/pattern.ts";
    // CatalogueRow cases are written into Main2.db, DataFavourite cases are appended with the
    // address encoded as Data, and TypedFavourite cases go through the new-favourite dialog.
    enum class Source { CatalogueRow, DataFavourite, TypedFavourite };
    const struct {
        const char* name;
        Source source;
        QString address;
        // Only the local file typed in by the user is expected to play.
        bool plays;
    } cases[] = {
        {"Graph row", Source::CatalogueRow, writesFile, false},
        {"Graph in Data", Source::DataFavourite, writesFile, false},
        {"Graph typed in", Source::TypedFavourite, writesFile, false},
        {"File row", Source::CatalogueRow, localFile, false},
        {"File in Data", Source::DataFavourite, localFile, false},
        {"File typed in", Source::TypedFavourite, localFile, true},
    };
    // Row ids start at 101 and go up by one per catalogue row, so Graph row gets 101 and File row
    // gets 102.
    int id = 100;
    // All rows must be in the file before the window below reads the catalogue.
    for (const auto& c : cases) {
        if (c.source == Source::CatalogueRow)
            AddRawRow(catalogueFolder.Path() + "Main2.db", ++id, c.name, c.address);
    }

    CLumivaneDlg window;
    ASSERT_TRUE(window.Initialise());
    window.show();
    CChannelDlg& browser = window.ChannelBrowser();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One capture per case, so each log check sees only that case's messages.
        LogCapture log;
        if (c.source == Source::CatalogueRow) {
            browser.Tabs()->setCurrentIndex(0);
            const QModelIndex row = Channel(browser, "News", c.name);
            ASSERT_TRUE(row.isValid());
            browser.Tree()->scrollTo(row);
            DoubleClick(browser.Tree(), browser.Tree()->visualRect(row));
        } else {
            if (c.source == Source::DataFavourite) {
                // Appends straight to the window's favourites, bypassing the dialog; RefreshTexts
                // then relists them so the new entry shows.
                window.Favorites().Append(c.name, 0, Base64Encode(EncodeStoredAddress(c.address)), QString());
                browser.RefreshTexts();
            } else {
                modal::SetDialogHook([&](QDialog& dialog) {
                    dialog.findChild<QLineEdit*>("IDC_CHANNEL_NAME")->setText(c.name);
                    dialog.findChild<QLineEdit*>("IDC_STREAM_URL")->setText(c.address);
                    dialog.accept();
                    return dialog.result();
                });
                browser.OnCommand(CChannelDlg::ID_FAVORITE_NEW);
            }
            // Favourites build up over the loop, so the newest entry is expected in the last row,
            // which the ASSERT checks by name.
            browser.Tabs()->setCurrentIndex(1);
            QListWidget* list = browser.List();
            const int row = list->count() - 1;
            ASSERT_EQ(list->item(row)->text(), c.name);
            DoubleClick(list, list->visualItemRect(list->item(row)));
        }
        // Choosing the entry still makes it the current channel, whether or not it then plays.
        ASSERT_EQ(window.CurrentChannel().address, c.address);
        if (c.plays) {
            ExpectPlaying(window, c.name);
        } else {
            // A refused address ends in this status, and the player's log category must name the
            // address.
            ASSERT_EVENTUALLY_EQ(window.StatusLine()->Text(), QString("Stream unavailable"), 20000);
            EXPECT_TRUE(log.Saw("orvantix.player", {c.address}));
            // After a further 700 ms the status has not changed, so no later attempt replaced the
            // refusal.
            QTest::qWait(700);
            EXPECT_EQ(window.StatusLine()->Text(), "Stream unavailable");
        }
    }
    // Checked once, after every case has run.
    EXPECT_FALSE(QFile::exists(written)) << "the filter graph ran";
    EXPECT_TRUE(boxes.empty());
}

TEST_F(BrowserPlayback, ALanguageChangeRelabelsTheBrowser)
{
    CLumivaneDlg window;
    ASSERT_TRUE(window.Initialise());
    CChannelDlg& browser = window.ChannelBrowser();
    // Expands News, so the check below can see that the reload collapses it.
    ASSERT_TRUE(Channel(browser, "News", "Pattern").isValid());
    window.Settings().language = "Deutsch";
    // Applies the language just set in the settings.
    window.ReloadLanguage();
    // Top-level row 1 is expected to hold the News group after the reload.
    const QModelIndex news = browser.Tree()->model()->index(1, 0);
    EXPECT_EQ(news.data().toString(), "Nachrichten");
    EXPECT_FALSE(browser.Tree()->isExpanded(news));
    EXPECT_EQ(browser.windowTitle(), window.LanguagePack().Line(CLanguage::ChannelDialog, 0));
}

} // namespace
