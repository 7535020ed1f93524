/*
 * Builds and runs the channel browser: a search field above a tab strip for the catalogue tree,
 * the favourites list and the playlist tree, with the Play, favourites and add button bars at the
 * bottom right. Create builds the controls once, sets their texts, measures the bars and places
 * everything through BrowserLayout; each resize places them again. Selection handlers enable the
 * buttons for whichever view is shown, and OnCommand sends each button to the action for the
 * search results or the current tab. A chosen channel leaves as a ZapList through listChosen or
 * searchResultChosen. Every change to the favourites is mirrored in the list widget row for row
 * and saved at once.
 */
#include "browser/CChannelDlg.h"

#include "browser/CDlgAdd.h"
#include "browser/CDlgAddPlaylist.h"
#include "browser/ChannelResolver.h"
#include "browser/ChannelSearchBox.h"
#include "browser/GuideService.h"
#include "browser/GuideSourcesDlg.h"
#include "browser/PlaylistTree.h"
#include "browser/ProgrammeWindow.h"
#include "catalogue/CFavorites.h"
#include "catalogue/ChannelGroupModel.h"
#include "browser/ChannelIcons.h"
#include "catalogue/ChannelName.h"
#include "catalogue/FavoriteRules.h"
#include "gui/DialogUnits.h"
#include "gui/FramePlacement.h"
#include "gui/MessageBox.h"
#include "gui/Modal.h"
#include "gui/PlainToolTip.h"
#include "settings/CLanguage.h"
#include "settings/Labelling.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTimer>
#include <QToolTip>
#include <QHelpEvent>
#include <QLayout>
#include <QLineEdit>
#include <QShortcut>
#include <QListWidget>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>

namespace {
// The Programme window's channel name: none for a channel without an address.
QString ProgrammeTitle(const Channel& channel) { return channel.address.isEmpty() ? QString() : channel.name; }

// Lines of the "ChannelDialog" section.
enum Line { Caption, CatalogueTab, FavoritesTab, PlayText, PlayTip, AddTip, DeleteTip, UpTip, DownTip, NewTip };

// Gives each command and bar id the object name that Button and Bar look it up by with findChild,
// so these names must stay unique among the dialog's children.
const char* ObjectName(int id)
{
    switch (id) {
    case CChannelDlg::ID_PLAY_SELECTED: return "ID_PLAY_SELECTED";
    case CChannelDlg::ID_FAVORITE_NEW: return "ID_FAVORITE_NEW";
    case CChannelDlg::ID_FAVORITE_DELETE: return "ID_FAVORITE_DELETE";
    case CChannelDlg::ID_FAVORITE_UP: return "ID_FAVORITE_UP";
    case CChannelDlg::ID_FAVORITE_DOWN: return "ID_FAVORITE_DOWN";
    case CChannelDlg::ID_ADD_TO_FAVORITES: return "ID_ADD_TO_FAVORITES";
    case CChannelDlg::IDC_PLAY_BAR: return "IDC_PLAY_BAR";
    case CChannelDlg::IDC_FAVORITES_BAR: return "IDC_FAVORITES_BAR";
    case CChannelDlg::IDC_ADD_BAR: return "IDC_ADD_BAR";
    default: return "";
    }
}

// Icons come from the resources by number, e.g. 128 gives ":/program/icon128.png".
QIcon ProgramIcon(int number)
{
    return QIcon(QStringLiteral(":/program/icon%1.png").arg(number));
}

// Tabs of a fixed item height.
class ChannelTabs : public QTabBar {
public:
    using QTabBar::QTabBar;

protected:
    // Only the height is fixed, at 20 pixels whatever the style asks for; the width still follows
    // each caption and icon.
    QSize tabSizeHint(int index) const override
    {
        QSize size = QTabBar::tabSizeHint(index);
        size.setHeight(20);
        return size;
    }
};

// Wrapper so the handlers below can ask whether an index is a group row rather than a channel row.
bool IsGroup(const QModelIndex& index)
{
    return CatalogueTree::IsGroup(index);
}

} // namespace

// Built without a parent; no controls exist until Create, so the handlers that touch controls test
// `created` first.
CChannelDlg::CChannelDlg()
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName("IDD_CHANNELS");
}

CChannelDlg::~CChannelDlg() = default;

// A second call does nothing, so the controls and the database are set up once only.
void CChannelDlg::Create(QWidget* owner)
{
    if (created)
        return;
    created = true;
    // An owned window: its own top-level window, kept above its owner.
    setParent(owner, windowFlags());
    // The first size comes from dialog units measured in the dialog's font, so it grows with the
    // font.
    const DialogUnits du(font());
    resize(du.X(templateWidth), du.Y(templateHeight));
    setWindowIcon(ProgramIcon(128));

    // The order matters: ApplyTexts finds the buttons BuildControls made, MeasureBars needs the
    // Play text that ApplyTexts sets, and Layout needs the widths that MeasureBars takes.
    BuildControls();
    ApplyTexts();
    MeasureBars();
    Layout();
    // The database must be open before FillGroups builds the tree from it.
    database.Open();
    FillGroups();
    FillFavorites();
    // The tree has the focus when the window first shows, as before the
    // search field came first in the focus chain.
    tree->setFocus();
    // Search and playlists need the library folder; without one both stay unopened and no guide is
    // hooked to the catalogue.
    if (!libraryPath.isEmpty()) {
        search->Open(libraryPath);
        if (playlists->Open(libraryPath)) {
            ShowGuideInCatalogue();
            // After the window is up: a refresh never delays the start.
            QTimer::singleShot(0, playlists, [this] { playlists->RefreshDue(); });
        } else if (pack)
            messagebox::Show(this, pack->Text(CLanguage::PlaylistLibraryNotOpened).arg(playlists->ErrorMessage()),
                             windowTitle(), messagebox::Icon::Warning);
    }
}

// Each bar gets the object name of its id so Bar can find it again later.
QToolBar* CChannelDlg::AddBar(int id)
{
    auto* bar = new QToolBar(this);
    bar->setObjectName(ObjectName(id));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setIconSize(QSize(24, 24));
    bar->setContentsMargins(0, 0, 0, 0);
    bar->layout()->setContentsMargins(0, 0, 0, 0);
    // With zero margins and spacing the bar's width is the sum of its buttons, which MeasureBars
    // relies on.
    bar->layout()->setSpacing(0);
    // No frame, handle or padding: the bar is exactly as wide as its buttons.
    bar->setStyleSheet(QStringLiteral("QToolBar { border: none; padding: 0px; spacing: 0px; }"));
    return bar;
}

// Every button starts disabled until a selection enables it, and a click goes to OnCommand with
// the button's id.
QToolButton* CChannelDlg::AddButton(QToolBar* bar, int id, const QString& icon, bool withText)
{
    auto* button = new QToolButton(bar);
    button->setObjectName(ObjectName(id));
    button->setAutoRaise(true);
    button->setIcon(QIcon(icon));
    button->setIconSize(QSize(24, 24));
    button->setToolButtonStyle(withText ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    button->setEnabled(false);
    bar->addWidget(button);
    connect(button, &QToolButton::clicked, this, [this, id] { OnCommand(id); });
    return button;
}

// Creates every child control and wires its signals; the views are stacked in one place and only
// one shows at a time.
void CChannelDlg::BuildControls()
{
    search = new ChannelSearchBox(pack, this);
    connect(search, &ChannelSearchBox::activeChanged, this, [this](bool active) { OnSearchActive(active); });
    // When the search is dismissed, the current tab's view comes back through SwitchTab.
    connect(search, &ChannelSearchBox::dismissed, this, [this] { SwitchTab(tabs->currentIndex()); });
    connect(search, &ChannelSearchBox::selectionChanged, this, [this] { OnSearchSelection(); });
    connect(search, &ChannelSearchBox::chosen, this,
            [this](const std::vector<ChannelRef>& channels, size_t index) { PlaySearchResult(channels, index); });
    auto* findKey = new QShortcut(QKeySequence::Find, this);
    // The Find key works anywhere in this window, not only when the field has the focus.
    findKey->setContext(Qt::WindowShortcut);
    connect(findKey, &QShortcut::activated, this, [this] { FocusSearch(); });

    tabs = new ChannelTabs(this);
    tabs->setObjectName("IDC_CHANNEL_TABS");
    tabs->setIconSize(QSize(16, 16));
    tabs->setDrawBase(false);
    // Both tabs stay in view in a narrow window: long captions are shortened
    // rather than scrolled away.
    tabs->setUsesScrollButtons(false);
    tabs->setElideMode(Qt::ElideRight);
    // Three tabs are added with empty captions; ApplyTexts fills them in, and SwitchTab treats
    // index 1 as the favourites tab.
    tabs->addTab(ProgramIcon(129), QString());
    tabs->addTab(ProgramIcon(130), QString());
    tabs->addTab(ProgramIcon(129), QString());
    // Every tab change goes through SwitchTab, which shows the matching view and bar.
    connect(tabs, &QTabBar::currentChanged, this, [this](int index) { SwitchTab(index); });
    // A tab clicked during a search brings the tabs' views back.
    connect(tabs, &QTabBar::tabBarClicked, this, [this] { search->Clear(); });

    // Only Play shows text beside its image; the other buttons are image-only.
    playBar = AddBar(IDC_PLAY_BAR);
    AddButton(playBar, ID_PLAY_SELECTED, ":/program/icon131.png", true);

    favoritesBar = AddBar(IDC_FAVORITES_BAR);
    // New favourite is the one button enabled from the start, since it needs no selection.
    AddButton(favoritesBar, ID_FAVORITE_NEW, ":/program/icon132.png", false)->setEnabled(true);
    AddButton(favoritesBar, ID_FAVORITE_DELETE, ":/program/icon133.png", false);
    AddButton(favoritesBar, ID_FAVORITE_UP, ":/program/icon134.png", false);
    AddButton(favoritesBar, ID_FAVORITE_DOWN, ":/program/icon135.png", false);
    // The favourites bar starts hidden because the first tab is the catalogue, which uses the add
    // bar.
    favoritesBar->hide();

    addBar = AddBar(IDC_ADD_BAR);
    AddButton(addBar, ID_ADD_TO_FAVORITES, ":/program/icon141.png", false);

    // A missing bundle leaves every image null: the views show no icons.
    channelIcons = std::make_unique<ChannelIcons>(folder);
    // Cleared first so the list holds exactly ChannelIcons::Count entries, indexed by image
    // number.
    channelImages.clear();
    for (int image = 0; image < ChannelIcons::Count; ++image)
        channelImages.append(channelIcons->ImageIcon(image));

    // The tree keeps references to the database and the image list, so both must live as long as
    // it does.
    tree = new CatalogueTree(database, channelImages, this);
    connect(tree->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { OnTreeSelection(); });
    // The tree opens and closes a group on a double click by itself.
    connect(tree, &QTreeView::doubleClicked, this, [this] { PlayChannel(); });

    list = new QListWidget(this);
    list->setObjectName("IDC_FAVORITES_LIST");
    list->setViewMode(QListView::ListMode);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setIconSize(QSize(16, 16));
    list->setUniformItemSizes(true);
    list->hide();
    connect(list, &QListWidget::itemSelectionChanged, this, [this] { OnListSelection(); });
    // A double click on a favourite plays it like the Play button.
    connect(list, &QListWidget::itemDoubleClicked, this, [this] { PlayFavorite(); });
    // A favourite's tooltip: now and next on it, matched by its name.
    list->viewport()->installEventFilter(this);

    playlists = new PlaylistTree(pack, channelImages, this);
    playlists->hide();
    connect(playlists, &PlaylistTree::listChosen, this, &CChannelDlg::listChosen);
    connect(playlists, &PlaylistTree::selectionChanged, this, [this] { OnPlaylistSelection(); });
    connect(playlists, &PlaylistTree::addPlaylistWanted, this, [this] { AddPlaylist(); });
    connect(playlists, &PlaylistTree::playWanted, this, [this] { OnCommand(ID_PLAY_SELECTED); });
    connect(playlists, &PlaylistTree::favouriteWanted, this, [this] { AddPlaylistChannelToFavorites(); });
    // Drops are accepted at the dialog level; dragEnterEvent and dropEvent decide which payloads
    // count.
    setAcceptDrops(true);

    // Typing into a view starts a search with what was typed.
    search->Watch(tree);
    search->Watch(list);
    search->Watch(playlists);
    // The tree is raised last so it is on top of the shared view place, matching the first tab.
    tree->raise();
}

// Looks the button up by object name on every call; a null result would crash the callers, so
// every id used must have been made by AddButton.
QToolButton* CChannelDlg::Button(int id) const
{
    return findChild<QToolButton*>(ObjectName(id));
}

// Same lookup as Button, for the bars made by AddBar.
QToolBar* CChannelDlg::Bar(int id) const
{
    return findChild<QToolBar*>(ObjectName(id));
}

// Without a language pack the captions and tooltips stay as built, empty.
void CChannelDlg::ApplyTexts()
{
    if (!pack)
        return;
    RunLabelling(this, [this] {
        // Dialog lines are read by their position in the Line enum, so that enum must follow the
        // order of the "ChannelDialog" section.
        const auto line = [this](int index) { return pack->Line(CLanguage::ChannelDialog, index); };
        setWindowTitle(line(Caption));
        search->ApplyTexts();
        tabs->setTabText(0, line(CatalogueTab));
        tabs->setTabText(1, line(FavoritesTab));
        tabs->setTabText(TabPlaylists, pack->Text(CLanguage::PlaylistsTab));
        Button(ID_PLAY_SELECTED)->setText(line(PlayText));
        Button(ID_PLAY_SELECTED)->setToolTip(line(PlayTip));
        Button(ID_ADD_TO_FAVORITES)->setToolTip(line(AddTip));
        Button(ID_FAVORITE_DELETE)->setToolTip(line(DeleteTip));
        Button(ID_FAVORITE_UP)->setToolTip(line(UpTip));
        Button(ID_FAVORITE_DOWN)->setToolTip(line(DownTip));
        Button(ID_FAVORITE_NEW)->setToolTip(line(NewTip));
    });
}

// Play is switched to each style in turn to measure both widths, then put back as it was, so
// measuring leaves the shown style unchanged.
void CChannelDlg::MeasureBars()
{
    QToolButton* play = Button(ID_PLAY_SELECTED);
    const Qt::ToolButtonStyle shown = play->toolButtonStyle();
    play->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    widths.play = play->sizeHint().width();
    play->setToolButtonStyle(Qt::ToolButtonIconOnly);
    widths.playImage = play->sizeHint().width();
    play->setToolButtonStyle(shown);
    // The favourites bar is taken as four buttons the size of the new-favourite button.
    widths.favorites = 4 * Button(ID_FAVORITE_NEW)->sizeHint().width();
    widths.add = Button(ID_ADD_TO_FAVORITES)->sizeHint().width();
    // The minimum size depends on the measured bars and the field height, so it is taken again
    // whenever the texts change.
    setMinimumSize(BrowserLayout::MinimumSize(widths, search->Field()->sizeHint().height()));
}

// Places every control for the current client size; the tree, the list, the playlists and the
// search results all get the same rectangle, and visibility decides which one is seen.
void CChannelDlg::Layout()
{
    const BrowserLayout layout =
        BrowserLayout::Compute(width(), height(), widths, search->Field()->sizeHint().height());
    search->Field()->setGeometry(layout.search);
    tabs->setGeometry(layout.tabs);
    tree->setGeometry(layout.view);
    list->setGeometry(layout.view);
    playlists->setGeometry(layout.view);
    search->Results()->setGeometry(layout.view);
    PlaceBars();
}

void CChannelDlg::PlaceBars()
{
    // Only the bar fields of a default layout are filled; the other rectangles are not used here.
    BrowserLayout layout;
    BrowserLayout::PlaceBars(width(), height(), widths, layout);
    // Play drops its text when the window is too narrow for it beside the other bar, as
    // BrowserLayout decides.
    Button(ID_PLAY_SELECTED)->setToolButtonStyle(layout.playText ? Qt::ToolButtonTextBesideIcon
                                                                 : Qt::ToolButtonIconOnly);
    playBar->setGeometry(layout.playBar);
    favoritesBar->setGeometry(layout.favoritesBar);
    addBar->setGeometry(layout.addBar);
}

// Out-of-range image numbers, including negative ones, give a null icon rather than reading past
// the list.
QIcon CChannelDlg::Image(int image) const
{
    return image >= 0 && image < channelImages.size() ? channelImages[image] : QIcon();
}

// The tree is rebuilt from the groups with captions from the language pack; without a pack it is
// left untouched.
void CChannelDlg::FillGroups()
{
    if (!pack)
        return;
    // Updates are off during the build so the tree is not repainted for each group.
    tree->setUpdatesEnabled(false);
    RunLabelling(this, [this] {
        tree->Build([this](const ChannelGroup& group) { return pack->Line(group.section, group.line); });
    });
    tree->setUpdatesEnabled(true);
}

// The list is single-selection, so the first selected item is the only one; -1 means nothing is
// selected.
int CChannelDlg::SelectedRow() const
{
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.first());
}

void CChannelDlg::OnTreeSelection()
{
    // Play and add are enabled only for a channel row, never for a group row or an empty
    // selection.
    const QModelIndex item = tree->SelectedRow();
    const bool channel = item.isValid() && !IsGroup(item);
    Button(ID_PLAY_SELECTED)->setEnabled(channel);
    Button(ID_ADD_TO_FAVORITES)->setEnabled(channel);
    // Play acts on the search results while they show.
    OnSearchSelection();
}

void CChannelDlg::OnListSelection()
{
    // Play, delete, up and down all follow whether a favourite is selected; new favourite is left
    // as it is.
    const bool selected = SelectedRow() >= 0;
    for (int id : {ID_PLAY_SELECTED, ID_FAVORITE_DELETE, ID_FAVORITE_UP, ID_FAVORITE_DOWN})
        Button(id)->setEnabled(selected);
    // Play acts on the search results while they show.
    OnSearchSelection();
}

void CChannelDlg::OnPlaylistSelection()
{
    // The playlist tree may signal while its tab is not shown; its selection must not change the
    // buttons of another tab.
    if (tabs->currentIndex() != TabPlaylists)
        return;
    const bool channel = playlists->SelectedChannel().has_value();
    Button(ID_PLAY_SELECTED)->setEnabled(channel);
    Button(ID_ADD_TO_FAVORITES)->setEnabled(channel);
    // Play acts on the search results while they show.
    OnSearchSelection();
}

// Shows the view and bar for tab `index` (the playlists tab, 1 for favourites, otherwise the
// catalogue) and enables Play for its selection; `focus` is false when the cursor must stay in the
// search field.
void CChannelDlg::SwitchTab(int index, bool focus)
{
    if (search->IsActive()) {
        // The results keep the tabs' place until the field is cleared.
        OnSearchActive(true);
        return;
    }
    search->Results()->hide();
    // The playlists tab uses the add bar, like the catalogue tab.
    if (index == TabPlaylists) {
        favoritesBar->hide();
        addBar->show();
        tree->hide();
        list->hide();
        playlists->show();
        playlists->raise();
        if (focus)
            playlists->setFocus();
        OnPlaylistSelection();
    } else if (index == 1) {
        playlists->hide();
        // Only Play is set here; delete and the moves keep the state the last list selection gave
        // them.
        Button(ID_PLAY_SELECTED)->setEnabled(SelectedRow() >= 0);
        favoritesBar->show();
        addBar->hide();
        tree->hide();
        list->show();
        list->raise();
        if (focus)
            list->setFocus();
    } else {
        // With nothing selected Play stays enabled and does nothing.
        const QModelIndex item = tree->SelectedRow();
        Button(ID_PLAY_SELECTED)->setEnabled(!item.isValid() || !IsGroup(item));
        favoritesBar->hide();
        addBar->show();
        list->hide();
        playlists->hide();
        tree->show();
        tree->raise();
        if (focus)
            tree->setFocus();
    }
}

// On true, hides every tab view and both side bars and shows the results in their place; on false,
// hands back to SwitchTab without moving the focus.
void CChannelDlg::OnSearchActive(bool active)
{
    if (!active) {
        // The cursor stays in the field: the user may type again.
        SwitchTab(tabs->currentIndex(), false);
        return;
    }
    // A view that loses its place hands the focus to the field, not to the
    // next control.
    if (!search->Field()->hasFocus() && isActiveWindow())
        search->Field()->setFocus(Qt::OtherFocusReason);
    tree->hide();
    list->hide();
    playlists->hide();
    favoritesBar->hide();
    addBar->hide();
    // Only the Play bar stays in view beside the results, and OnSearchSelection then sets Play
    // from the selected hit.
    search->Results()->show();
    search->Results()->raise();
    OnSearchSelection();
}

void CChannelDlg::OnSearchSelection()
{
    // Outside a search Play belongs to the tab's view, so this does nothing.
    if (search->IsActive())
        Button(ID_PLAY_SELECTED)->setEnabled(search->SelectedHit().has_value());
}

// The Find key may fire before Create, when the search box does not exist yet.
void CChannelDlg::FocusSearch()
{
    if (!created)
        return;
    search->Focus();
}

// Takes the list by value so the addresses can be filled in before it is moved into the ZapList.
void CChannelDlg::PlaySearchResult(std::vector<ChannelRef> channels, size_t index)
{
    // A catalogue hit carries its id; its address is deciphered here, so
    // the list plays without the catalogue.
    for (ChannelRef& channel : channels) {
        // Only catalogue hits without an address are looked up; hits from favourites or playlists
        // keep theirs.
        if (channel.source == ChannelSource::Catalogue && channel.address.isEmpty())
            channel.address = database.GetUrl(int(channel.id));
    }
    emit searchResultChosen(ZapList(std::move(channels)), index);
}

// Routes each button id to its action; unknown ids are ignored.
void CChannelDlg::OnCommand(int id)
{
    switch (id) {
    // Play follows what is shown: the search results first, then the playlists, the catalogue tree
    // at tab 0, and the favourites otherwise.
    case ID_PLAY_SELECTED:
        if (search->IsActive())
            search->PlaySelected();
        else if (tabs->currentIndex() == TabPlaylists)
            playlists->PlaySelected();
        else if (tabs->currentIndex() == 0)
            PlayChannel();
        else
            PlayFavorite();
        break;
    case ID_FAVORITE_NEW:
        NewFavorite();
        break;
    case ID_FAVORITE_DELETE:
        DeleteFavorite();
        break;
    case ID_FAVORITE_UP:
        MoveFavorite(-1);
        break;
    case ID_FAVORITE_DOWN:
        MoveFavorite(1);
        break;
    case ID_ADD_TO_FAVORITES:
        // On the playlists tab the add button copies the selected playlist channel; elsewhere it
        // adds the selected catalogue channel.
        if (tabs->currentIndex() == TabPlaylists)
            AddPlaylistChannelToFavorites();
        else
            AddToFavorites();
        break;
    default:
        break;
    }
}

// Plays the selected catalogue channel with its whole group as the zap list; group rows and rows
// with id 0 do nothing.
void CChannelDlg::PlayChannel()
{
    const QModelIndex item = tree->SelectedRow();
    if (!item.isValid() || IsGroup(item))
        return;
    const int id = item.data(DataRole).toInt();
    if (id == 0)
        return;
    const auto [channels, index] = GroupList(item);
    emit listChosen(channels, index);
}

// Gives the zap list for a catalogue channel: every channel of its genre or country group, and the
// chosen channel's position in it.
std::pair<ZapList, size_t> CChannelDlg::GroupList(const QModelIndex& item) const
{
    const qint64 chosenId = item.data(DataRole).toInt();
    const auto refOf = [](qint64 id, const QString& name) {
        ChannelRef ref;
        ref.source = ChannelSource::Catalogue;
        ref.id = id;
        ref.name = name;
        return ref;
    };
    const QModelIndex groupIndex = item.parent();
    // The group's id is read with the GROUP_LOADED bit masked off, so a loaded group is still
    // found by its id.
    const ChannelGroup* group =
        groupIndex.isValid() ? ChannelGroups::Find(groupIndex.data(DataRole).toInt() & ~GROUP_LOADED) : nullptr;
    // A channel outside a group, or in a group with no genre or country query, plays alone at
    // position 0.
    if (!group || group->query == ChannelGroup::None)
        return {ZapList({refOf(chosenId, item.data().toString())}), 0};
    // The whole group, not only the pages the view has read so far; addresses
    // are deciphered only for the channels that play.
    const auto column = group->query == ChannelGroup::Genre ? CDBase::GroupColumn::Genre
                                                            : CDBase::GroupColumn::Country;
    std::vector<ChannelRef> channels;
    size_t index = 0;
    CDBase::PageCursor cursor;
    // Reading stops at the first page that comes back with fewer than 4096 channels; e.g. 9000
    // channels take reads of 4096, 4096 and 808, while exactly 8192 take a third read that returns
    // 0.
    constexpr int page = 4096;
    while (database.ReadPage(column, QString::fromLatin1(group->key), cursor, page,
                             [&](qint64 id, QByteArrayView utf8Name) {
                                 if (id == 0)
                                     return;
                                 // If the chosen id never appears, index stays 0 and the list
                                 // starts at its first channel.
                                 if (id == chosenId)
                                     index = channels.size();
                                 channels.push_back(refOf(id, channelname::Cut(QString::fromUtf8(utf8Name))));
                             }) == page) {
    }
    // An empty read falls back to the chosen channel alone, so the list is never empty.
    if (channels.empty())
        return {ZapList({refOf(chosenId, item.data().toString())}), 0};
    return {ZapList(std::move(channels)), index};
}

// Builds a zap list of all favourites, each identified by its row; with no favourites object the
// list is empty.
ZapList CChannelDlg::FavoritesList() const
{
    std::vector<ChannelRef> channels;
    if (favorites) {
        channels.reserve(size_t(favorites->Size()));
        for (int row = 0; row < favorites->Size(); ++row) {
            ChannelRef ref;
            ref.source = ChannelSource::Favorite;
            ref.id = row;
            ref.name = channelname::Cut(favorites->favoriteNames[row]);
            // Taken now: the list may change while zapping goes on.
            ref.address = favoriterules::PlayAddress(*favorites, row);
            channels.push_back(std::move(ref));
        }
    }
    return ZapList(std::move(channels));
}

// Turns a channel reference into a playable channel through the database, the favourites and the
// playlist library, the last only while it is open.
Channel CChannelDlg::Resolve(const ChannelRef& channel) const
{
    Channel resolved =
        ChannelResolver(&database, favorites, playlists && playlists->IsOpen() ? &playlists->Library() : nullptr)
            .Resolve(channel);
    // A typed-in favourite may have come from a playlist with header fields.
    if (channel.source == ChannelSource::Favorite && resolved.origin == streamaddress::Origin::User && playlists
        && resolved.headers.IsEmpty())
        resolved.headers = playlists->FavoriteHeadersFor(resolved.address);
    // A playlist channel's guide is found by its id in the playlist; other
    // channels are matched by name.
    if (channel.source == ChannelSource::Playlist && !resolved.address.isEmpty()) {
        // These members change inside a const method, so they must be mutable; GuideChannelFor
        // uses them to tell the last playlist channel from others.
        playlistChoiceAddress = resolved.address;
        playlistChoiceId = channel.id;
    }
    return resolved;
}

// Plays the selected favourite with the whole favourites list, starting at its row.
void CChannelDlg::PlayFavorite()
{
    const int row = SelectedRow();
    if (row < 0 || !favorites)
        return;
    // A Data text that yields no address plays nothing rather than an empty address.
    const QString address = favoriterules::PlayAddress(*favorites, row);
    if (address.isEmpty())
        return;
    emit listChosen(FavoritesList(), size_t(row));
}

// Adds one list item per favourite in order, so list rows and favourite rows stay in step; callers
// that refill must clear the list first.
void CChannelDlg::FillFavorites()
{
    if (!favorites)
        return;
    list->setUpdatesEnabled(false);
    for (int i = 0; i < favorites->Size(); ++i)
        new QListWidgetItem(Image(favorites->favoriteIcons[i]), channelname::Cut(favorites->favoriteNames[i]), list);
    list->setUpdatesEnabled(true);
}

// The new item is selected and scrolled into view, which also runs OnListSelection and enables the
// favourite buttons.
void CChannelDlg::AppendListItem(const QString& name, int image)
{
    auto* item = new QListWidgetItem(Image(image), channelname::Cut(name), list);
    list->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
    list->scrollToItem(item);
}

// favoritesChanged is emitted even when there is no data folder to write to.
void CChannelDlg::SaveFavorites()
{
    if (favorites)
        emit favoritesChanged();
    // Written at every change, so nothing added is lost to a crash or a kill.
    if (!favorites || dataFolder.isEmpty())
        return;
    QString reason;
    // A failed write is reported with the file path and the reason, and the favourites in memory
    // are kept.
    if (!favorites->SaveFavorites(dataFolder, &reason))
        emit favoritesNotSaved(CFavorites::FilePath(dataFolder), reason);
}

// The catalogue channel is stored with its encoded address data rather than an address, and with
// its group's image.
void CChannelDlg::AddToFavorites()
{
    const QModelIndex item = tree->SelectedRow();
    if (!item.isValid() || IsGroup(item) || !favorites)
        return;
    const int id = item.data(DataRole).toInt();
    if (id == 0)
        return;
    // One click adds one entry; selecting a channel again enables it.
    Button(ID_ADD_TO_FAVORITES)->setEnabled(false);
    // A channel without a parent group gets image 0.
    const int image = item.parent().isValid() ? item.parent().data(ImageRole).toInt() : 0;
    const QString name = item.data().toString();
    favorites->Append(name, image, database.GetUrlData(id), QString());
    AppendListItem(name, image);
    SaveFavorites();
}

// Copies the selected playlist channel into the favourites as a typed-in entry, with its address
// and the typed-in icon.
void CChannelDlg::AddPlaylistChannelToFavorites()
{
    const std::optional<Channel> channel = playlists->SelectedChannel();
    if (!channel || !favorites)
        return;
    Button(ID_ADD_TO_FAVORITES)->setEnabled(false);
    // As the add-channel dialog adds it: a name and the address typed in.
    favorites->Append(channel->name, CFavorites::TypedInIcon, QByteArray(), channel->address);
    // Favorites.xml has no room for the header fields: the library keeps them.
    playlists->RememberFavoriteHeaders(channel->address, channel->headers);
    AppendListItem(channel->name, CFavorites::TypedInIcon);
    SaveFavorites();
}

// The window is shown and the playlists tab chosen before the dialog runs, and both stay so if the
// dialog is cancelled.
void CChannelDlg::AddPlaylist()
{
    if (!created)
        return;
    ShowAndFocus();
    // The new playlist shows in its tab, not behind search results.
    search->Clear();
    tabs->setCurrentIndex(TabPlaylists);
    CDlgAddPlaylist dialog(pack, this);
    if (modal::RunDialog(dialog) != QDialog::Accepted)
        return;
    // The name and source come from the accepted dialog.
    playlists->Add(dialog.playlistName, dialog.source);
}

// Returns false when the payload holds no playlist sources or the window is not built, so
// dropEvent leaves the drop unaccepted.
bool CChannelDlg::AddDroppedPlaylists(const QMimeData& data)
{
    const QStringList sources = CDlgAddPlaylist::DroppedSources(data);
    if (sources.isEmpty() || !created)
        return false;
    AddPlaylistSources(sources);
    return true;
}

// Each source is added under the name NameFor derives from it; before Create nothing happens.
void CChannelDlg::AddPlaylistSources(const QStringList& sources)
{
    if (!created)
        return;
    ShowAndFocus();
    // The new playlist shows in its tab, not behind search results.
    search->Clear();
    tabs->setCurrentIndex(TabPlaylists);
    for (const QString& source : sources)
        playlists->Add(CDlgAddPlaylist::NameFor(source), source);
}

// Guides live with the playlist tree, so there are none before BuildControls.
GuideService* CChannelDlg::Guides() const
{
    return playlists ? playlists->Guides() : nullptr;
}

// Hooks the guides to the catalogue tree so its channels show now-and-next texts; without guides
// the tree shows none.
void CChannelDlg::ShowGuideInCatalogue()
{
    GuideService* guides = Guides();
    if (!guides)
        return;
    // Catalogue channels are matched to the guides by name.
    tree->Groups()->SetGuideLookup([guides](qint64, const QString& name) {
        ChannelGroupModel::GuideTexts texts = guides->ChannelTexts(0, name);
        texts.tip = PlainToolTip(texts.tip);
        return texts;
    });
    // A guide change tells the group model to refresh the texts it shows.
    connect(guides, &GuideService::guideChanged, tree->Groups(), &ChannelGroupModel::GuideChanged);
}

// Uses the playlist id only when the channel's address is that of the playlist channel Resolve
// last saw; any other channel is matched by name with id 0.
std::optional<qint64> CChannelDlg::GuideChannelFor(const Channel& channel)
{
    GuideService* guides = Guides();
    if (!guides || channel.address.isEmpty())
        return std::nullopt;
    const bool fromPlaylist = playlistChoiceId != 0 && channel.address == playlistChoiceAddress;
    return guides->GuideChannel(fromPlaylist ? playlistChoiceId : 0, channel.name);
}

// Now-and-next text for the channel at the guides' current time; empty without guides.
QString CChannelDlg::NowNextFor(const Channel& channel)
{
    GuideService* guides = Guides();
    return guides ? guides->NowNextText(GuideChannelFor(channel), guides->Now()) : QString();
}

// Handles tooltips over the favourites list itself and passes every other event on to QDialog.
bool CChannelDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ToolTip && watched == list->viewport() && favorites) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QListWidgetItem* item = list->itemAt(help->pos());
        const int row = item ? list->row(item) : -1;
        GuideService* guides = Guides();
        // The row is checked against the favourites size as well as the list, so a list out of
        // step with the favourites reads no bad row.
        const QString tip = guides && row >= 0 && row < favorites->Size()
                                ? guides->ChannelTexts(0, favorites->favoriteNames[row]).tip
                                : QString();
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), PlainToolTip(tip), list->viewport(), list->visualItemRect(item));
        // Tooltip events on the viewport are always consumed here, so the list's own item tooltips
        // never show.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The sources dialog is made once and shown again on later calls; it belongs to the owner window
// when there is one.
void CChannelDlg::ShowGuideSources()
{
    GuideService* guides = Guides();
    if (!guides)
        return;
    // Kept in guideSources so RefreshTexts can retranslate the same dialog.
    if (!guideSources)
        guideSources = new GuideSourcesDlg(*guides, pack, parentWidget() ? parentWidget() : this);
    guideSources->show();
    guideSources->raise();
    guideSources->activateWindow();
}

void CChannelDlg::ShowProgramme(const Channel& channel)
{
    GuideService* guides = Guides();
    if (!guides)
        return;
    // The window and its guideChanged connection are made once per language; RefreshTexts deletes
    // the window, and Qt drops the connection with it.
    if (!programme) {
        programme = new ProgrammeWindow(*guides, pack, parentWidget() ? parentWidget() : this);
        connect(guides, &GuideService::guideChanged, programme, [this] {
            // The lambda reads programmeChannel when the guide changes, so the reload is for the
            // channel shown last, not the first one.
            if (programme->isVisible())
                programme->Reload(ProgrammeTitle(programmeChannel), GuideChannelFor(programmeChannel));
        });
    }
    programmeChannel = channel;
    programme->ShowChannel(ProgrammeTitle(channel), GuideChannelFor(channel));
    programme->show();
    programme->raise();
    programme->activateWindow();
}

// Moves the Programme window to the playing channel only while it is shown; a hidden or unbuilt
// window is left alone.
void CChannelDlg::FollowPlayingChannel(const Channel& channel)
{
    if (!programme || !programme->isVisible())
        return;
    programmeChannel = channel;
    programme->ShowChannel(ProgrammeTitle(channel), GuideChannelFor(channel));
}

void CChannelDlg::dragEnterEvent(QDragEnterEvent* event)
{
    // A drag is accepted only if it carries playlist sources; other drags are refused.
    if (!CDlgAddPlaylist::DroppedSources(*event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void CChannelDlg::dropEvent(QDropEvent* event)
{
    if (AddDroppedPlaylists(*event->mimeData()))
        event->acceptProposedAction();
}

// Asks for a name and address and adds them as a typed-in favourite; a cancelled dialog adds
// nothing.
void CChannelDlg::NewFavorite()
{
    if (!favorites)
        return;
    CDlgAdd dialog(pack, this);
    const int result = modal::RunDialog(dialog);
    if (result != QDialog::Accepted)
        return;
    favorites->Append(dialog.channelName, CFavorites::TypedInIcon, QByteArray(), dialog.streamUrl);
    AppendListItem(dialog.channelName, CFavorites::TypedInIcon);
    SaveFavorites();
}

// Removes the selected favourite from the favourites and the list and selects the row that takes
// its place.
void CChannelDlg::DeleteFavorite()
{
    const int row = SelectedRow();
    // The address is read before Remove, while the row still points at the favourite being
    // removed.
    const QString address = favorites && row >= 0 && row < favorites->Size() ? favorites->favoriteUrls[row] : QString();
    if (row < 0 || !favorites || !favorites->Remove(row))
        return;
    // The header fields kept for its address go with the last favourite of it.
    if (!address.isEmpty() && !favorites->favoriteUrls.contains(address))
        playlists->RememberFavoriteHeaders(address, {});
    // The list item goes only after Remove succeeded, so the list and the favourites stay the same
    // length.
    delete list->takeItem(row);
    // RowAfterDelete gives a negative row when nothing is left to select.
    const int next = favoriterules::RowAfterDelete(row, list->count());
    if (next >= 0)
        list->setCurrentRow(next, QItemSelectionModel::ClearAndSelect);
    else
        list->clearSelection();
    // Runs OnListSelection so the buttons follow the new selection or its absence.
    OnListSelection();
    SaveFavorites();
}

// Moves the selected favourite one place by `step`, -1 up or 1 down.
void CChannelDlg::MoveFavorite(int step)
{
    const int row = SelectedRow();
    // A negative target means there is no move to make, and nothing changes.
    const int target = favoriterules::MoveTarget(row, list->count(), step);
    if (target < 0 || !favorites || !favorites->Swap(row, target))
        return;
    // The favourites are swapped first and the list item is moved only when Swap succeeded, so
    // both keep the same order.
    QListWidgetItem* item = list->takeItem(row);
    list->insertItem(target, item);
    list->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
    list->scrollToItem(item);
    OnListSelection();
    SaveFavorites();
}

// Applies a new language: texts, bar widths and places, then every view is filled again with the
// new captions.
void CChannelDlg::RefreshTexts()
{
    if (!created)
        return;
    ApplyTexts();
    // The Play text's width changes with the language, so the bars are measured and placed again.
    MeasureBars();
    PlaceBars();

    FillGroups();
    list->setUpdatesEnabled(false);
    // The list is cleared first because FillFavorites only appends.
    list->clear();
    FillFavorites();
    list->setUpdatesEnabled(true);
    playlists->Rebuild();
    if (guideSources)
        guideSources->Retranslate();
    // Built again in the new language when next asked for.
    delete programme;
    programme = nullptr;
    // Nothing is selected in either view now: Play, add, delete and the
    // moves stay disabled until something is selected again.
    OnTreeSelection();
    OnListSelection();
}

// Places the window from saved settings, checked against today's screens and the minimum size,
// then records the rectangle it now has.
void CChannelDlg::PlaceAt(const SettingsRect& saved)
{
    // A saved place that is out of reach or does not fit today's screens
    // gives way to the first-start place.
    placer.Place(frameplacement::StartPlace(saved, minimumSize(), frameplacement::AvailableScreens(),
                                            CSettings::firstChannelRect));
    RecordRect();
}

// Records the rectangle once the placer says the window frame may be known.
void CChannelDlg::FitPendingPlace()
{
    if (placer.FrameMayBeKnown())
        RecordRect();
}

// Brings the window up and gives the focus to whichever view is shown, the search field first when
// a search is on.
void CChannelDlg::ShowAndFocus()
{
    if (!created)
        return;
    show();
    raise();
    activateWindow();
    if (search->IsActive())
        search->Field()->setFocus();
    else if (tabs->currentIndex() == TabPlaylists)
        playlists->setFocus();
    else if (tabs->currentIndex() == 1)
        list->setFocus();
    else
        tree->setFocus();
}

// lastRect holds the window's restored rectangle, not its maximised or minimised one.
void CChannelDlg::RecordRect()
{
    lastRect = frameplacement::FromRect(frameplacement::Restored(this));
}

void CChannelDlg::DestroyWindow()
{
    // Hiding records the place; a window hidden earlier keeps the one it had.
    hide();
}

// Closing only hides the window; the controls and their state are kept for the next show.
void CChannelDlg::accept()
{
    hide();
}

void CChannelDlg::reject()
{
    hide();
}

// Return and Enter hide the window instead of going to QDialog's default button handling.
void CChannelDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Layout runs only after Create, since before it there are no controls to place.
void CChannelDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (created)
        Layout();
    // A hidden window's size changes are not recorded, so it keeps the place it had when it was
    // hidden.
    if (isVisible())
        RecordRect();
    FitPendingPlace();
}

void CChannelDlg::moveEvent(QMoveEvent* event)
{
    QDialog::moveEvent(event);
    if (isVisible())
        RecordRect();
    FitPendingPlace();
}

void CChannelDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FitPendingPlace();
}

// The rectangle is recorded before the base class hides the window.
void CChannelDlg::hideEvent(QHideEvent* event)
{
    RecordRect();
    QDialog::hideEvent(event);
}
