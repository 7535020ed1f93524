#pragma once

#include "catalogue/ChannelEntry.h"

#include <QByteArray>

// Reads an M3U/M3U8 playlist into channels of one country. A channel is an
// address line (any non-blank line not starting with "#"); the "#EXTINF" line
// before it gives the name (the text after the first comma outside quotes)
// and the genre (its group-title, or a "#EXTGRP" line, mapped onto the genre
// keys). Other "#" lines are ignored. An address with no name is named after
// itself. Names are cut to channelname::kMaxLength.
class M3uPlaylist {
public:
    static ChannelList Parse(const QByteArray& content, const QString& country);
};
