#pragma once

#include <QStringView>
#include <optional>

namespace xmltv {

// Reads an XMLTV time, "YYYYMMDDhhmmss +hhmm", as seconds since the epoch
// (UTC). Trailing fields of the time may be left out (a missing second,
// minute or hour is 0); the zone may be "+hhmm", "-hhmm", "+hh:mm", "+hh",
// "Z", "UTC" or "GMT", with or without a space before it; no zone is UTC.
// Anything else, or a date that does not exist, gives nothing.
std::optional<qint64> ParseTime(QStringView text);

} // namespace xmltv
