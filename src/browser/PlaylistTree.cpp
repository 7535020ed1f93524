/*
 * Shows the library's playlists as a tree: each top row is a playlist, and under it are its
 * groups, whose channels are paged in through PlaylistGroupSource. Open creates the writer
 * (PlaylistImporter), PlaylistRefresh and GuideService on the same library path. Progress and
 * finished signals become per-playlist statuses, which PlaylistItems appends to the name and
 * tooltip, and each write the importer reports rebuilds the tree. Rebuild records expanded rows
 * and the selection by playlist id, group label and channel, recreates the model, then restores
 * them. Playing a channel hands a ZapList of its whole group to listChosen; these lists are cached
 * until the next Rebuild.
 */
#include "browser/PlaylistTree.h"

#include "browser/GuideService.h"
#include "catalogue/ChannelGroupModel.h"
#include "catalogue/ChannelName.h"
#include "gui/Modal.h"
#include "gui/PlainToolTip.h"
#include "library/FavoriteHeaders.h"
#include "library/PlaylistGroupSource.h"
#include "library/PlaylistImporter.h"
#include "library/RefreshPolicy.h"
#include "settings/CLanguage.h"

#include <QContextMenuEvent>
#include <QInputDialog>
#include <QLocale>
#include <QMenu>
#include <QSet>
#include <climits>
#include <cstdlib>

namespace {

// Why a playlist could not be read, in the pack's language.
QString FailureText(const CLanguage* pack, const PlaylistFailure& failure)
{
    // A stream failure has its own message whatever its place in the enum.
    if (pack && failure.problem == PlaylistProblem::Stream)
        return pack->Text(CLanguage::PlaylistFailedStream);
    const int problem = int(failure.problem);
    constexpr int first = int(PlaylistProblem::InvalidAddress);
    constexpr int last = int(PlaylistProblem::LibraryError);
    if (!pack || problem < first || problem > last)
        return DescribeFailure(failure);
    // Problems from InvalidAddress to LibraryError map onto consecutive messages starting at
    // PlaylistFailedInvalidAddress, so both enums must keep the same order: the problem two after
    // InvalidAddress gives the message two after PlaylistFailedInvalidAddress.
    const auto message = CLanguage::Message(CLanguage::PlaylistFailedInvalidAddress + problem - first);
    const QString text = pack->Text(message);
    // The detail is filled in only where the translated text has a place for it.
    return text.contains(QLatin1String("%1")) ? text.arg(failure.detail) : text;
}

} // namespace

// The library's rows as the view shows them: a playlist's progress or
// failure beside its name and in its tooltip.
class PlaylistItems : public ChannelItems {
public:
    using ChannelItems::ChannelItems;

    struct Status {
        QString text;
        QString tip;
    };
    // Keyed by playlist id and read only for top rows; an absent entry means the plain name is
    // shown.
    QHash<qint64, Status> statuses;

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (index.column() == 0 && !index.parent().isValid() && (role == Qt::DisplayRole || role == Qt::ToolTipRole)) {
            const qint64 id = PlaylistId(index);
            const auto status = statuses.constFind(id);
            if (status != statuses.cend()) {
                if (role == Qt::ToolTipRole)
                    return status->tip.isEmpty() ? status->text : status->tip;
                // Shown as "name — status".
                return ChannelItems::data(index, role).toString() + QStringLiteral(" \u2014 ") + status->text;
            }
        }
        return ChannelItems::data(index, role);
    }

    // Climbs to the top row and reads its GroupTagRole, which Rebuild sets to the playlist id; an
    // invalid index gives 0.
    qint64 PlaylistId(QModelIndex index) const
    {
        while (index.parent().isValid())
            index = index.parent();
        return index.isValid() ? ChannelItems::data(index, ChannelGroupModel::GroupTagRole).toLongLong() : 0;
    }
};

PlaylistTree::PlaylistTree(CLanguage* pack_, QList<QIcon> images, QWidget* parent)
    : ChannelTreeView(parent)
    , pack(pack_)
{
    setObjectName("IDC_PLAYLIST_TREE");
    groups = new ChannelGroupModel(this);
    items = new PlaylistItems(std::move(images), this);
    SetItems(groups, items);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { emit selectionChanged(); });
    connect(this, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        // Only channel rows play; a double-click on a group row does nothing here.
        if (!index.data(ChannelGroupModel::IsGroupRole).toBool())
            PlaySelected();
    });
}

PlaylistTree::~PlaylistTree()
{
    // The refreshes use the importer; all end before the library they read.
    guides.reset();
    refresh.reset();
    importer.reset();
}

bool PlaylistTree::Open(const QString& path)
{
    if (!library.Open(path))
        return false;
    importer = std::make_unique<PlaylistImporter>(library.Path());
    refresh = std::make_unique<PlaylistRefresh>(*importer);
    connect(refresh.get(), &PlaylistRefresh::downloadProgress, this, [this](qint64 id, qint64 received, qint64 total) {
        // For example, 512 bytes of 2048 gives 25; a total of 0 is unknown and shows the text with
        // no percentage.
        if (total > 0)
            ShowStatus(id, pack->Text(CLanguage::PlaylistDownloadingPercent).arg(int(received * 100 / total)));
        else
            ShowStatus(id, pack->Text(CLanguage::PlaylistDownloading));
    });
    connect(refresh.get(), &PlaylistRefresh::importProgress, this, [this](qint64 id, qint64 channels) {
        ShowStatus(id, pack->Text(CLanguage::PlaylistImporting).arg(QLocale().toString(channels)));
    });
    connect(refresh.get(), &PlaylistRefresh::finished, this, &PlaylistTree::OnFinished);
    // Every write the worker reports rebuilds the tree from the GUI thread's library.
    connect(importer.get(), &PlaylistImporter::written, this, [this] { Rebuild(); });
    guides = std::make_unique<GuideService>(*importer, library.Path(), pack);
    groups->SetGuideLookup([this](qint64 id, const QString& name) {
        ChannelGroupModel::GuideTexts texts = guides->ChannelTexts(id, name);
        texts.tip = PlainToolTip(texts.tip);
        return texts;
    });
    connect(guides.get(), &GuideService::guideChanged, groups, &ChannelGroupModel::GuideChanged);
    // A failure of an earlier run, said in today's pack.
    for (const PlaylistRecord& playlist : library.Playlists()) {
        // A structured failure is translated again in the current pack; otherwise the stored
        // free-text error is shown.
        const QString reason = playlist.lastFailure ? FailureText(pack, playlist.lastFailure) : playlist.lastError;
        if (!reason.isEmpty())
            items->statuses.insert(playlist.id, {pack->Text(CLanguage::PlaylistNotRefreshed).arg(reason), reason});
    }
    Rebuild();
    return true;
}

void PlaylistTree::RefreshDue()
{
    if (!refresh)
        return;
    // Guide sources are synced first, then each playlist due at the current UTC time is started.
    guides->SyncAndRefreshDue();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const PlaylistRecord& playlist : library.Playlists()) {
        if (refreshpolicy::IsDue(playlist, now))
            StartRefresh(playlist.id);
    }
}

// Rows are remembered by playlist id, group label and channel, not by model index, because Rebuild
// throws the model away; listed holds how many channel rows had been paged in.
struct PlaylistTree::ViewState {
    struct OpenGroup {
        qint64 playlist = 0;
        QString label;
        int listed = 0; // channel rows the view had
    };
    QSet<qint64> openPlaylists;
    std::vector<OpenGroup> openGroups;
    // The selected row: a playlist, one of its groups, or a channel of one.
    qint64 playlist = 0;
    QString group;
    qint64 channelId = 0;
    QString channelName;
    int channelRow = -1;
};

PlaylistTree::ViewState PlaylistTree::SaveViewState() const
{
    ViewState state;
    for (int row = 0; row < items->rowCount(); ++row) {
        const QModelIndex top = items->index(row, 0);
        // Only expanded playlists are looked into, so open groups under a collapsed playlist are
        // not kept.
        if (!isExpanded(top))
            continue;
        const qint64 id = items->PlaylistId(top);
        state.openPlaylists.insert(id);
        for (int child = 0; child < items->rowCount(top); ++child) {
            const QModelIndex group = items->index(child, 0, top);
            if (isExpanded(group))
                state.openGroups.push_back({id, group.data().toString(), items->rowCount(group)});
        }
    }
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return state;
    state.playlist = items->PlaylistId(current);
    // A selected top row records only its playlist.
    if (!current.parent().isValid())
        return state;
    const bool channel = !current.data(ChannelGroupModel::IsGroupRole).toBool();
    const QModelIndex group = channel ? current.parent() : current;
    state.group = group.data().toString();
    if (channel) {
        state.channelId = current.data(ChannelGroupModel::ChannelIdRole).toLongLong();
        state.channelName = current.data().toString();
        state.channelRow = current.row();
    }
    return state;
}

// Returns the first group child whose label matches, so of two groups with the same label the
// first wins.
QModelIndex PlaylistTree::ChildByLabel(const QModelIndex& parent, const QString& label) const
{
    for (int row = 0; row < items->rowCount(parent); ++row) {
        const QModelIndex child = items->index(row, 0, parent);
        if (child.data(ChannelGroupModel::IsGroupRole).toBool() && child.data().toString() == label)
            return child;
    }
    return QModelIndex();
}

void PlaylistTree::RestoreViewState(const ViewState& state)
{
    for (qint64 id : state.openPlaylists) {
        if (const QModelIndex index = PlaylistIndex(id); index.isValid())
            expand(index);
    }
    for (const ViewState::OpenGroup& open : state.openGroups) {
        const QModelIndex group = ChildByLabel(PlaylistIndex(open.playlist), open.label);
        if (!group.isValid())
            continue;
        // As many channels as were listed, so the selection and the place
        // in a long group are there again.
        while (items->rowCount(group) < open.listed && items->MoreToRead(group))
            items->ReadPage(group);
        expand(group);
    }

    QModelIndex selected = PlaylistIndex(state.playlist);
    if (selected.isValid() && !state.group.isEmpty()) {
        const QModelIndex group = ChildByLabel(selected, state.group);
        selected = group.isValid() ? group : selected;
        // channelRow is at least 0 only when a channel row was selected.
        if (group.isValid() && state.channelRow >= 0) {
            // The same id, else (the playlist was read again) the same name,
            // nearest to the row it had.
            QModelIndex match;
            int distance = INT_MAX;
            for (int row = 0; row < items->rowCount(group); ++row) {
                const QModelIndex channel = items->index(row, 0, group);
                if (channel.data(ChannelGroupModel::IsGroupRole).toBool())
                    continue;
                // A matching id wins at once; otherwise the same name at the nearest row is taken.
                // From row 10, names at rows 3 and 12 give row 12, and on a tie the earlier row
                // stays.
                if (channel.data(ChannelGroupModel::ChannelIdRole).toLongLong() == state.channelId) {
                    match = channel;
                    break;
                }
                if (channel.data().toString() == state.channelName && std::abs(row - state.channelRow) < distance) {
                    match = channel;
                    distance = std::abs(row - state.channelRow);
                }
            }
            if (match.isValid())
                selected = match;
        }
    }
    if (selected.isValid()) {
        setCurrentIndex(selected);
        scrollTo(selected);
    }
}

void PlaylistTree::Rebuild()
{
    ViewState state = SaveViewState();
    // A playlist named by Add overrides the saved selection: with no group and no channel row, its
    // top row is selected.
    if (selectAfterRebuild) {
        state.playlist = selectAfterRebuild;
        state.group.clear();
        state.channelRow = -1;
    }
    selectAfterRebuild = 0;

    groups->Clear();
    // Cached zap lists may not fit the rebuilt library, so they are dropped.
    groupLists.clear();
    const QString other = pack ? pack->Text(CLanguage::PlaylistOtherGroup) : QStringLiteral("Other");
    for (const PlaylistRecord& playlist : library.Playlists()) {
        // The top row's tag holds the playlist id (read by PlaylistId); each group's tag holds its
        // position (read by PlaySelected).
        const int top = groups->AddGroup(ChannelGroupModel::kTopLevel, playlist.name, kPlaylistImage, nullptr,
                                         QVariant(playlist.id));
        for (const PlaylistGroup& group : library.Groups(playlist.id)) {
            // An unnamed group is listed under the pack's "Other" text.
            groups->AddGroup(top, group.name.isEmpty() ? other : channelname::Cut(group.name), kGroupImage,
                             std::make_unique<PlaylistGroupSource>(library, playlist.id, group.position),
                             QVariant(group.position));
        }
    }
    RestoreViewState(state);
    emit selectionChanged();
}

QModelIndex PlaylistTree::PlaylistIndex(qint64 playlistId) const
{
    for (int row = 0; row < items->rowCount(); ++row) {
        const QModelIndex index = items->index(row, 0);
        if (items->PlaylistId(index) == playlistId)
            return index;
    }
    return QModelIndex();
}

qint64 PlaylistTree::SelectedPlaylist() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? 0 : items->PlaylistId(selected.first());
}

std::optional<qint64> PlaylistTree::SelectedChannelId() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return std::nullopt;
    const QVariant id = selected.first().data(ChannelGroupModel::ChannelIdRole);
    // An index with no channel id gives nullopt.
    return id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
}

std::optional<Channel> PlaylistTree::SelectedChannel() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.isEmpty() || selected.first().data(ChannelGroupModel::IsGroupRole).toBool())
        return std::nullopt;
    const QVariant id = selected.first().data(ChannelGroupModel::ChannelIdRole);
    if (!id.isValid())
        return std::nullopt;
    const std::optional<StoredChannel> stored = library.Channel(id.toLongLong());
    // A channel no longer stored, or one with no address, cannot be played.
    if (!stored || stored->channel.address.isEmpty())
        return std::nullopt;
    const PlaylistChannel& c = stored->channel;
    return Channel{channelname::Cut(c.name), c.address, streamaddress::Origin::Outside,
                   StreamHeaders{c.userAgent, c.referrer, c.origin}};
}

void PlaylistTree::PlaySelected()
{
    const std::optional<Channel> channel = SelectedChannel();
    if (!channel)
        return;
    // SelectedChannel returned a value, so there is a selected index here.
    const QModelIndex selected = selectionModel()->selectedIndexes().first();
    const qint64 id = selected.data(ChannelGroupModel::ChannelIdRole).toLongLong();
    const QModelIndex group = selected.parent();
    ZapList list = GroupList(items->PlaylistId(selected), group.data(ChannelGroupModel::GroupTagRole).toInt());
    // The row is the channel's place in its group; a list read after the
    // view's pages changed is searched instead.
    size_t index = size_t(selected.row());
    // The fast path: the row already holds this id in the cached list.
    if (index >= list.Size() || list.At(index).id != id) {
        // A linear search: ids only, well under a millisecond for 100,000.
        index = list.Size();
        for (size_t i = 0; i < list.Size(); ++i) {
            if (list.At(i).id == id) {
                index = i;
                break;
            }
        }
    }
    // If the id is not found, a one-channel list of just this channel is played.
    if (index >= list.Size()) {
        ChannelRef ref;
        ref.source = ChannelSource::Playlist;
        ref.id = id;
        ref.playlistId = items->PlaylistId(selected);
        ref.name = channel->name;
        list = ZapList({ref});
        index = 0;
    }
    emit listChosen(list, index);
}

ZapList PlaylistTree::GroupList(qint64 playlistId, int groupPosition)
{
    // Cached per playlist and group position until the next Rebuild clears groupLists.
    const auto key = std::make_pair(playlistId, groupPosition);
    if (const auto known = groupLists.find(key); known != groupLists.end())
        return known->second;
    ZapList list = GroupZapList(library, playlistId, groupPosition);
    groupLists.emplace(key, list);
    return list;
}

QString PlaylistTree::Status(qint64 playlistId) const
{
    return items->statuses.value(playlistId).text;
}

void PlaylistTree::RememberFavoriteHeaders(const QString& address, const StreamHeaders& headers)
{
    if (!importer || address.isEmpty())
        return;
    // Kept in memory at once, so FavoriteHeadersFor returns the headers before the worker has
    // written them; with no worker library, nothing is written.
    favoriteHeadersWritten.insert(address, headers);
    importer->RunOnWorker([address, headers](UserLibrary* worker) {
        if (worker)
            FavoriteHeaders(worker->Database()).Remember(address, headers);
    });
}

StreamHeaders PlaylistTree::FavoriteHeadersFor(const QString& address) const
{
    const auto written = favoriteHeadersWritten.constFind(address);
    if (written != favoriteHeadersWritten.cend())
        return *written;
    // Falls back to the GUI thread's library; when it is closed the headers are empty.
    return library.IsOpen() ? FavoriteHeaders(library.Database()).For(address) : StreamHeaders{};
}

void PlaylistTree::ShowStatus(qint64 playlistId, const QString& status, const QString& tip)
{
    // An empty status removes the entry, so the plain name comes back.
    if (status.isEmpty())
        items->statuses.remove(playlistId);
    else
        items->statuses.insert(playlistId, {status, tip});
    // Only the top row changes, so only its display and tooltip roles are signalled.
    if (const QModelIndex index = PlaylistIndex(playlistId); index.isValid())
        emit items->dataChanged(index, index, {Qt::DisplayRole, Qt::ToolTipRole});
}

void PlaylistTree::Add(const QString& name, const QString& source)
{
    if (!importer)
        return;
    const QString stored = UserLibrary::NormaliseSource(source);
    // A source already in the library is selected and read again rather than added twice.
    if (const std::optional<PlaylistRecord> known = library.FindBySource(stored)) {
        selectAfterRebuild = known->id;
        Rebuild();
        StartRefresh(known->id);
        return;
    }
    // Written on the worker, after whatever it is writing now; listed and
    // read once it is there.
    importer->RunOnWorker([this, name, stored](UserLibrary* worker) {
        // Without a worker library the id is 0, and the GUI side looks the playlist up by its
        // source instead.
        const qint64 id = worker ? worker->AddPlaylist(name, stored) : 0;
        // Queued back to the GUI thread, where the library and the tree may be used.
        QMetaObject::invokeMethod(this, [this, id, stored] {
            const std::optional<PlaylistRecord> added = id ? library.Playlist(id) : library.FindBySource(stored);
            if (!added)
                return;
            selectAfterRebuild = added->id;
            Rebuild();
            StartRefresh(added->id);
        }, Qt::QueuedConnection);
    });
}

void PlaylistTree::StartRefresh(qint64 playlistId)
{
    const std::optional<PlaylistRecord> playlist = library.Playlist(playlistId);
    // Does nothing if the playlist is gone, there is no refresher, or a read of it is already
    // running.
    if (!playlist || !refresh || refresh->IsRunning(playlistId))
        return;
    // An address starts out as downloading; a file starts out as importing 0 channels.
    ShowStatus(playlistId, playlist->IsAddress() ? pack->Text(CLanguage::PlaylistDownloading)
                                                 : pack->Text(CLanguage::PlaylistImporting).arg(0));
    refresh->Start(*playlist);
}

void PlaylistTree::Refresh(qint64 playlistId) { StartRefresh(playlistId); }

void PlaylistTree::OnFinished(qint64 playlistId, const RefreshOutcome& outcome)
{
    if (outcome.result == RefreshOutcome::Result::Failed) {
        // A cancelled read, as Remove causes, just clears the status and reports no failure.
        if (outcome.summary.failure.problem == PlaylistProblem::Cancelled) {
            ShowStatus(playlistId, QString());
            return;
        }
        const QString reason = FailureText(pack, outcome.summary.failure);
        ShowStatus(playlistId, pack->Text(CLanguage::PlaylistNotRefreshed).arg(reason), reason);
        return;
    }
    ShowStatus(playlistId, QString());
    // Only an import changes the rows; any other success just clears the status.
    if (outcome.result == RefreshOutcome::Result::Imported) {
        Rebuild();
        // Its header may name other programme guides now.
        guides->SyncAndRefreshDue();
    }
}

void PlaylistTree::Rename(qint64 playlistId, const QString& name)
{
    // A blank name is ignored.
    const QString trimmed = name.trimmed();
    if (importer && !trimmed.isEmpty())
        importer->Rename(playlistId, trimmed);
}

void PlaylistTree::Remove(qint64 playlistId)
{
    if (!importer)
        return;
    if (refresh)
        refresh->Cancel(playlistId);
    // The status goes with the playlist, and guides are then synced so that guide sources named
    // only by this playlist are dropped.
    items->statuses.remove(playlistId);
    importer->Remove(playlistId);
    // The guides only it named go after it.
    guides->SyncAndRefreshDue();
}

void PlaylistTree::AskRename(qint64 playlistId)
{
    const std::optional<PlaylistRecord> playlist = library.Playlist(playlistId);
    if (!playlist)
        return;
    QInputDialog dialog(this);
    dialog.setObjectName("IDD_RENAME_PLAYLIST");
    dialog.setWindowTitle(pack->Text(CLanguage::PlaylistRenameCaption));
    dialog.setLabelText(pack->Text(CLanguage::PlaylistRenameLabel));
    dialog.setTextValue(playlist->name);
    if (modal::RunDialog(dialog) == QDialog::Accepted)
        Rename(playlistId, dialog.textValue());
}

void PlaylistTree::contextMenuEvent(QContextMenuEvent* event)
{
    const QModelIndex index = indexAt(event->pos());
    if (index.isValid())
        setCurrentIndex(index);
    QMenu menu(this);
    menu.setObjectName("IDM_PLAYLISTS");
    const qint64 playlist = index.isValid() ? items->PlaylistId(index) : 0;
    const bool channel = index.isValid() && !index.data(ChannelGroupModel::IsGroupRole).toBool();
    QAction* play = nullptr;
    QAction* favourite = nullptr;
    QAction* refreshAction = nullptr;
    QAction* rename = nullptr;
    QAction* remove = nullptr;
    const QStringList& browserLines = pack->sections[CLanguage::ChannelDialog];
    if (channel && browserLines.size() > 5) {
        play = menu.addAction(browserLines[3]);      // Play
        favourite = menu.addAction(browserLines[5]); // Add to favourites
        menu.addSeparator();
    } else if (playlist && !index.parent().isValid()) {
        refreshAction = menu.addAction(pack->Text(CLanguage::PlaylistRefresh));
        rename = menu.addAction(pack->Text(CLanguage::PlaylistRename));
        remove = menu.addAction(pack->Text(CLanguage::PlaylistRemove));
        menu.addSeparator();
    }
    QAction* add = menu.addAction(pack->Text(CLanguage::AddPlaylistCommand));
    QAction* chosen = modal::RunPopup(menu, event->globalPos());
    // A null result means the menu was dismissed; because the chosen action is then non-null, the
    // actions left null never match below.
    if (!chosen)
        return;
    if (chosen == add)
        emit addPlaylistWanted();
    else if (chosen == play)
        emit playWanted();
    else if (chosen == favourite)
        emit favouriteWanted();
    else if (chosen == refreshAction)
        Refresh(playlist);
    else if (chosen == rename)
        AskRename(playlist);
    else if (chosen == remove)
        Remove(playlist);
}
