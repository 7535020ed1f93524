#pragma once

#include "catalogue/StreamAddress.h"

#include <QMetaType>
#include <QString>

// Header fields a playlist asks to send with a stream's requests; empty
// fields leave the engine's defaults.
struct StreamHeaders {
    QString userAgent;
    QString referrer;
    QString origin;

    bool IsEmpty() const { return userAgent.isEmpty() && referrer.isEmpty() && origin.isEmpty(); }
    bool operator==(const StreamHeaders&) const = default;
};

// A channel chosen to play: what the status line shows, what the engine is
// asked to open, and whether the address is the user's own entry.
struct Channel {
    QString name;
    QString address;
    streamaddress::Origin origin = streamaddress::Origin::Outside;
    StreamHeaders headers = {};
};

Q_DECLARE_METATYPE(Channel)
