#pragma once

#include "catalogue/ChannelPageSource.h"
#include "library/ChannelNavigator.h"

class UserLibrary;

// One group of a playlist in the user's library, paged in playlist order for
// ChannelGroupModel. The library connection is borrowed and must outlive it.
class PlaylistGroupSource final : public ChannelPageSource {
public:
    PlaylistGroupSource(UserLibrary& library, qint64 playlistId, int groupPosition);

    void Rewind() override { afterPosition = -1; }
    int ReadNext(int limit, const RowSink& addRow) override;

private:
    UserLibrary& library;
    qint64 playlistId;
    int groupPosition;
    int afterPosition = -1;
};

// A group's channels in playlist order as a list to zap in: their ids only,
// in one query; each channel's name and address are read when it plays.
ZapList GroupZapList(UserLibrary& library, qint64 playlistId, int groupPosition);
