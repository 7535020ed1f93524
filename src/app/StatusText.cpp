/*
 * Maps a play state to the status line's text, mostly taken from the pack's Status section by
 * index.
 */
#include "app/StatusText.h"

#include "settings/CLanguage.h"

#include <algorithm>

QString StatusText(const CLanguage& pack, PlayState state, int bufferingPercent, bool streamFailed,
                   const QString& channelName, int reconnectAttempt)
{
    const auto line = [&pack](int index) { return pack.Line(CLanguage::Status, index); };
    switch (state) {
    case PlayState::Stopped:
        return line(1);
    case PlayState::Transitioning:
        return line(2);
    case PlayState::Reconnecting:
        // An attempt of 0 (the default) is shown as 1.
        return pack.Text(CLanguage::Reconnecting).arg(std::max(reconnectAttempt, 1));
    case PlayState::Playing:
        return channelName;
    case PlayState::Buffering:
        return line(4) + " " + QString::number(bufferingPercent) + "%";
    case PlayState::Ready:
        if (streamFailed && pack.sections[CLanguage::Status].size() > 6)
            return line(6);
        return line(5);
    default:
        return line(3);
    }
}
