#pragma once

#include "catalogue/ChannelPageSource.h"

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
