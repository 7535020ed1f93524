#pragma once

#include "catalogue/ChannelEntry.h"

#include <QString>
#include <vector>

// Builds a channel catalogue: table `main` (id, name, url, genre, country)
// with ids 1, 2, 3... in list order and every address in its stored,
// enciphered form, plus indexes for the two group listings. Names are stored
// cut to channelname::kMaxLength.
class CatalogueWriter {
public:
    // The first channel that cannot be stored ("line N: ..."), or empty: a
    // name with a control character, an unknown key, or an address that is
    // empty, too long, or neither a network stream nor a demo channel.
    static QString Check(const std::vector<ChannelEntry>& channels);

    // Checks, builds the catalogue in memory and replaces `path` with it
    // through a temporary file. On failure `path` is left as it was and
    // `error` says why.
    static bool Write(const QString& path, const std::vector<ChannelEntry>& channels, QString* error);
};
