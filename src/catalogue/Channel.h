#pragma once

#include "catalogue/StreamAddress.h"

#include <QMetaType>
#include <QString>

// A channel chosen to play: what the status line shows, what the engine is
// asked to open, and whether the address is the user's own entry.
struct Channel {
    QString name;
    QString address;
    streamaddress::Origin origin = streamaddress::Origin::Outside;
};

Q_DECLARE_METATYPE(Channel)
