#pragma once

#include "desktop/MprisService.h"

#include <QDBusConnection>
#include <QObject>

class CLumivaneDlg;

// Connects the main window to the desktop's session-bus services: the
// remote control publishes the window's play state, channel and volume, and
// its requests act as the keyboard and the strip do.
class DesktopLink : public QObject {
public:
    DesktopLink(CLumivaneDlg& window, QDBusConnection bus);

    MprisService& Mpris() { return mpris; }

private:
    void PublishState();
    // Toggles play/stop as Space does, when the strip's state is not `want`.
    void PlayStopUnless(bool playing);

    CLumivaneDlg& window;
    MprisService mpris;
};
