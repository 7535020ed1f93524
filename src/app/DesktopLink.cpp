/*
 * Bridges the main window to the desktop's session-bus services. The remote-control service
 * mirrors the player's state, the current channel and the volume, and each of its requests is
 * turned into the same window command that a key or menu item would send. The screen-saver
 * inhibitor is re-evaluated when the play state changes, when the window is minimised or restored,
 * and on each keep-awake tick. The destructor clears the keep-awake callback and the event filter
 * it installed, so neither is called on a deleted object.
 */
#include "app/DesktopLink.h"

#include "app/CLumivaneDlg.h"
#include "app/CommandIds.h"
#include "gui/ScreenSaver.h"

#include <QEvent>
#include <QUrl>

namespace {

// Counts as playing while the stream runs, fills its cache or reconnects, so a short reconnect
// does not let the screen saver start.
bool StreamPlays(PlayState state)
{
    return state == PlayState::Playing || state == PlayState::Buffering || state == PlayState::Reconnecting;
}

} // namespace

DesktopLink::DesktopLink(CLumivaneDlg& w, QDBusConnection bus)
    : window(w)
    , inhibitor(bus, w.LanguagePack().Text(CLanguage::ScreenSaverReason))
{
    // The volume and the track are filled in before Register puts the service on the bus.
    mpris.SetVolume(window.Settings().soundVolume);
    PublishState();
    mpris.Register(bus);

    connect(&window.Player(), &PlayerSession::playStateChanged, this, [this] {
        PublishState();
        CheckKeepAwake();
    });
    window.installEventFilter(this);
    // When the inhibit service is missing, Want alone cannot hold the screen saver off, so each
    // tick restarts the idle countdown, but only while the window is not minimised.
    window.SetKeepAwake([this] {
        CheckKeepAwake();
        if (!inhibitor.ServiceAvailable() && !window.isMinimized())
            screensaver::ResetIdleCountdown();
    });
    connect(&window, &CLumivaneDlg::volumeChanged, &mpris, &MprisService::SetVolume);

    connect(&mpris, &MprisService::raiseRequested, this, [this] {
        if (window.isMinimized())
            window.showNormal();
        window.raise();
        window.activateWindow();
    });
    connect(&mpris, &MprisService::quitRequested, this, [this] { window.CloseFromOutside(); });
    connect(&mpris, &MprisService::playPauseRequested, this, [this] { window.OnCommand(cmd::ACCEL_PLAY_STOP); });
    // The player has no pause, so pause and stop both bring the strip to stopped.
    connect(&mpris, &MprisService::playRequested, this, [this] { PlayStopUnless(true); });
    connect(&mpris, &MprisService::pauseRequested, this, [this] { PlayStopUnless(false); });
    connect(&mpris, &MprisService::stopRequested, this, [this] { PlayStopUnless(false); });
    connect(&mpris, &MprisService::nextRequested, this, [this] { window.OnCommand(cmd::ID_NEXT_CHANNEL); });
    // The shown name is the address without any user name or password; the full address is what
    // gets played.
    connect(&mpris, &MprisService::openRequested, this, [this](const QString& address) {
        window.PlayChannel(Channel{QUrl(address).toDisplayString(QUrl::RemoveUserInfo), address,
                                   streamaddress::Origin::Outside});
    });
    connect(&mpris, &MprisService::previousRequested, this, [this] { window.OnCommand(cmd::ID_PREVIOUS_CHANNEL); });
    // The play panel clamps the volume on its slider, and the window then applies the volume.
    connect(&mpris, &MprisService::volumeRequested, this, [this](int percent) {
        window.PlayPanel()->SetVolumeClamped(percent);
        window.SetVolume(percent);
    });
}

DesktopLink::~DesktopLink()
{
    // The callback captures this, so it is removed before the link goes away.
    window.SetKeepAwake(nullptr);
    window.removeEventFilter(this);
}

void DesktopLink::CheckKeepAwake()
{
    inhibitor.Want(StreamPlays(window.Player().get_playState()) && !window.isMinimized());
}

bool DesktopLink::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &window && event->type() == QEvent::WindowStateChange)
        CheckKeepAwake();
    // Returns false so the window still handles the state change itself.
    return false;
}

void DesktopLink::PublishState()
{
    const Channel& channel = window.CurrentChannel();
    mpris.SetTrack(channel.name, channel.address);
    mpris.SetCanZap(window.CanZap());
    mpris.SetPlayState(window.Player().get_playState());
}

void DesktopLink::PlayStopUnless(bool playing)
{
    // Only toggles when the strip differs from the wanted state, so a repeated play or stop
    // request does nothing.
    if (window.PlayPanel()->playing != playing)
        window.OnCommand(cmd::ACCEL_PLAY_STOP);
}
