#include "player/StreamLength.h"

#include <algorithm>

namespace streamlength {

namespace {
// Demuxers that read a manifest and fetch the media through it.
bool IsManifest(const QString& format)
{
    return format == QLatin1String("hls") || format == QLatin1String("dash") || format.startsWith(QLatin1String("hls,"))
        || format.startsWith(QLatin1String("dash,"));
}
} // namespace

bool IsFinite(const StreamFacts& facts)
{
    if (!(facts.duration > 0))
        return false;
    if (facts.seekable)
        return true;
    return facts.size > 0 && !IsManifest(facts.format);
}

bool ReadToTheEnd(double readUpTo, double duration)
{
    // A duration estimated from the size and bit rate may be off a little;
    // a second (or 2 % of a long file) of slack counts as the end.
    const double slack = std::max(1.0, duration * 0.02);
    return readUpTo >= duration - slack;
}

} // namespace streamlength
