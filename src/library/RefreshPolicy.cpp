#include "library/RefreshPolicy.h"

namespace refreshpolicy {

bool IsStale(const QDateTime& refreshed, const QDateTime& now)
{
    if (!refreshed.isValid())
        return true;
    const qint64 age = refreshed.secsTo(now);
    // A minute of slack for clocks that step a little.
    return age < -60 || age >= kMaxAgeSeconds;
}

bool IsDue(const PlaylistRecord& playlist, const QDateTime& now)
{
    return playlist.IsAddress() && IsStale(playlist.refreshed, now);
}

} // namespace refreshpolicy
