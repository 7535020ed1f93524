#pragma once

#include "catalogue/ChannelEntry.h"

#include <QByteArray>

// Reads a tab-separated channel list: UTF-8, a header line
// "name<TAB>url<TAB>genre<TAB>country", then one channel a line with exactly
// those four fields (no quoting). Blank lines are skipped; CR LF is accepted.
// Names are cut to channelname::kMaxLength.
// Keys are not checked here; CatalogueWriter does that for every source.
class TsvChannelList {
public:
    static ChannelList Parse(const QByteArray& content);
};
