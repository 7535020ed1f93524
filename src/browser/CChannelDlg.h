#pragma once

#include "browser/BrowserLayout.h"
#include "browser/CatalogueTree.h"
#include "catalogue/CDBase.h"
#include "browser/ChannelGroups.h"
#include "catalogue/Channel.h"
#include "catalogue/ChannelGroupModel.h"
#include "gui/FramePlacement.h"
#include "library/ChannelNavigator.h"
#include "settings/CSettings.h"

#include <QDialog>
#include <QIcon>
#include <QList>
#include <memory>
#include <optional>

class CFavorites;
class ChannelSearchBox;
class GuideService;
class GuideSourcesDlg;
class PlaylistTree;
class ProgrammeWindow;
class QMimeData;
class CLanguage;
class ChannelIcons;
class QListWidget;
class QListWidgetItem;
class QTabBar;
class QToolBar;
class QToolButton;

// The channel browser: a window beside the main window with a catalogue tab
// (the genre and country tree, each group read from the catalogue on its
// first expansion), a favourites tab (the user's list) and a playlists tab,
// under a search field over all of them. Playing a channel of a group, of the
// favourites or of the search results emits listChosen (searchResultChosen
// for results) with that list, which zapping then moves through. Enter,
// Escape and the close box only hide the window (Escape in a search field
// that holds a query clears it).
class CChannelDlg : public QDialog {
    Q_OBJECT
public:
    // Control and command numbers.
    static constexpr int IDC_CHANNEL_TREE = 1000;
    static constexpr int IDC_CHANNEL_TABS = 1001;
    static constexpr int IDC_FAVORITES_LIST = 1007;
    static constexpr int TabCatalogue = 0;
    static constexpr int TabFavorites = 1;
    static constexpr int TabPlaylists = 2;
    static constexpr int IDC_PLAY_BAR = 123;
    static constexpr int IDC_FAVORITES_BAR = 124;
    static constexpr int IDC_ADD_BAR = 141;
    static constexpr int ID_PLAY_SELECTED = 125;
    static constexpr int ID_FAVORITE_NEW = 126;
    static constexpr int ID_FAVORITE_DELETE = 127;
    static constexpr int ID_FAVORITE_UP = 128;
    static constexpr int ID_FAVORITE_DOWN = 129;
    static constexpr int ID_ADD_TO_FAVORITES = 140;

    // Template size in dialog units.
    static constexpr int templateWidth = 142;
    static constexpr int templateHeight = 236;

    static constexpr int GROUP_LOADED = ChannelGroups::GROUP_LOADED;
    // Item data of tree rows: a channel's id, or a group's code (plus
    // GROUP_LOADED once loaded); 0 means no channel.
    static constexpr int DataRole = CatalogueTree::DataRole;
    // The image number of a tree row (a favourite takes its group's).
    static constexpr int ImageRole = ChannelGroupModel::ImageRole;
    // True on group rows: they can hold children even while they hold none.
    static constexpr int GroupRole = ChannelGroupModel::IsGroupRole;

    CChannelDlg();
    ~CChannelDlg() override;

    // Links, set by the main window before Create; the browser owns none.
    CLanguage* pack = nullptr;
    QString folder;             // program folder, ending with "/": "icons.rcc"
    QString dataFolder;         // favourites are saved here after each change; empty: not saved
    CFavorites* favorites = nullptr;
    QString libraryPath;        // the user's Library.db; empty: the Playlists tab stays empty

    // The window's restored outer rectangle, kept up to date while it is
    // shown and recorded once more by DestroyWindow.
    SettingsRect lastRect;

    // Builds the window, hidden, owned by `owner` (it stays above it), opens
    // the catalogue and fills the tree and the favourites list. Runs once.
    void Create(QWidget* owner);
    // Moves the window's outer frame onto `saved`, or onto the first-start
    // place when `saved` is too small, too large or out of reach on the
    // screens.
    void PlaceAt(const SettingsRect& saved);
    // Shows the window (again), brings it forward and focuses the tab's view.
    void ShowAndFocus();
    // The window's end at program close: records lastRect and hides.
    void DestroyWindow();
    // Relabels everything from the pack and rebuilds tree and list (all groups
    // collapsed and unloaded).
    void RefreshTexts();

    // The commands of the button bars (125-129, 140).
    void OnCommand(int id);
    void PlayChannel();
    void PlayFavorite();
    void FillFavorites();

    // A channel of any list, ready to open (see ChannelResolver).
    Channel Resolve(const ChannelRef& channel) const;
    // The favourites as a list to zap in, in their order.
    ZapList FavoritesList() const;

    // Runs the add-playlist dialog (through gui/Modal) and adds what it gives,
    // showing the Playlists tab.
    void AddPlaylist();
    // Adds the playlist files and addresses among dropped data; false when
    // there are none.
    bool AddDroppedPlaylists(const QMimeData& data);
    // Adds playlists by their sources (as CDlgAddPlaylist::SourceOf gives
    // them), each named after its file or address, or reads one again when
    // its source is already listed; shows the Playlists tab.
    void AddPlaylistSources(const QStringList& sources);

    // Puts the cursor in the search field (Ctrl+F).
    void FocusSearch();
    // The programme guides (null without a library), their sources dialog
    // and the Programme window, both windows of their own above the owner.
    GuideService* Guides() const;
    void ShowGuideSources();
    GuideSourcesDlg* GuideSourcesWindow() const { return guideSources; }
    // Lists the programmes of `channel`: a channel chosen here is matched
    // as the playlist channel it is, any other by its name.
    void ShowProgramme(const Channel& channel);
    // While the Programme window is open, it lists the channel that plays.
    void FollowPlayingChannel(const Channel& channel);
    ProgrammeWindow* ProgrammeList() const { return programme; }
    // "Now: ...\nNext: ..." for `channel`; empty without guide data.
    QString NowNextFor(const Channel& channel);

    QTabBar* Tabs() const { return tabs; }
    ChannelSearchBox* Search() const { return search; }
    // The catalogue file in use; empty when none could be opened.
    QString CataloguePath() const { return database.Path(); }
    CatalogueTree* Tree() const { return tree; }
    QListWidget* List() const { return list; }
    PlaylistTree* Playlists() const { return playlists; }
    // The button or bar of that number, or nullptr.
    QToolButton* Button(int id) const;
    QToolBar* Bar(int id) const;
    BrowserLayout::BarWidths BarWidths() const { return widths; }

    void accept() override;
    void reject() override;

signals:
    // A channel to play: a catalogue entry (from outside) or a favourite
    // (the user's own entry).
    void channelChosen(const Channel& channel);
    void searchResultChosen(const ZapList& results, size_t index);
    void listChosen(const ZapList& list, size_t index);
    // Saving the favourites failed: the file and the reason.
    void favoritesNotSaved(const QString& path, const QString& reason);
    // The favourites list was changed (added to, removed from, reordered).
    void favoritesChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    QToolBar* AddBar(int id);
    QToolButton* AddButton(QToolBar* bar, int id, const QString& icon, bool withText);
    void ApplyTexts();
    void MeasureBars();
    void Layout();
    void PlaceBars();
    void FillGroups();
    // Shows the tab's view and bars; `focus` gives the view the focus.
    void SwitchTab(int index, bool focus = true);
    void OnSearchActive(bool active);
    void OnSearchSelection();
    void PlaySearchResult(std::vector<ChannelRef> channels, size_t index);
    void OnTreeSelection();
    void OnListSelection();
    void AddToFavorites();
    void AddPlaylistChannelToFavorites();
    void OnPlaylistSelection();
    void NewFavorite();
    void DeleteFavorite();
    void MoveFavorite(int step);
    void AppendListItem(const QString& name, int image);
    void SaveFavorites();
    int SelectedRow() const;
    QIcon Image(int image) const;
    void RecordRect();
    void FitPendingPlace();
    std::optional<qint64> GuideChannelFor(const Channel& channel);
    // The catalogue tab's second column and tooltips: now and next by name.
    void ShowGuideInCatalogue();

    // The channels of a catalogue group in tree order, and where `item` is.
    std::pair<ZapList, size_t> GroupList(const QModelIndex& item) const;

    CDBase database;
    std::unique_ptr<ChannelIcons> channelIcons;
    QList<QIcon> channelImages;

    QTabBar* tabs = nullptr;
    CatalogueTree* tree = nullptr;
    QListWidget* list = nullptr;
    PlaylistTree* playlists = nullptr;
    ChannelSearchBox* search = nullptr;
    QToolBar* playBar = nullptr;
    QToolBar* favoritesBar = nullptr;
    QToolBar* addBar = nullptr;
    BrowserLayout::BarWidths widths;
    frameplacement::Placer placer{this};
    bool created = false;
    GuideSourcesDlg* guideSources = nullptr;
    ProgrammeWindow* programme = nullptr;
    Channel programmeChannel; // the channel the Programme window lists
    // The playlist channel resolved last to be played: its address and id.
    mutable QString playlistChoiceAddress;
    mutable qint64 playlistChoiceId = 0;
};
