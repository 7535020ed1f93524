#include "browser/CChannelDlg.h"

#include "browser/CDlgAdd.h"
#include "browser/CDlgAddPlaylist.h"
#include "browser/PlaylistTree.h"
#include "catalogue/CFavorites.h"
#include "browser/ChannelIcons.h"
#include "catalogue/ChannelName.h"
#include "catalogue/FavoriteRules.h"
#include "gui/DialogUnits.h"
#include "gui/FramePlacement.h"
#include "gui/MessageBox.h"
#include "gui/Modal.h"
#include "settings/CLanguage.h"
#include "settings/Labelling.h"

#include <QHeaderView>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTimer>
#include <QLayout>
#include <QListWidget>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <map>

namespace {

// Lines of the "ChannelDialog" section.
enum Line { Caption, CatalogueTab, FavoritesTab, PlayText, PlayTip, AddTip, DeleteTip, UpTip, DownTip, NewTip };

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

QIcon ProgramIcon(int number)
{
    return QIcon(QStringLiteral(":/program/icon%1.png").arg(number));
}

// Tabs of a fixed item height.
class ChannelTabs : public QTabBar {
public:
    using QTabBar::QTabBar;

protected:
    QSize tabSizeHint(int index) const override
    {
        QSize size = QTabBar::tabSizeHint(index);
        size.setHeight(20);
        return size;
    }
};

bool IsGroup(const QTreeWidgetItem* item)
{
    return item->data(0, CChannelDlg::GroupRole).toBool();
}

} // namespace

CChannelDlg::CChannelDlg()
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName("IDD_CHANNELS");
}

CChannelDlg::~CChannelDlg() = default;

void CChannelDlg::Create(QWidget* owner)
{
    if (created)
        return;
    created = true;
    // An owned window: its own top-level window, kept above its owner.
    setParent(owner, windowFlags());
    const DialogUnits du(font());
    resize(du.X(templateWidth), du.Y(templateHeight));
    setWindowIcon(ProgramIcon(128));

    BuildControls();
    ApplyTexts();
    MeasureBars();
    Layout();
    database.Open();
    FillGroups();
    FillFavorites();
    if (!libraryPath.isEmpty()) {
        if (playlists->Open(libraryPath))
            // After the window is up: a refresh never delays the start.
            QTimer::singleShot(0, playlists, [this] { playlists->RefreshDue(); });
        else if (pack)
            messagebox::Show(this, pack->Text(CLanguage::PlaylistLibraryNotOpened).arg(playlists->ErrorMessage()),
                             windowTitle(), messagebox::Icon::Warning);
    }
}

QToolBar* CChannelDlg::AddBar(int id)
{
    auto* bar = new QToolBar(this);
    bar->setObjectName(ObjectName(id));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setIconSize(QSize(24, 24));
    bar->setContentsMargins(0, 0, 0, 0);
    bar->layout()->setContentsMargins(0, 0, 0, 0);
    bar->layout()->setSpacing(0);
    // No frame, handle or padding: the bar is exactly as wide as its buttons.
    bar->setStyleSheet(QStringLiteral("QToolBar { border: none; padding: 0px; spacing: 0px; }"));
    return bar;
}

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

void CChannelDlg::BuildControls()
{
    tabs = new ChannelTabs(this);
    tabs->setObjectName("IDC_CHANNEL_TABS");
    tabs->setIconSize(QSize(16, 16));
    tabs->setDrawBase(false);
    // Both tabs stay in view in a narrow window: long captions are shortened
    // rather than scrolled away.
    tabs->setUsesScrollButtons(false);
    tabs->setElideMode(Qt::ElideRight);
    tabs->addTab(ProgramIcon(129), QString());
    tabs->addTab(ProgramIcon(130), QString());
    tabs->addTab(ProgramIcon(129), QString());
    connect(tabs, &QTabBar::currentChanged, this, [this](int index) { SwitchTab(index); });

    playBar = AddBar(IDC_PLAY_BAR);
    AddButton(playBar, ID_PLAY_SELECTED, ":/program/icon131.png", true);

    favoritesBar = AddBar(IDC_FAVORITES_BAR);
    AddButton(favoritesBar, ID_FAVORITE_NEW, ":/program/icon132.png", false)->setEnabled(true);
    AddButton(favoritesBar, ID_FAVORITE_DELETE, ":/program/icon133.png", false);
    AddButton(favoritesBar, ID_FAVORITE_UP, ":/program/icon134.png", false);
    AddButton(favoritesBar, ID_FAVORITE_DOWN, ":/program/icon135.png", false);
    favoritesBar->hide();

    addBar = AddBar(IDC_ADD_BAR);
    AddButton(addBar, ID_ADD_TO_FAVORITES, ":/program/icon141.png", false);

    // A missing bundle leaves every image null: the views show no icons.
    channelIcons = std::make_unique<ChannelIcons>(folder);
    channelImages.clear();
    for (int image = 0; image < ChannelIcons::Count; ++image)
        channelImages.append(channelIcons->ImageIcon(image));

    tree = new QTreeWidget(this);
    tree->setObjectName("IDC_CHANNEL_TREE");
    tree->setColumnCount(1);
    tree->setHeaderHidden(true);
    // Long names scroll sideways instead of being cut short.
    tree->header()->setStretchLastSection(false);
    tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    tree->setRootIsDecorated(true);
    tree->setIconSize(QSize(16, 16));
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    // Every row has the same height: large groups lay out without measuring.
    tree->setUniformRowHeights(true);
    connect(tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { LoadGroup(item); });
    connect(tree, &QTreeWidget::itemSelectionChanged, this, [this] { OnTreeSelection(); });
    connect(tree, &QTreeWidget::itemDoubleClicked, this, [this] { PlayChannel(); });

    list = new QListWidget(this);
    list->setObjectName("IDC_FAVORITES_LIST");
    list->setViewMode(QListView::ListMode);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setIconSize(QSize(16, 16));
    list->setUniformItemSizes(true);
    list->hide();
    connect(list, &QListWidget::itemSelectionChanged, this, [this] { OnListSelection(); });
    connect(list, &QListWidget::itemDoubleClicked, this, [this] { PlayFavorite(); });

    playlists = new PlaylistTree(pack, channelImages, this);
    playlists->hide();
    connect(playlists, &PlaylistTree::channelChosen, this, &CChannelDlg::channelChosen);
    connect(playlists, &PlaylistTree::selectionChanged, this, [this] { OnPlaylistSelection(); });
    connect(playlists, &PlaylistTree::addPlaylistWanted, this, [this] { AddPlaylist(); });
    connect(playlists, &PlaylistTree::playWanted, this, [this] { OnCommand(ID_PLAY_SELECTED); });
    connect(playlists, &PlaylistTree::favouriteWanted, this, [this] { AddPlaylistChannelToFavorites(); });
    setAcceptDrops(true);

    tree->raise();
}

QToolButton* CChannelDlg::Button(int id) const
{
    return findChild<QToolButton*>(ObjectName(id));
}

QToolBar* CChannelDlg::Bar(int id) const
{
    return findChild<QToolBar*>(ObjectName(id));
}

void CChannelDlg::ApplyTexts()
{
    if (!pack)
        return;
    RunLabelling(this, [this] {
        const auto line = [this](int index) { return pack->Line(CLanguage::ChannelDialog, index); };
        setWindowTitle(line(Caption));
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

void CChannelDlg::MeasureBars()
{
    QToolButton* play = Button(ID_PLAY_SELECTED);
    const Qt::ToolButtonStyle shown = play->toolButtonStyle();
    play->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    widths.play = play->sizeHint().width();
    play->setToolButtonStyle(Qt::ToolButtonIconOnly);
    widths.playImage = play->sizeHint().width();
    play->setToolButtonStyle(shown);
    widths.favorites = 4 * Button(ID_FAVORITE_NEW)->sizeHint().width();
    widths.add = Button(ID_ADD_TO_FAVORITES)->sizeHint().width();
    setMinimumSize(BrowserLayout::MinimumSize(widths));
}

void CChannelDlg::Layout()
{
    const BrowserLayout layout = BrowserLayout::Compute(width(), height(), widths);
    tabs->setGeometry(layout.tabs);
    tree->setGeometry(layout.view);
    list->setGeometry(layout.view);
    playlists->setGeometry(layout.view);
    PlaceBars();
}

void CChannelDlg::PlaceBars()
{
    BrowserLayout layout;
    BrowserLayout::PlaceBars(width(), height(), widths, layout);
    Button(ID_PLAY_SELECTED)->setToolButtonStyle(layout.playText ? Qt::ToolButtonTextBesideIcon
                                                                 : Qt::ToolButtonIconOnly);
    playBar->setGeometry(layout.playBar);
    favoritesBar->setGeometry(layout.favoritesBar);
    addBar->setGeometry(layout.addBar);
}

QIcon CChannelDlg::Image(int image) const
{
    return image >= 0 && image < channelImages.size() ? channelImages[image] : QIcon();
}

void CChannelDlg::FillGroups()
{
    if (!pack)
        return;
    tree->setUpdatesEnabled(false);
    std::map<int, QTreeWidgetItem*> byCode;
    RunLabelling(this, [&] {
        for (const ChannelGroup& group : ChannelGroups::Table()) {
            const QString label = pack->Line(group.section, group.line);
            auto* item = new QTreeWidgetItem(QStringList(label));
            item->setIcon(0, Image(group.image));
            item->setData(0, DataRole, group.code);
            item->setData(0, ImageRole, group.image);
            item->setData(0, GroupRole, true);
            item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
            if (group.parent == 0)
                tree->addTopLevelItem(item);
            else
                byCode.at(group.parent)->addChild(item);
            byCode[group.code] = item;
        }
    });
    tree->setUpdatesEnabled(true);
}

void CChannelDlg::LoadGroup(QTreeWidgetItem* item)
{
    if (!IsGroup(item))
        return;
    const int data = item->data(0, DataRole).toInt();
    if (data >= GROUP_LOADED)
        return;
    // Marked first: a group is queried once per tree build, even when its
    // query lists nothing or fails.
    item->setData(0, DataRole, data + GROUP_LOADED);
    const ChannelGroup* group = ChannelGroups::Find(data);
    if (!group || group->query == ChannelGroup::None)
        return;

    QList<QTreeWidgetItem*> channels;
    const QIcon channelImage = Image(0);
    const auto addRow = [&](int id, const QString& name) {
        // A catalogue from an older tool may hold names of any length.
        auto* channel = new QTreeWidgetItem(QStringList(channelname::Cut(name)));
        channel->setIcon(0, channelImage);
        channel->setData(0, DataRole, id);
        channels.append(channel);
    };
    const QString key = QString::fromLatin1(group->key);
    if (group->query == ChannelGroup::Genre)
        database.FillByGenre(key, addRow);
    else
        database.FillByCountry(key, addRow);
    if (channels.isEmpty())
        return;
    // Appended after the existing children, so a Local sub-group stays first.
    tree->setUpdatesEnabled(false);
    item->addChildren(channels);
    tree->setUpdatesEnabled(true);
}

QTreeWidgetItem* CChannelDlg::SelectedTreeItem() const
{
    const QList<QTreeWidgetItem*> selected = tree->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

int CChannelDlg::SelectedRow() const
{
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.first());
}

void CChannelDlg::OnTreeSelection()
{
    const QTreeWidgetItem* item = SelectedTreeItem();
    const bool channel = item && !IsGroup(item);
    Button(ID_PLAY_SELECTED)->setEnabled(channel);
    Button(ID_ADD_TO_FAVORITES)->setEnabled(channel);
}

void CChannelDlg::OnListSelection()
{
    const bool selected = SelectedRow() >= 0;
    for (int id : {ID_PLAY_SELECTED, ID_FAVORITE_DELETE, ID_FAVORITE_UP, ID_FAVORITE_DOWN})
        Button(id)->setEnabled(selected);
}

void CChannelDlg::OnPlaylistSelection()
{
    if (tabs->currentIndex() != TabPlaylists)
        return;
    const bool channel = playlists->SelectedChannel().has_value();
    Button(ID_PLAY_SELECTED)->setEnabled(channel);
    Button(ID_ADD_TO_FAVORITES)->setEnabled(channel);
}

void CChannelDlg::SwitchTab(int index)
{
    if (index == TabPlaylists) {
        favoritesBar->hide();
        addBar->show();
        tree->hide();
        list->hide();
        playlists->show();
        playlists->raise();
        playlists->setFocus();
        OnPlaylistSelection();
    } else if (index == 1) {
        playlists->hide();
        Button(ID_PLAY_SELECTED)->setEnabled(SelectedRow() >= 0);
        favoritesBar->show();
        addBar->hide();
        tree->hide();
        list->show();
        list->raise();
        list->setFocus();
    } else {
        // With nothing selected Play stays enabled and does nothing.
        const QTreeWidgetItem* item = SelectedTreeItem();
        Button(ID_PLAY_SELECTED)->setEnabled(!item || !IsGroup(item));
        favoritesBar->hide();
        addBar->show();
        list->hide();
        playlists->hide();
        tree->show();
        tree->raise();
        tree->setFocus();
    }
}

void CChannelDlg::OnCommand(int id)
{
    switch (id) {
    case ID_PLAY_SELECTED:
        if (tabs->currentIndex() == TabPlaylists) {
            if (const auto channel = playlists->SelectedChannel())
                emit channelChosen(*channel);
        } else if (tabs->currentIndex() == 0)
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
        if (tabs->currentIndex() == TabPlaylists)
            AddPlaylistChannelToFavorites();
        else
            AddToFavorites();
        break;
    default:
        break;
    }
}

void CChannelDlg::PlayChannel()
{
    const QTreeWidgetItem* item = SelectedTreeItem();
    if (!item || IsGroup(item))
        return;
    const int id = item->data(0, DataRole).toInt();
    if (id == 0)
        return;
    emit channelChosen(Channel{item->text(0), database.GetUrl(id), streamaddress::Origin::Outside});
}

void CChannelDlg::PlayFavorite()
{
    const int row = SelectedRow();
    if (row < 0 || !favorites)
        return;
    // A Data text that yields no address plays nothing rather than an empty address.
    const QString address = favoriterules::PlayAddress(*favorites, row);
    if (address.isEmpty())
        return;
    const streamaddress::Origin origin = favoriterules::PlayOrigin(*favorites, row);
    // A typed-in address may have come from a playlist with header fields.
    StreamHeaders headers;
    if (origin == streamaddress::Origin::User)
        headers = playlists->FavoriteHeadersFor(address);
    emit channelChosen(Channel{channelname::Cut(favorites->favoriteNames[row]), address, origin, headers});
}

void CChannelDlg::FillFavorites()
{
    if (!favorites)
        return;
    list->setUpdatesEnabled(false);
    for (int i = 0; i < favorites->Size(); ++i)
        new QListWidgetItem(Image(favorites->favoriteIcons[i]), channelname::Cut(favorites->favoriteNames[i]), list);
    list->setUpdatesEnabled(true);
}

void CChannelDlg::AppendListItem(const QString& name, int image)
{
    auto* item = new QListWidgetItem(Image(image), channelname::Cut(name), list);
    list->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
    list->scrollToItem(item);
}

void CChannelDlg::SaveFavorites()
{
    // Written at every change, so nothing added is lost to a crash or a kill.
    if (!favorites || dataFolder.isEmpty())
        return;
    QString reason;
    if (!favorites->SaveFavorites(dataFolder, &reason))
        emit favoritesNotSaved(CFavorites::FilePath(dataFolder), reason);
}

void CChannelDlg::AddToFavorites()
{
    const QTreeWidgetItem* item = SelectedTreeItem();
    if (!item || IsGroup(item) || !favorites)
        return;
    const int id = item->data(0, DataRole).toInt();
    if (id == 0)
        return;
    // One click adds one entry; selecting a channel again enables it.
    Button(ID_ADD_TO_FAVORITES)->setEnabled(false);
    const int image = item->parent() ? item->parent()->data(0, ImageRole).toInt() : 0;
    favorites->Append(item->text(0), image, database.GetUrlData(id), QString());
    AppendListItem(item->text(0), image);
    SaveFavorites();
}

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

void CChannelDlg::AddPlaylist()
{
    if (!created)
        return;
    ShowAndFocus();
    tabs->setCurrentIndex(TabPlaylists);
    CDlgAddPlaylist dialog(pack, this);
    if (modal::RunDialog(dialog) != QDialog::Accepted)
        return;
    playlists->Add(dialog.playlistName, dialog.source);
}

bool CChannelDlg::AddDroppedPlaylists(const QMimeData& data)
{
    const QStringList sources = CDlgAddPlaylist::DroppedSources(data);
    if (sources.isEmpty() || !created)
        return false;
    AddPlaylistSources(sources);
    return true;
}

void CChannelDlg::AddPlaylistSources(const QStringList& sources)
{
    if (!created)
        return;
    ShowAndFocus();
    tabs->setCurrentIndex(TabPlaylists);
    for (const QString& source : sources)
        playlists->Add(CDlgAddPlaylist::NameFor(source), source);
}

void CChannelDlg::dragEnterEvent(QDragEnterEvent* event)
{
    if (!CDlgAddPlaylist::DroppedSources(*event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void CChannelDlg::dropEvent(QDropEvent* event)
{
    if (AddDroppedPlaylists(*event->mimeData()))
        event->acceptProposedAction();
}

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

void CChannelDlg::DeleteFavorite()
{
    const int row = SelectedRow();
    const QString address = favorites && row >= 0 && row < favorites->Size() ? favorites->favoriteUrls[row] : QString();
    if (row < 0 || !favorites || !favorites->Remove(row))
        return;
    // The header fields kept for its address go with the last favourite of it.
    if (!address.isEmpty() && !favorites->favoriteUrls.contains(address))
        playlists->RememberFavoriteHeaders(address, {});
    delete list->takeItem(row);
    const int next = favoriterules::RowAfterDelete(row, list->count());
    if (next >= 0)
        list->setCurrentRow(next, QItemSelectionModel::ClearAndSelect);
    else
        list->clearSelection();
    OnListSelection();
    SaveFavorites();
}

void CChannelDlg::MoveFavorite(int step)
{
    const int row = SelectedRow();
    const int target = favoriterules::MoveTarget(row, list->count(), step);
    if (target < 0 || !favorites || !favorites->Swap(row, target))
        return;
    QListWidgetItem* item = list->takeItem(row);
    list->insertItem(target, item);
    list->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
    list->scrollToItem(item);
    OnListSelection();
    SaveFavorites();
}

void CChannelDlg::RefreshTexts()
{
    if (!created)
        return;
    ApplyTexts();
    MeasureBars();
    PlaceBars();

    tree->setUpdatesEnabled(false);
    tree->clear();
    FillGroups();
    tree->setUpdatesEnabled(true);
    list->setUpdatesEnabled(false);
    list->clear();
    FillFavorites();
    list->setUpdatesEnabled(true);
    playlists->Rebuild();
    // Nothing is selected in either view now: Play, add, delete and the
    // moves stay disabled until something is selected again.
    OnTreeSelection();
    OnListSelection();
}

void CChannelDlg::PlaceAt(const SettingsRect& saved)
{
    // A saved place that is out of reach or does not fit today's screens
    // gives way to the first-start place.
    placer.Place(frameplacement::StartPlace(saved, minimumSize(), frameplacement::AvailableScreens(),
                                            CSettings::firstChannelRect));
    RecordRect();
}

void CChannelDlg::FitPendingPlace()
{
    if (placer.FrameMayBeKnown())
        RecordRect();
}

void CChannelDlg::ShowAndFocus()
{
    if (!created)
        return;
    show();
    raise();
    activateWindow();
    if (tabs->currentIndex() == TabPlaylists)
        playlists->setFocus();
    else if (tabs->currentIndex() == 1)
        list->setFocus();
    else
        tree->setFocus();
}

void CChannelDlg::RecordRect()
{
    lastRect = frameplacement::FromRect(frameplacement::Restored(this));
}

void CChannelDlg::DestroyWindow()
{
    // Hiding records the place; a window hidden earlier keeps the one it had.
    hide();
}

void CChannelDlg::accept()
{
    hide();
}

void CChannelDlg::reject()
{
    hide();
}

void CChannelDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CChannelDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (created)
        Layout();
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

void CChannelDlg::hideEvent(QHideEvent* event)
{
    RecordRect();
    QDialog::hideEvent(event);
}
