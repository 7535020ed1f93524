/*
 * Reads the player's opening bound from the user library's preferences, falling back to the
 * default when the value is missing or unusable.
 */
#include "library/PlayerPreferences.h"

#include "library/LibraryLog.h"
#include "library/UserLibrary.h"

namespace playerpreferences {

qint64 OpeningBoundMs(UserLibrary& library)
{
    const qint64 fallback = qint64(kDefaultOpeningBoundSeconds) * 1000;
    const std::optional<QString> stored = library.Preference(kOpeningBoundName);
    if (!stored)
        return fallback;
    bool ok = false;
    const double seconds = stored->trimmed().toDouble(&ok);
    // The negated range test also rejects NaN, which compares false both ways; e.g. "0.5" or "900"
    // give 15000 ms, while "2.5" gives 2500.
    if (!ok || !(seconds >= kMinOpeningBoundSeconds && seconds <= kMaxOpeningBoundSeconds)) {
        qCWarning(lcLibrary).noquote() << "ignoring the preference" << kOpeningBoundName << "=" << stored->left(40)
                                       << ": not a number of seconds from" << kMinOpeningBoundSeconds << "to"
                                       << kMaxOpeningBoundSeconds;
        return fallback;
    }
    return qint64(seconds * 1000);
}

} // namespace playerpreferences
