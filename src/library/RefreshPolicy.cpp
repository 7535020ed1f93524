#include "library/RefreshPolicy.h"

namespace refreshpolicy {

bool IsDue(const PlaylistRecord& playlist, const QDateTime& now)
{
    if (!playlist.IsAddress())
        return false;
    if (!playlist.refreshed.isValid())
        return true;
    const qint64 age = playlist.refreshed.secsTo(now);
    // A minute of slack for clocks that step a little.
    return age < -60 || age >= kMaxAgeSeconds;
}

} // namespace refreshpolicy
