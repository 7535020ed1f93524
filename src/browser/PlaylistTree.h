#pragma once

#include "browser/ChannelTreeView.h"
#include "catalogue/Channel.h"
#include "library/ChannelNavigator.h"
#include "library/PlaylistRefresh.h"
#include "library/UserLibrary.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <map>
#include <memory>
#include <optional>

class CLanguage;
class ChannelGroupModel;
class GuideService;
class PlaylistImporter;
class PlaylistItems;

// The browser's Playlists tab: the user's playlists from Library.db, each
// with its groups in playlist order, each group with its channels (read a
// page at a time when first opened). Every write and every refresh runs off
// the GUI thread (PlaylistImporter, PlaylistRefresh); this view only reads
// the library, whose readers never wait for a writer. A playlist being read
// shows its progress on its item; a failure shows its reason there and in
// the item's tooltip, and the previous channels stay. A channel with guide
// data shows the programme running now in a second column, and now and
// next in its tooltip.
class PlaylistTree : public ChannelTreeView {
    Q_OBJECT
public:
    // Images of the rows, by ChannelGroupModel image number.
    static constexpr int kPlaylistImage = 11;
    static constexpr int kGroupImage = 12;

    PlaylistTree(CLanguage* pack, QList<QIcon> images, QWidget* parent = nullptr);
    ~PlaylistTree() override;

    // Opens Library.db at `path` and lists its playlists; false, with the
    // reason in ErrorMessage(), when it cannot be used.
    bool Open(const QString& path);
    bool IsOpen() const { return library.IsOpen(); }
    QString ErrorMessage() const { return library.ErrorMessage(); }
    // Starts reading every playlist from an address whose copy is old, and
    // every programme guide that is due.
    void RefreshDue();

    // Adds a playlist, or reads it again when its source is already in the
    // library; either way its item is selected once it is listed.
    void Add(const QString& name, const QString& source);
    void Refresh(qint64 playlistId);
    void Rename(qint64 playlistId, const QString& name);
    void Remove(qint64 playlistId);
    // Lists the library again (new texts, a changed library, a playlist read
    // again); open playlists and groups stay open, as many channels of each
    // group are listed as before, and the selected row stays selected (a
    // channel read again under a new id is found by its name).
    void Rebuild();

    // The playlist of the selected row (itself, a group or a channel): 0 for none.
    qint64 SelectedPlaylist() const;
    // The selected channel, ready to play.
    std::optional<Channel> SelectedChannel() const;
    // Emits listChosen for the selected channel, with its group.
    void PlaySelected();
    // Its id in the library.
    std::optional<qint64> SelectedChannelId() const;
    // The row of a playlist; invalid when it is not listed.
    QModelIndex PlaylistIndex(qint64 playlistId) const;
    // What a playlist's item says beside its name: progress or failure.
    QString Status(qint64 playlistId) const;

    // The header fields of a favourite added from a playlist, kept in the
    // library by its address (written on the worker; what this run wrote is
    // known at once). Empty headers forget the address.
    void RememberFavoriteHeaders(const QString& address, const StreamHeaders& headers);
    StreamHeaders FavoriteHeadersFor(const QString& address) const;
    UserLibrary& Library() { return library; }
    PlaylistRefresh* Refresher() const { return refresh.get(); }
    // The programme guides; null until the library is open.
    GuideService* Guides() const { return guides.get(); }

signals:
    // A channel to play: its group's channels in playlist order, and which.
    void listChosen(const ZapList& group, size_t index);
    void selectionChanged();
    // The context menu's commands the browser carries out.
    void addPlaylistWanted();
    void playWanted();
    void favouriteWanted();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // What the user had open and selected, by playlist, group label and channel.
    struct ViewState;
    ViewState SaveViewState() const;
    void RestoreViewState(const ViewState& state);
    QModelIndex ChildByLabel(const QModelIndex& parent, const QString& label) const;
    void ShowStatus(qint64 playlistId, const QString& status, const QString& tip = QString());
    void OnFinished(qint64 playlistId, const RefreshOutcome& outcome);
    void StartRefresh(qint64 playlistId);
    void AskRename(qint64 playlistId);
    // A group's channels to zap in, read once per library listing.
    ZapList GroupList(qint64 playlistId, int groupPosition);

    CLanguage* pack;
    mutable UserLibrary library; // reads only: a const view may read it
    std::unique_ptr<PlaylistImporter> importer;
    std::unique_ptr<PlaylistRefresh> refresh;
    std::unique_ptr<GuideService> guides;
    ChannelGroupModel* groups = nullptr;
    PlaylistItems* items = nullptr;
    qint64 selectAfterRebuild = 0;
    std::map<std::pair<qint64, int>, ZapList> groupLists;
    QHash<QString, StreamHeaders> favoriteHeadersWritten;
};
