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
        if (addRow) {
            const QByteArray name = title.name.toUtf8();
            addRow(title.id, QByteArrayView(name));
        }
        afterPosition = title.position;
    }
    return int(page.size());
}
