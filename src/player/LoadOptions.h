#pragma once

#include "catalogue/Channel.h"

#include <QByteArray>

namespace loadoptions {

// The per-file options of the engine's load command that send `headers`
// with that stream's requests only: "user-agent", "referrer" and an
// "Origin" field in "http-header-fields". Each value is written in the
// engine's length-prefixed form (%N%text), so commas, quotes and equals
// signs inside a value cannot end it or start another option. Empty for
// no headers: the engine's defaults apply.
QByteArray FromHeaders(const StreamHeaders& headers);

// `options` with a start position added, so that a reload goes on where the
// stream broke; unchanged for a negative or zero position.
QByteArray WithStart(QByteArray options, double seconds);

} // namespace loadoptions
