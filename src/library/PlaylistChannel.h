#pragma once

#include <QString>

// One channel of a user's playlist as read from the file. Every text is
// free of control characters; the name holds at most 255 characters.
struct PlaylistChannel {
    QString name;
    QString group;     // empty: the channel has no group (shown as "Other")
    QString logo;
    QString tvgId;
    QString tvgName;
    QString number;    // tvg-chno as written
    QString address;   // absolute, and a network stream
    // Header fields the playlist asks to send with the stream's requests.
    QString userAgent;
    QString referrer;
    QString origin;

    bool operator==(const PlaylistChannel&) const = default;
};
