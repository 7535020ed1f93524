#pragma once

#include <QByteArrayView>
#include <QtGlobal>
#include <functional>

// The channels of one group, read a page at a time in listing order. Each
// store (the catalogue, the user's playlists) has its own; the source keeps
// its place between pages, so a page costs the same wherever it starts.
class ChannelPageSource {
public:
    using RowSink = std::function<void(qint64 id, QByteArrayView utf8Name)>;

    virtual ~ChannelPageSource() = default;
    // Back to the first channel: the next page starts the listing again.
    virtual void Rewind() = 0;
    // Hands the next channels, at most `limit`, to `addRow` and returns how
    // many. Fewer than `limit` means the listing ended (or could not be read).
    virtual int ReadNext(int limit, const RowSink& addRow) = 0;
};
