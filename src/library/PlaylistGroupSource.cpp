/*
 * Reads one playlist group's channels in playlist order. PlaylistGroupSource pages through them by
 * position for the group model, and GroupZapList collects all their ids at once for zapping.
 */
#include "library/PlaylistGroupSource.h"

#include "library/UserLibrary.h"

PlaylistGroupSource::PlaylistGroupSource(UserLibrary& library, qint64 playlistId, int groupPosition)
    : library(library), playlistId(playlistId), groupPosition(groupPosition)
{
}

int PlaylistGroupSource::ReadNext(int limit, const RowSink& addRow)
{
    const std::vector<ChannelTitle> page = library.ChannelTitlesAfter(playlistId, groupPosition, afterPosition, limit);
    for (const ChannelTitle& title : page) {
        // Without a sink the page still moves the cursor forward, so rows can be skipped without
        // converting their names.
        if (addRow) {
            const QByteArray name = title.name.toUtf8();
            addRow(title.id, QByteArrayView(name));
        }
        // The last row's position becomes the cursor for the next call, until Rewind sets it back
        // to -1.
        afterPosition = title.position;
    }
    return int(page.size());
}

ZapList GroupZapList(UserLibrary& library, qint64 playlistId, int groupPosition)
{
    // Ids only, read from the group's index: names and addresses come with
    // the one row read when a channel plays.
    std::vector<ChannelRef> channels;
    sqlite::Statement s = library.Database().Prepare(
        "SELECT id FROM playlist_channels WHERE playlist_id=? AND group_position=? ORDER BY position;");
    // A failed prepare gives an empty list.
    if (!s.IsValid())
        return ZapList();
    s.Bind(1, playlistId);
    s.Bind(2, groupPosition);
    while (s.Step() == SQLITE_ROW) {
        ChannelRef ref;
        ref.source = ChannelSource::Playlist;
        ref.id = s.Int64(0);
        ref.playlistId = playlistId;
        channels.push_back(std::move(ref));
    }
    return ZapList(std::move(channels));
}
