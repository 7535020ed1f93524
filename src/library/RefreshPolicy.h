#pragma once

#include "library/UserLibrary.h"

#include <QDateTime>

namespace refreshpolicy {

// Playlists from an address are read again when their copy is this old.
inline constexpr qint64 kMaxAgeSeconds = 12 * 60 * 60;

// True when a copy read at `refreshed` should be read again at `now`: it is
// kMaxAgeSeconds old or more, or carries a time more than a minute after
// `now` (the clock was set back, so its age is unknown).
bool IsStale(const QDateTime& refreshed, const QDateTime& now);

// True when `playlist` comes from an address and was never read or is stale.
// Local files are read when the user asks.
bool IsDue(const PlaylistRecord& playlist, const QDateTime& now);

} // namespace refreshpolicy
