#pragma once

#include "library/ProgrammeGuide.h"

#include <QHash>
#include <optional>

// What runs now and next on the channels a window shows, on one library
// connection of that window's thread. Which guide channel a channel has is
// remembered once matched, and what runs on a guide channel until its
// current programme ends or its next one starts, so that painting a list or
// a tooltip asks the library at most once per programme change. Forget()
// once a guide was imported or removed.
class GuideLookup {
public:
    explicit GuideLookup(UserLibrary& library) : library(library), guide(library) {}

    // The guide channel of a channel of the user's playlists (by its
    // tvg-id, tvg-name or name, the playlist's own guides first).
    std::optional<qint64> ForPlaylistChannel(qint64 playlistChannelId);
    // The guide channel of a catalogue or favourite channel, by its name.
    std::optional<qint64> ForName(const QString& name);
    // ProgrammeGuide::NowAndNext, remembered while it holds.
    NowNext NowAndNext(qint64 guideChannelId, qint64 now);

    void Forget();
    ProgrammeGuide& Guide() { return guide; }

private:
    struct Remembered {
        NowNext value;
        qint64 from = 0;  // the time it was asked for
        qint64 until = 0; // the first time it may differ
    };

    UserLibrary& library;
    ProgrammeGuide guide;
    QHash<qint64, std::optional<qint64>> byPlaylistChannel;
    QHash<qint64, QList<qint64>> playlistSources;
    QHash<QString, std::optional<qint64>> byName;
    QHash<qint64, Remembered> nowNext;
};
