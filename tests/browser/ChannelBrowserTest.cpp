/*
 * Tests the channel browser over the fixture's seven-channel catalogue. It covers the group tree
 * and its read-once loading, Play and Add-to-favourites following the selection and the tab, and
 * language refreshes. It also covers name length limits, hiding and reshowing, saving the window's
 * place with and without a window-manager frame, and the layout of views and bars at several
 * sizes. Every test opens the browser through the fixture. It then drives the tree with the
 * fixture's helpers and reads results from the recording main window, the favourites object and
 * the message-box record.
 */
#include "BrowserFixture.h"

#include "browser/ChannelSearchBox.h"

#include "browser/ChannelGroups.h"
#include "browser/ChannelIcons.h"
#include "platform/Folders.h"
#include "gui/FramePlacement.h"
#include "support/QtPrinters.h"

#include <QListWidget>
#include <QScrollBar>
#include <QMoveEvent>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QLineEdit>
#include <QTreeView>

namespace {

using ChannelBrowser = BrowserFixture;

// QIcon has no equality of content, so two icons are compared by their 16 by 16 renderings.
bool SameImage(const QIcon& a, const QIcon& b)
{
    return a.pixmap(16, 16).toImage() == b.pixmap(16, 16).toImage();
}

TEST_F(ChannelBrowser, BuildsTheGroupsInOrderWithTheirLabelsImagesAndCodes)
{
    Open();
    QTreeView* tree = browser->Tree();
    EXPECT_EQ(Labels(QModelIndex()),
              QStringList({"Countries", "News", "Entertainment", "Lifestyle", "Music", "Movies", "Games", "Sport",
                           "Kids", "Shopping", "Other"}));
    EXPECT_EQ(Labels(Group(1)), QStringList({"Argentina", "Canada", "France", "Germany", "India", "Italy", "Japan",
                                             "Netherlands", "Russia", "Spain", "United Kingdom", "USA"}));

    // Every entry of the group table must have a row; `seen` pins the table at 30 entries.
    int seen = 0;
    for (const ChannelGroup& group : ChannelGroups::Table()) {
        SCOPED_TRACE(group.code);
        const QModelIndex item = Group(group.code);
        ASSERT_TRUE(item.isValid());
        ++seen;
        EXPECT_EQ(Data(item), group.code) << "not loaded yet";
        // An unread group still reports children, so the view offers to expand it before any query
        // runs.
        EXPECT_TRUE(tree->model()->hasChildren(item)) << "offers to open before its channels are read";
        EXPECT_FALSE(IsExpanded(item));
        // A top-level group has no parent row and counts as parent 0, matching the table's value
        // for top-level groups.
        const int parent = item.parent().isValid() ? Data(item.parent()) : 0;
        EXPECT_EQ(parent, group.parent);
        // In the English pack every group is labelled with its own catalogue key.
        if (group.parent == 0 || group.parent == 1)
            EXPECT_EQ(item.data().toString(), group.key ? QString(group.key) : QString("Countries"));
        else
            EXPECT_EQ(item.data().toString(), "Local channels");
        EXPECT_FALSE(Icon(item).isNull());
        // Each group's icon must match the bundled image that its table image index selects.
        EXPECT_TRUE(SameImage(Icon(item), QIcon(QString(":/channelicons/%1.png").arg(101 + group.image))));
    }
    EXPECT_EQ(seen, 30);
    // Group 200 already holds its Local sub-group while its channels are still unread.
    EXPECT_EQ(Labels(Group(200)), QStringList({"Local channels"})) << "a Local sub-group exists before loading";
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ChannelBrowser, LoadsAGroupOnceOnItsFirstExpansionWithTheLocalSubGroupFirst)
{
    Open();
    const QModelIndex canada = Group(200);
    SetExpanded(canada, true);
    // The Local sub-group comes first; the channels follow in the order shown, where lowercase
    // "alpha news" comes before "Beta".
    EXPECT_EQ(Labels(canada), QStringList({"Local channels", "alpha news", "Beta", "Maple"}));
    EXPECT_EQ(Data(canada), 200 + CChannelDlg::GROUP_LOADED);
    const QModelIndex beta = Child(canada, "Beta");
    EXPECT_EQ(Data(beta), 3);
    EXPECT_EQ(ChildCount(beta), 0);
    // A channel row is a leaf: no children, and the view offers no expansion.
    EXPECT_FALSE(browser->Tree()->model()->hasChildren(beta));
    EXPECT_TRUE(SameImage(Icon(beta), QIcon(":/channelicons/101.png")));

    // Rows added to the catalogue later are not seen: nothing is queried again.
    AddRow(20, "Aurora", Url(20), "News", "Canada");
    AddRow(21, "Arcade", Url(21), "Games", "Japan");
    // Collapsing and reopening a loaded group does not query again, so the new Aurora row stays
    // hidden.
    SetExpanded(canada, false);
    SetExpanded(canada, true);
    EXPECT_EQ(Labels(canada).size(), 4);
    const QModelIndex games = Group(7);
    SetExpanded(games, true);
    // Games had never been expanded, so it reads now and sees the row added since the browser
    // opened.
    EXPECT_EQ(ChildCount(games), 1) << "Games was still unloaded";
    const QModelIndex japan = Group(700);
    SetExpanded(japan, true);
    EXPECT_EQ(Labels(japan), QStringList({"Arcade"}));

    // The countries group lists nothing of its own.
    SetExpanded(Group(1), true);
    // Expanding the countries group reads no channels: it keeps its 12 country rows and is still
    // marked loaded.
    EXPECT_EQ(ChildCount(Group(1)), 12);
    EXPECT_EQ(Data(Group(1)), 1 + CChannelDlg::GROUP_LOADED);
}

TEST_F(ChannelBrowser, AnEmptyGroupIsQueriedOnceToo)
{
    Open();
    const QModelIndex movies = Group(6);
    SetExpanded(movies, true);
    EXPECT_EQ(ChildCount(movies), 0);
    EXPECT_EQ(Data(movies), 6 + CChannelDlg::GROUP_LOADED);
    AddRow(20, "Cinema", Url(20), "Movies", "USA");
    SetExpanded(movies, false);
    SetExpanded(movies, true);
    // An empty result still marks the group loaded, so a later row in that genre stays unseen.
    EXPECT_EQ(ChildCount(movies), 0);
    // An empty group is still a group: it never plays and never enables Play.
    Select(movies);
    EXPECT_FALSE(Enabled(CChannelDlg::ID_PLAY_SELECTED));
}

TEST_F(ChannelBrowser, ALanguageRefreshRelabelsCollapsesAndReloadsOnDemand)
{
    Open();
    ExpandAndFind(200, "Beta");
    Select(Child(Group(200), "Beta"));
    favorites.Append("Kept", 3, "", "http://a/");
    favorites.Append("Order", 10, "", "http://b/");
    AddRow(20, "Aurora", Url(20), "News", "Canada");

    pack.Clear();
    ASSERT_TRUE(pack.Load("Deutsch"));
    browser->RefreshTexts();
    // Title, tab, button text and tooltip all come from the new pack's ChannelDialog lines.
    EXPECT_EQ(browser->windowTitle(), pack.Line(CLanguage::ChannelDialog, 0));
    EXPECT_EQ(browser->Tabs()->tabText(1), pack.Line(CLanguage::ChannelDialog, 2));
    EXPECT_EQ(browser->Button(CChannelDlg::ID_PLAY_SELECTED)->text(), pack.Line(CLanguage::ChannelDialog, 3));
    EXPECT_EQ(browser->Button(CChannelDlg::ID_FAVORITE_NEW)->toolTip(), pack.Line(CLanguage::ChannelDialog, 9));
    EXPECT_EQ(browser->Tree()->model()->index(0, 0).data().toString(), QString::fromUtf8("Länder"));
    // The refresh drops the selection, so both Play and Add turn off.
    EXPECT_FALSE(Enabled(CChannelDlg::ID_PLAY_SELECTED));
    EXPECT_FALSE(Enabled(CChannelDlg::ID_ADD_TO_FAVORITES));

    const QModelIndex canada = Group(200);
    EXPECT_FALSE(IsExpanded(canada));
    EXPECT_EQ(Data(canada), 200);
    SetExpanded(canada, true);
    // The refresh unloaded Canada, so re-expanding queries again and now lists Aurora in sorted
    // place.
    EXPECT_EQ(Labels(canada),
              QStringList({QString("Regionale Sender"), "alpha news", "Aurora", "Beta", "Maple"}));

    // The favourites list shows the entries it holds, in order.
    ASSERT_EQ(browser->List()->count(), 2);
    EXPECT_EQ(browser->List()->item(0)->text(), "Kept");
    EXPECT_EQ(browser->List()->item(1)->text(), "Order");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ChannelBrowser, PlayAndAddFollowTheSelectionAndTheTab)
{
    Open();
    QToolBar* favoritesBar = browser->Bar(CChannelDlg::IDC_FAVORITES_BAR);
    QToolBar* addBar = browser->Bar(CChannelDlg::IDC_ADD_BAR);
    EXPECT_FALSE(Enabled(CChannelDlg::ID_PLAY_SELECTED));
    EXPECT_FALSE(Enabled(CChannelDlg::ID_ADD_TO_FAVORITES));
    EXPECT_TRUE(Enabled(CChannelDlg::ID_FAVORITE_NEW));
    EXPECT_FALSE(Enabled(CChannelDlg::ID_FAVORITE_DELETE));
    // The catalogue tab shows the add bar; the favourites bar appears only on the favourites tab.
    EXPECT_TRUE(addBar->isVisible());
    EXPECT_FALSE(favoritesBar->isVisible());

    const QModelIndex beta = ExpandAndFind(200, "Beta");
    Select(Group(200));
    EXPECT_FALSE(Enabled(CChannelDlg::ID_PLAY_SELECTED));
    EXPECT_FALSE(Enabled(CChannelDlg::ID_ADD_TO_FAVORITES));
    Select(beta);
    EXPECT_TRUE(Enabled(CChannelDlg::ID_PLAY_SELECTED));
    EXPECT_TRUE(Enabled(CChannelDlg::ID_ADD_TO_FAVORITES));

    // Favourites: Play waits for a list selection.
    browser->Tabs()->setCurrentIndex(1);
    EXPECT_FALSE(Enabled(CChannelDlg::ID_PLAY_SELECTED));
    EXPECT_TRUE(favoritesBar->isVisible());
    EXPECT_FALSE(addBar->isVisible());
    EXPECT_TRUE(browser->List()->isVisible());
    EXPECT_FALSE(browser->Tree()->isVisible());
    // The play bar stays visible on both tabs.
    EXPECT_TRUE(browser->Bar(CChannelDlg::IDC_PLAY_BAR)->isVisible());

    browser->Tabs()->setCurrentIndex(0);
    // Coming back to the catalogue tab restores Play from the tree's current selection.
    EXPECT_TRUE(Enabled(CChannelDlg::ID_PLAY_SELECTED));
    EXPECT_TRUE(browser->Tree()->isVisible());
    EXPECT_FALSE(browser->List()->isVisible());
    Select(Group(2));
    browser->Tabs()->setCurrentIndex(1);
    browser->Tabs()->setCurrentIndex(0);
    // With a group selected, returning to the tab leaves Play off.
    EXPECT_FALSE(Enabled(CChannelDlg::ID_PLAY_SELECTED));

    // Nothing selected: Play is enabled on the catalogue tab and does nothing.
    browser->Tree()->clearSelection();
    browser->Tabs()->setCurrentIndex(1);
    browser->Tabs()->setCurrentIndex(0);
    EXPECT_TRUE(Enabled(CChannelDlg::ID_PLAY_SELECTED));
    QTest::mouseClick(browser->Button(CChannelDlg::ID_PLAY_SELECTED), Qt::LeftButton);
    EXPECT_TRUE(owner.plays.empty());
}

TEST_F(ChannelBrowser, DoubleClickExpandsAGroupAndPlaysAChannel)
{
    Open();
    const QModelIndex news = Group(2);
    // Double-clicking a group toggles its expansion and never plays.
    DoubleClick(news);
    EXPECT_TRUE(IsExpanded(news));
    EXPECT_TRUE(owner.plays.empty());
    DoubleClick(news);
    EXPECT_FALSE(IsExpanded(news));
    EXPECT_TRUE(owner.plays.empty());

    SetExpanded(news, true);
    DoubleClick(Child(news, "Zulu News"));
    ASSERT_EQ(owner.plays.size(), 1u);
    EXPECT_EQ(owner.plays[0].url, Url(1));
    EXPECT_EQ(owner.plays[0].name, "Zulu News");
    // A catalogue channel plays with its catalogue URL and label.
    EXPECT_EQ(owner.plays[0].origin, streamaddress::Origin::Outside) << "catalogue rows come from outside";

    Select(Child(news, "alpha news"));
    QTest::mouseClick(browser->Button(CChannelDlg::ID_PLAY_SELECTED), Qt::LeftButton);
    ASSERT_EQ(owner.plays.size(), 2u);
    EXPECT_EQ(owner.plays[1].url, Url(2));
    EXPECT_EQ(owner.plays[1].name, "alpha news");
}

TEST_F(ChannelBrowser, AChannelWithIdZeroNeverPlaysNorJoinsTheFavourites)
{
    AddRow(0, "Nobody", Url(0), "Kids", "USA");
    Open();
    const QModelIndex nobody = ExpandAndFind(9, "Nobody");
    ASSERT_TRUE(nobody.isValid());
    // The id-0 row is listed, but double-click, Play and Add all ignore it.
    DoubleClick(nobody);
    browser->OnCommand(CChannelDlg::ID_PLAY_SELECTED);
    browser->OnCommand(CChannelDlg::ID_ADD_TO_FAVORITES);
    EXPECT_TRUE(owner.plays.empty());
    EXPECT_EQ(favorites.Size(), 0);
}

TEST_F(ChannelBrowser, LongNamesScrollSidewaysInsteadOfBeingCutShort)
{
    const char* name = "Kids channel with a name far wider than the browser's default width";
    AddRow(30, name, Url(30), "Kids", "USA");
    Open();
    ASSERT_TRUE(ExpandAndFind(9, name).isValid());
    QCoreApplication::processEvents();
    QTreeView* tree = browser->Tree();
    // The name column grows to the text's full width rather than eliding it, and the horizontal
    // scroll bar takes the overflow.
    EXPECT_GE(tree->columnWidth(0), tree->fontMetrics().horizontalAdvance(QString(name)));
    EXPECT_GT(tree->horizontalScrollBar()->maximum(), 0);
}

// A catalogue from an older tool and a favourites file may hold names of any
// length: the browser shows and plays at most 255 units of them, and the
// favourite keeps its whole name.
TEST_F(ChannelBrowser, ShowsAtMost255UnitsOfAName)
{
    // A name of 1048576 characters, far beyond the 255 shown.
    const std::string huge(1 << 20, 'K');
    AddRow(30, huge.c_str(), Url(30), "Kids", "USA");
    favorites.Append(QString::fromStdString(huge), 0, QByteArray(), "http://typed/huge");
    Open();
    const QModelIndex kids = Group(9);
    ASSERT_TRUE(kids.isValid());
    SetExpanded(kids, true);
    ASSERT_EQ(ChildCount(kids), 1);
    const QString shown(255, 'K');
    const QModelIndex channel = browser->Tree()->model()->index(0, 0, kids);
    EXPECT_EQ(channel.data().toString(), shown);
    Select(channel);
    browser->OnCommand(CChannelDlg::ID_PLAY_SELECTED);
    ASSERT_EQ(owner.plays.size(), 1u);
    EXPECT_EQ(owner.plays[0].name, shown);

    browser->Tabs()->setCurrentIndex(1);
    ASSERT_EQ(browser->List()->count(), 1);
    EXPECT_EQ(browser->List()->item(0)->text(), shown);
    browser->List()->setCurrentRow(0);
    browser->OnCommand(CChannelDlg::ID_PLAY_SELECTED);
    ASSERT_EQ(owner.plays.size(), 2u);
    EXPECT_EQ(owner.plays[1].name, shown);
    // Only the display and the played name are cut; the stored favourite keeps all 1048576
    // characters.
    EXPECT_EQ(favorites.favoriteNames[0].size(), qsizetype(huge.size()));
}

TEST_F(ChannelBrowser, EnterEscapeAndCloseHideAndShowingAgainRestoresTheTree)
{
    Open();
    const QModelIndex beta = ExpandAndFind(200, "Beta");
    Select(beta);
    const auto hideWith = [&](const char* how) {
        SCOPED_TRACE(how);
        // Each way of hiding starts from a shown, focused browser.
        browser->ShowAndFocus();
        ASSERT_TRUE(browser->isVisible());
        const std::string key = how;
        if (key == "enter")
            QTest::keyClick(browser->Tree(), Qt::Key_Return);
        else if (key == "escape")
            QTest::keyClick(browser->Tree(), Qt::Key_Escape);
        else
            browser->close();
        EXPECT_FALSE(browser->isVisible());
    };
    hideWith("enter");
    hideWith("escape");
    hideWith("close box");
    // Enter hides the browser even with a channel selected, and plays nothing.
    EXPECT_TRUE(owner.plays.empty()) << "Enter hides, it does not play";

    browser->ShowAndFocus();
    EXPECT_TRUE(browser->isVisible());
    // Showing again keeps the expansion, the single selected row, the rows already read and Play's
    // state, so hiding does not rebuild the tree.
    EXPECT_TRUE(IsExpanded(Group(200)));
    EXPECT_EQ(Selected(), beta);
    EXPECT_EQ(browser->Tree()->selectionModel()->selectedRows(0).size(), 1);
    EXPECT_EQ(Labels(Group(200)).size(), 4);
    EXPECT_TRUE(Enabled(CChannelDlg::ID_PLAY_SELECTED));
}

TEST_F(ChannelBrowser, RecordsItsPlaceForTheNextRun)
{
    // Placed before it was first shown, so before its frame was known.
    Open();
    EXPECT_EQ(browser->frameGeometry(), QRect(10, 10, 209, 474));
    // `lastRect` holds left, top, right and bottom, so {10, 10, 219, 484} is 209 by 474, the same
    // as the frame geometry.
    EXPECT_EQ(browser->lastRect, (SettingsRect{10, 10, 219, 484}));
    browser->PlaceAt(SettingsRect{40, 50, 340, 470});
    // The placed rectangle {40, 50, 340, 470} gives a frame 300 wide and 420 high.
    EXPECT_EQ(browser->frameGeometry(), QRect(40, 50, 300, 420));
    // Hidden by the user, then closed with the program: the place it had counts.
    browser->hide();
    browser->DestroyWindow();
    // Hiding does not change `lastRect`; destroying the window records the place it last had.
    EXPECT_EQ(browser->lastRect, (SettingsRect{40, 50, 340, 470}));
}

TEST_F(ChannelBrowser, KeepsItsPlaceWhenTheWindowManagerFramesItAfterShowing)
{
    // As under X11: the window is shown unframed, and the window manager's
    // frame arrives with a later move.
    QMargins frame;
    // The hook reads `frame` by reference, so later changes to it take effect at the next query.
    frameplacement::SetMarginsForTesting([&](const QWidget*) { return frame; });
    // The custom deleter clears the hook when the test ends, even if an ASSERT returns early.
    const std::unique_ptr<void, void (*)(void*)> restore(
        &frame, [](void*) { frameplacement::SetMarginsForTesting(nullptr); });
    Open();
    // With zero margins, the client size equals the saved outer size.
    EXPECT_EQ(browser->size(), QSize(209, 474));

    frame = QMargins(1, 24, 1, 1);
    QMoveEvent framed(browser->pos(), browser->pos());
    QCoreApplication::sendEvent(browser.get(), &framed);
    // The margins 1, 24, 1, 1 take 2 from the width and 25 from the height: 209 by 474 becomes 207
    // by 449, so the outer frame stays 209 by 474.
    EXPECT_EQ(browser->size(), QSize(207, 449)) << "the outer frame keeps the saved size";
    EXPECT_EQ(browser->lastRect.right - browser->lastRect.left, 209);
    EXPECT_EQ(browser->lastRect.bottom - browser->lastRect.top, 474);

    // From then on the place is the user's.
    browser->resize(300, 400);
    QCoreApplication::sendEvent(browser.get(), &framed);
    EXPECT_EQ(browser->size(), QSize(300, 400));
    // Once the user has resized, the client keeps 300 by 400, and `lastRect` records the framed
    // outer size: 302 by 425.
    EXPECT_EQ(browser->lastRect.right - browser->lastRect.left, 302);
    EXPECT_EQ(browser->lastRect.bottom - browser->lastRect.top, 425);
}

struct SizeCase {
    int cx;
    int cy;
    bool playText; // room for Play's text beside the favourites bar
};

TEST_F(ChannelBrowser, LaysTheViewsAndBarsOutForEverySize)
{
    Open();
    const BrowserLayout::BarWidths widths = browser->BarWidths();
    EXPECT_GT(widths.play, widths.playImage) << "Play carries its text";
    EXPECT_EQ(widths.playImage, widths.add);
    // The favourites bar is exactly four buttons wide, for New, Delete, Up and Down.
    EXPECT_EQ(widths.favorites, 4 * browser->Button(CChannelDlg::ID_FAVORITE_NEW)->sizeHint().width());

    // The search field takes its room from the top; below it all is as before.
    const int field = browser->Search()->Field()->height();
    ASSERT_GT(field, 0);
    const int room = field + BrowserLayout::searchGap;
    // The smallest height grows by the search field and its gap.
    EXPECT_EQ(browser->minimumHeight(), BrowserLayout::smallestSize.height() + room);
    for (const SizeCase& size : {SizeCase{209, 474, true}, SizeCase{320, 600, true}, SizeCase{180, 180, false}}) {
        SCOPED_TRACE(testing::Message() << size.cx << " x " << size.cy);
        browser->resize(size.cx, size.cy);
        const int cx = size.cx;
        const int cy = size.cy;
        const int play = size.playText ? widths.play : widths.playImage;
        EXPECT_EQ(browser->Search()->Field()->geometry(), QRect(2, 4, cx - 4, field));
        EXPECT_EQ(browser->Tabs()->geometry(), QRect(2, 4 + room, cx - 4, 30));
        for (QWidget* view : {static_cast<QWidget*>(browser->Tree()), static_cast<QWidget*>(browser->List()),
                              static_cast<QWidget*>(browser->Search()->Results())})
            EXPECT_EQ(view->geometry(), QRect(2, 25 + room, cx - 4, cy - 60 - room)) << view->objectName().toStdString();
        EXPECT_EQ(browser->Button(CChannelDlg::ID_PLAY_SELECTED)->toolButtonStyle(),
                  size.playText ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
        // Play sits in the bottom-right corner. The favourites and add bars sit to its left, so
        // their x is the width minus Play, minus the bar, minus 2.
        EXPECT_EQ(browser->Bar(CChannelDlg::IDC_PLAY_BAR)->geometry(), QRect(cx - play - 2, cy - 32, play + 2, 30));
        EXPECT_EQ(browser->Bar(CChannelDlg::IDC_FAVORITES_BAR)->geometry(),
                  QRect(cx - play - widths.favorites - 2, cy - 32, widths.favorites, 30));
        EXPECT_EQ(browser->Bar(CChannelDlg::IDC_ADD_BAR)->geometry(),
                  QRect(cx - play - widths.add - 2, cy - 32, widths.add, 30));
    }

    // Each bar holds its buttons whole (none pushed into an overflow menu).
    browser->Tabs()->setCurrentIndex(1);
    for (int id : {CChannelDlg::ID_PLAY_SELECTED, CChannelDlg::ID_FAVORITE_NEW, CChannelDlg::ID_FAVORITE_DELETE,
                   CChannelDlg::ID_FAVORITE_UP, CChannelDlg::ID_FAVORITE_DOWN}) {
        QToolButton* button = browser->Button(id);
        EXPECT_TRUE(button->isVisible()) << id;
        // Each button must lie inside its bar, so none is pushed into an overflow menu.
        EXPECT_TRUE(button->parentWidget()->rect().contains(button->geometry())) << id;
    }
    browser->Tabs()->setCurrentIndex(0);
    EXPECT_TRUE(browser->Button(CChannelDlg::ID_ADD_TO_FAVORITES)->isVisible());
    EXPECT_EQ(browser->Tabs()->tabRect(0).height(), 20);
}

TEST_F(ChannelBrowser, WorksWithoutTheIconBundle)
{
    ScratchFolder noIcons;
    Open(noIcons.Path());
    const QModelIndex beta = ExpandAndFind(200, "Beta");
    ASSERT_TRUE(beta.isValid());
    // With no bundle in the icons folder, the rows carry null icons but still work.
    EXPECT_TRUE(Icon(Group(200)).isNull());
    EXPECT_TRUE(Icon(beta).isNull());
    DoubleClick(beta);
    ASSERT_EQ(owner.plays.size(), 1u);
    EXPECT_EQ(owner.plays[0].url, Url(3));
    Select(beta);
    browser->OnCommand(CChannelDlg::ID_ADD_TO_FAVORITES);
    // Adding still records an icon number for the favourite, even though no image was loaded.
    EXPECT_EQ(favorites.favoriteIcons, QList<int>{28});
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ChannelBrowser, WithoutACatalogueGroupsExpandToNothing)
{
    // The fixture's CurrentFolder on the scratch folder, which holds the catalogue, is released
    // first so another can take its place.
    inScratch.reset();
    ScratchFolder empty;
    CurrentFolder elsewhere(empty.Path());
    folders::SetProgramFolderForTesting(empty.Path());
    Open();
    // The real program folder is restored right after opening, so the rest of the test and
    // TearDown see it again.
    folders::SetProgramFolderForTesting(QStringLiteral(ORVANTIX_PROGRAM_DIR "/"));
    SetExpanded(Group(2), true);
    EXPECT_EQ(ChildCount(Group(2)), 0);
    // With no catalogue to read, a group opens empty but is still marked loaded.
    EXPECT_EQ(Data(Group(2)), 2 + CChannelDlg::GROUP_LOADED);
}

} // namespace
