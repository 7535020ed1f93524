#pragma once

#include "desktop/MprisService.h"
#include "desktop/ScreenSaverInhibitor.h"

#include <QDBusConnection>
#include <QObject>

class CLumivaneDlg;

// Connects the main window to the desktop's session-bus services: the
// remote control publishes the window's play state, channel and volume, and
// its requests act as the keyboard and the strip do. The screen saver is
// held off while a stream plays in a window that is not minimised; without
// the desktop's inhibit service the idle countdown is restarted at each tick
// of the keep-awake timer instead.
class DesktopLink : public QObject {
public:
    DesktopLink(CLumivaneDlg& window, QDBusConnection bus);

    ~DesktopLink() override;

    MprisService& Mpris() { return mpris; }
    // Holds or releases the screen saver's inhibit as the state asks.
    void CheckKeepAwake();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PublishState();
    // Toggles play/stop as Space does, when the strip's state is not `want`.
    void PlayStopUnless(bool playing);

    CLumivaneDlg& window;
    MprisService mpris;
    ScreenSaverInhibitor inhibitor;
};
