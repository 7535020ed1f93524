/*
 * Drives the browser's favourites tab through BrowserFixture. The tests cover adding the selected
 * catalogue channel, adding a typed-in channel through the Add dialog, deleting, moving, playing
 * and listing favourites. CFavorites keeps parallel lists of names, icons, Data and URLs, which
 * must stay in step with each other and with the QListWidget. Each change is expected in the
 * favourites file at once, and Saved reads that file back for comparison. Buttons are clicked for
 * real, and OnCommand is called directly for cases with no usable selection.
 */
#include "BrowserFixture.h"
#include "gui/Modal.h"

#include "catalogue/AddressDecoder.h"
#include "catalogue/Base64.h"
#include "catalogue/CDBase.h"
#include "support/QtPrinters.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

namespace {

class FavoritesTab : public BrowserFixture {
protected:
    // Opens the browser on the favourites tab with entries A, B, C (each
    // with its own icon and address, so the four lists show they move together).
    void OpenWithThree()
    {
        for (int i = 0; i < 3; ++i)
            favorites.Append(QString(QChar('A' + i)), 21 + i, QByteArray(), QString("http://typed/%1").arg(i));
        Open();
        // Tab 1 is the favourites list; tab 0 holds the catalogue tree, which adding from the tree
        // must leave showing.
        browser->Tabs()->setCurrentIndex(1);
    }

    QStringList ListTexts() const
    {
        QStringList texts;
        for (int i = 0; i < browser->List()->count(); ++i)
            texts << browser->List()->item(i)->text();
        return texts;
    }

    int SelectedRow() const
    {
        const auto selected = browser->List()->selectedItems();
        // Returns -1 when nothing is selected, which is the value the delete cases expect.
        return selected.isEmpty() ? -1 : browser->List()->row(selected.first());
    }

    // The favourites as the file written after the last change holds them.
    CFavorites Saved() const
    {
        CFavorites saved;
        // If the file fails to load, the test is marked failed, but an empty set is still returned
        // so the comparisons can run.
        EXPECT_TRUE(saved.LoadFavorites(scratch.Path()));
        return saved;
    }

    void Click(int id) { QTest::mouseClick(browser->Button(id), Qt::LeftButton); }
};

struct CatalogueCase {
    int group;
    const char* channel;
    int id;
    int icon;
};

TEST_F(FavoritesTab, AddsTheSelectedChannelWithTheImageOfItsGroup)
{
    Open();
    CDBase catalogue;
    ASSERT_TRUE(catalogue.Open(scratch.Path() + "Main2.db"));
    // Each case gives the tree group, the channel to pick, its catalogue id and the icon the new
    // favourite must carry.
    const CatalogueCase cases[] = {
        {200, "Beta", 3, 28},   // a country
        {201, "Town TV", 5, 12}, // a Local sub-group
        {5, "Beta", 3, 1},      // a genre
        {2, "Zulu News", 1, 4},
    };
    int count = 0;
    for (const CatalogueCase& c : cases) {
        SCOPED_TRACE(c.channel);
        // Group 201 sits inside country 200, which must be open before its sub-group can be found.
        if (c.group == 201)
            SetExpanded(Group(200), true);
        const QModelIndex item = ExpandAndFind(c.group, c.channel);
        ASSERT_TRUE(item.isValid());
        Select(item);
        Click(CChannelDlg::ID_ADD_TO_FAVORITES);
        ++count;
        ASSERT_EQ(favorites.Size(), count);
        EXPECT_EQ(favorites.favoriteNames.last(), c.channel);
        EXPECT_EQ(favorites.favoriteIcons.last(), c.icon);
        // A catalogue channel is stored as the catalogue's encoded Data, which decodes to its
        // address, and is given no typed URL.
        EXPECT_EQ(favorites.favoriteData.last(), catalogue.GetUrlData(c.id));
        EXPECT_EQ(DecodeFavoriteData(favorites.favoriteData.last()), Url(c.id));
        EXPECT_TRUE(favorites.favoriteUrls.last().isEmpty());
        EXPECT_EQ(ListTexts().last(), c.channel);
        EXPECT_EQ(SelectedRow(), count - 1);
        EXPECT_EQ(browser->Tabs()->currentIndex(), 0) << "the tab is not switched";
        // After an add, the Add button stays disabled until the selection changes, which the
        // second click below relies on.
        EXPECT_FALSE(Enabled(CChannelDlg::ID_ADD_TO_FAVORITES));

        // Written at once, not only when the program ends.
        const CFavorites saved = Saved();
        EXPECT_EQ(saved.favoriteNames, favorites.favoriteNames);
        EXPECT_EQ(saved.favoriteIcons, favorites.favoriteIcons);
        EXPECT_EQ(saved.favoriteData, favorites.favoriteData);
    }

    // A second click on the same selection adds nothing; selecting it again does.
    Click(CChannelDlg::ID_ADD_TO_FAVORITES);
    EXPECT_EQ(favorites.Size(), count);
    const QModelIndex zulu = Child(Group(2), "Zulu News");
    // Selecting the group and then Zulu again makes a fresh selection, so the same channel can be
    // added a second time.
    Select(Group(2));
    Select(zulu);
    Click(CChannelDlg::ID_ADD_TO_FAVORITES);
    ASSERT_EQ(favorites.Size(), count + 1);
    // mid(count - 1) takes the last two names: the earlier Zulu case and the new duplicate.
    EXPECT_EQ(favorites.favoriteNames.mid(count - 1), QStringList({"Zulu News", "Zulu News"}));

    // A group is no channel.
    Select(Group(2));
    browser->OnCommand(CChannelDlg::ID_ADD_TO_FAVORITES);
    EXPECT_EQ(favorites.Size(), count + 1);
}

TEST_F(FavoritesTab, AddsATypedInChannelThroughTheAddDialog)
{
    OpenWithThree();
    // An address of more than 3500 characters must be stored and played without being cut short.
    const QString longAddress = "http://127.0.0.1:8080/live/" + QString(3500, 'x');
    struct Step {
        QString name;
        QString url;
    };
    std::vector<Step> steps;
    std::vector<bool> visibleAfterOk;
    bool cancel = false;
    // Runs in place of the modal loop. For each step it fills both fields, presses OK or Cancel,
    // records whether the dialog is still shown, and returns the dialog's result.
    modal::SetDialogHook([&](QDialog& dialog) {
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), "Add channel");
        for (const Step& step : steps) {
            dialog.findChild<QLineEdit*>("IDC_CHANNEL_NAME")->setText(step.name);
            dialog.findChild<QLineEdit*>("IDC_STREAM_URL")->setText(step.url);
            QTest::mouseClick(dialog.findChild<QPushButton*>(cancel ? "IDCANCEL" : "IDOK"), Qt::LeftButton);
            visibleAfterOk.push_back(dialog.isVisible());
        }
        return dialog.result();
    });

    cancel = true;
    steps = {{"Ignored", "http://ignored/"}};
    Click(CChannelDlg::ID_FAVORITE_NEW);
    EXPECT_EQ(favorites.Size(), 3);

    // Empty texts are refused with the pack's warnings; the dialog stays open.
    cancel = false;
    visibleAfterOk.clear();
    // The first two steps each lack one text, so OK shows a warning and keeps the dialog open; the
    // third has both texts and closes it.
    steps = {{"", "http://x/"}, {"Mine", ""}, {QString::fromUtf8("Мой канал"), longAddress}};
    Click(CChannelDlg::ID_FAVORITE_NEW);
    EXPECT_EQ(boxes, std::vector<QString>({"Please enter a channel name.", "Please enter a stream address."}));
    EXPECT_EQ(visibleAfterOk, std::vector<bool>({true, true, false}));

    ASSERT_EQ(favorites.Size(), 4);
    EXPECT_EQ(favorites.favoriteNames[3], QString::fromUtf8("Мой канал"));
    EXPECT_EQ(favorites.favoriteIcons[3], CFavorites::TypedInIcon);
    EXPECT_TRUE(favorites.favoriteData[3].isEmpty());
    EXPECT_EQ(favorites.favoriteUrls[3], longAddress) << "kept whole";
    EXPECT_EQ(ListTexts().last(), QString::fromUtf8("Мой канал"));
    EXPECT_EQ(SelectedRow(), 3);
    EXPECT_EQ(Saved().favoriteUrls, favorites.favoriteUrls);

    // The new entry is still selected at row 3, so Play takes its typed address.
    browser->OnCommand(CChannelDlg::ID_PLAY_SELECTED);
    ASSERT_EQ(owner.plays.size(), 1u);
    EXPECT_EQ(owner.plays[0].url, longAddress);
}

struct DeleteCase {
    const char* label;
    int row;
    QStringList left;
    int selected;
};

TEST_F(FavoritesTab, DeleteSelectsTheNextEntryOrTheNewLast)
{
    // Each case gives the row to select (-1 for none), the names left and the row selected
    // afterwards. Deleting the last of three selects the new last at row 1, and deleting the first
    // or middle entry selects the one that moved into its place.
    const DeleteCase cases[] = {
        {"first", 0, {"B", "C"}, 0},
        {"middle", 1, {"A", "C"}, 1},
        {"last", 2, {"A", "B"}, 1},
        {"nothing selected", -1, {"A", "B", "C"}, -1},
    };
    for (const DeleteCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case starts from three fresh entries and a newly opened browser.
        favorites.Clear();
        OpenWithThree();
        if (c.row >= 0) {
            browser->List()->setCurrentRow(c.row);
            Click(CChannelDlg::ID_FAVORITE_DELETE);
        } else {
            browser->OnCommand(CChannelDlg::ID_FAVORITE_DELETE);
        }
        EXPECT_EQ(favorites.favoriteNames, c.left);
        EXPECT_EQ(ListTexts(), c.left);
        EXPECT_EQ(SelectedRow(), c.selected);
        // The other lists follow the names: C keeps its own icon and address.
        const int c_at = int(favorites.favoriteNames.indexOf("C"));
        if (c_at >= 0) {
            EXPECT_EQ(favorites.favoriteIcons[c_at], 23);
            EXPECT_EQ(favorites.favoriteUrls[c_at], "http://typed/2");
        }
        // The case with nothing selected is not checked against the file.
        if (c.row >= 0) {
            EXPECT_EQ(Saved().favoriteNames, c.left);
        }
    }
}

TEST_F(FavoritesTab, DeletingTheOnlyEntryLeavesNothingSelected)
{
    favorites.Append("Only", 4, QByteArray(), "http://only/");
    Open();
    browser->Tabs()->setCurrentIndex(1);
    browser->List()->setCurrentRow(0);
    EXPECT_TRUE(Enabled(CChannelDlg::ID_PLAY_SELECTED));
    Click(CChannelDlg::ID_FAVORITE_DELETE);
    EXPECT_EQ(favorites.Size(), 0);
    EXPECT_EQ(browser->List()->count(), 0);
    EXPECT_EQ(SelectedRow(), -1);
    for (int id : {CChannelDlg::ID_PLAY_SELECTED, CChannelDlg::ID_FAVORITE_DELETE, CChannelDlg::ID_FAVORITE_UP,
                   CChannelDlg::ID_FAVORITE_DOWN})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(CChannelDlg::ID_FAVORITE_NEW));
    EXPECT_EQ(Saved().Size(), 0);
}

struct MoveCase {
    const char* label;
    int row;
    int command;
    QStringList order;
    int selected;
};

TEST_F(FavoritesTab, MovesKeepTheEntrySelectedAndStopAtTheEnds)
{
    const MoveCase cases[] = {
        {"first up", 0, CChannelDlg::ID_FAVORITE_UP, {"A", "B", "C"}, 0},
        {"last down", 2, CChannelDlg::ID_FAVORITE_DOWN, {"A", "B", "C"}, 2},
        {"last up", 2, CChannelDlg::ID_FAVORITE_UP, {"A", "C", "B"}, 1},
        {"first down", 0, CChannelDlg::ID_FAVORITE_DOWN, {"B", "A", "C"}, 1},
        {"middle up", 1, CChannelDlg::ID_FAVORITE_UP, {"B", "A", "C"}, 0},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.label);
        favorites.Clear();
        // Removing the file lets a move that changes nothing show that nothing was written.
        QFile::remove(scratch.Path() + CFavorites::FileName);
        OpenWithThree();
        browser->List()->setCurrentRow(c.row);
        EXPECT_TRUE(Enabled(c.command)) << "up and down stay enabled at the ends";
        Click(c.command);
        EXPECT_EQ(favorites.favoriteNames, c.order);
        EXPECT_EQ(ListTexts(), c.order);
        EXPECT_EQ(SelectedRow(), c.selected);
        EXPECT_EQ(browser->List()->selectedItems().size(), 1);
        for (int i = 0; i < 3; ++i) {
            const int original = favorites.favoriteNames[i][0].unicode() - 'A';
            EXPECT_EQ(favorites.favoriteIcons[i], 21 + original);
            EXPECT_EQ(favorites.favoriteUrls[i], QString("http://typed/%1").arg(original));
        }
        // Saved when something moved, left alone otherwise.
        if (c.order == QStringList({"A", "B", "C"}))
            EXPECT_FALSE(QFile::exists(scratch.Path() + CFavorites::FileName));
        else
            EXPECT_EQ(Saved().favoriteNames, c.order);
    }
    // Nothing selected: nothing moves.
    browser->List()->clearSelection();
    browser->OnCommand(CChannelDlg::ID_FAVORITE_DOWN);
    // The list is left in the last case's order B, A, C, and Down with nothing selected keeps it
    // that way.
    EXPECT_EQ(favorites.favoriteNames, cases[4].order);
}

struct PlayCase {
    const char* label;
    QByteArray data;
    QString url;
    QString plays; // empty: nothing is played
    // A Data text plays as the catalogue row it came from; a typed address is the user's own.
    streamaddress::Origin origin = streamaddress::Origin::Outside;
};

TEST_F(FavoritesTab, PlaysTheDataAddressElseTheTypedOneElseNothing)
{
    CDBase catalogue;
    ASSERT_TRUE(catalogue.Open(scratch.Path() + "Main2.db"));
    const QByteArray beta = catalogue.GetUrlData(3);
    // This Data decodes to an address over 40000 characters, beyond the decoder's limit.
    const QByteArray oversized = Base64Encode(EncodeStoredAddress("http://big/" + QString(40000, 'b')));
    // Decodable Data wins over a typed URL and plays with Outside origin, a typed URL alone plays
    // with User origin, and Data past the limit plays nothing even when a typed URL is present.
    const std::vector<PlayCase> cases = {
        {"catalogue", beta, "", Url(3)},
        {"typed in", "", "http://typed/x.ts", "http://typed/x.ts", streamaddress::Origin::User},
        {"Data wins over URL", beta, "http://typed/x.ts", Url(3)},
        {"neither", "", "", ""},
        {"Data beyond the decoder's limit", oversized, "http://typed/x.ts", ""},
    };
    for (const PlayCase& c : cases)
        favorites.Append(c.label, 0, c.data, c.url);
    Open();
    browser->Tabs()->setCurrentIndex(1);
    QListWidget* list = browser->List();
    for (int row = 0; row < int(cases.size()); ++row) {
        const PlayCase& c = cases[row];
        SCOPED_TRACE(c.label);
        for (bool byDoubleClick : {true, false}) {
            owner.plays.clear();
            list->setCurrentRow(row);
            if (byDoubleClick) {
                const QPoint at = list->visualItemRect(list->item(row)).center();
                // A single click selects the row before the double click plays it, and each row is
                // tried both by double click and by the Play button.
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
            } else {
                Click(CChannelDlg::ID_PLAY_SELECTED);
            }
            if (c.plays.isEmpty()) {
                EXPECT_TRUE(owner.plays.empty());
                // For cases with nothing to play, the only check is that no play reached the
                // owner.
                continue;
            }
            ASSERT_EQ(owner.plays.size(), 1u);
            EXPECT_EQ(owner.plays[0].url, c.plays);
            EXPECT_EQ(owner.plays[0].name, c.label);
            EXPECT_EQ(owner.plays[0].origin, c.origin);
        }
    }
    // Play on the favourites tab never plays the tree's selection.
    Select(ExpandAndFind(2, "Zulu News"));
    // With the favourites tab showing and its list unselected, the tree's selected channel must
    // not be played.
    list->clearSelection();
    owner.plays.clear();
    browser->OnCommand(CChannelDlg::ID_PLAY_SELECTED);
    EXPECT_TRUE(owner.plays.empty());
}

TEST_F(FavoritesTab, ListsTheLoadedFavouritesWithTheirImages)
{
    favorites.Append("Genre", 4, QByteArray(), "http://a/");
    // Images 999 and -3 name no icon, so those two items are listed without one.
    favorites.Append("No such image", 999, QByteArray(), "http://b/");
    favorites.Append("Negative", -3, QByteArray(), "http://c/");
    Open();
    EXPECT_EQ(ListTexts(), QStringList({"Genre", "No such image", "Negative"}));
    QListWidget* list = browser->List();
    // Image 4 is shown with channel icon 105.
    EXPECT_EQ(list->item(0)->icon().pixmap(16, 16).toImage(),
              QIcon(":/channelicons/105.png").pixmap(16, 16).toImage());
    EXPECT_TRUE(list->item(1)->icon().isNull());
    EXPECT_TRUE(list->item(2)->icon().isNull());
    // Loading the favourites selects nothing.
    EXPECT_EQ(SelectedRow(), -1);
}

} // namespace
