#pragma once

#include "player/PlayState.h"

#include <QString>

class CLanguage;

// The status line's text for a play state: the pack's status lines, the
// channel's name while it plays, the cache fill while buffering. A stream that
// failed says so at Ready, unless the pack has no line for it; a stream
// being reconnected names the attempt (`reconnectAttempt`, from 1). Throws
// CLanguage::MissingLine as CLanguage::Line does.
QString StatusText(const CLanguage& pack, PlayState state, int bufferingPercent, bool streamFailed,
                   const QString& channelName, int reconnectAttempt = 0);
