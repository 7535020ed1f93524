#pragma once

#include "library/UserLibrary.h"

#include <QDateTime>

namespace refreshpolicy {

// Playlists from an address are read again when their copy is this old.
inline constexpr qint64 kMaxAgeSeconds = 12 * 60 * 60;

// True when `playlist` comes from an address and was never read, was read
// kMaxAgeSeconds or more before `now`, or carries a time more than a minute
// after `now` (the clock was set back, so its age is unknown). Local files are read when the
// user asks.
bool IsDue(const PlaylistRecord& playlist, const QDateTime& now);

} // namespace refreshpolicy
