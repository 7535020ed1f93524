#pragma once

#include <QString>
#include <QtGlobal>

class UserLibrary;

// The player's preferences kept in the user library.
namespace playerpreferences {

// How long a stream may take to show its first picture, in seconds.
inline const QString kOpeningBoundName = QStringLiteral("player/opening-bound-seconds");
constexpr int kDefaultOpeningBoundSeconds = 15;
constexpr int kMinOpeningBoundSeconds = 1;
constexpr int kMaxOpeningBoundSeconds = 600;

// The stored opening bound in milliseconds. A missing value gives the
// default; one that is no number of seconds within the limits gives the
// default too, with a warning.
qint64 OpeningBoundMs(UserLibrary& library);

} // namespace playerpreferences
