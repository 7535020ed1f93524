#pragma once

#include "app/MenuSet.h"
#include "browser/CChannelDlg.h"
#include "catalogue/CFavorites.h"
#include "catalogue/Channel.h"
#include "gui/FramePlacement.h"
#include "platform/CommandLine.h"
#include "platform/TimerSet.h"
#include "player/PlayerSession.h"
#include "player/VideoWidget.h"
#include "settings/CLanguage.h"
#include "settings/CSettings.h"
#include "settings/SaveNotice.h"
#include "skin/CPanelMenu.h"
#include "skin/CPanelPlay.h"
#include "skin/CStatusLine.h"

#include <QDialog>
#include <QIcon>
#include <QPointer>
#include <functional>

// The main window: menu strip, video view, status line and playback strip,
// owner of the settings, the language pack, the favourites, the player
// session and the channel browser. It connects the parts once, in
// Initialise(); their signals are handled before the emitting call returns.
class CLumivaneDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int TIMER_BUFFERING = 100;
    static constexpr int TIMER_KEEPAWAKE = 200;

    CLumivaneDlg();
    ~CLumivaneDlg() override;

    // Runs the initialisation in order. False after the player error: the
    // message has been shown and the window must end.
    bool Initialise();

    // Closes the window from outside (a signal, the end of the session):
    // open menus and dialogs are closed first, since each runs a loop of its
    // own inside the window's run, which could not end before them.
    void CloseFromOutside();

    // The closing order: store and save what the run changed, stop the
    // timers, release the player. Runs once; later calls do nothing.
    void Destroy();

    // The numbered commands of the menus, the context menu and the shortcuts.
    void OnCommand(int id);

    // What the command line names: a playlist file or http(s) playlist
    // address is added to the Playlists tab (read again when it is there
    // already), unless the address turns out to be a stream (HLS), which
    // plays; anything else plays.
    void OpenStartTarget(const commandline::Parsed& startup);

    // What the parts report.
    void PlayChannel(const Channel& channel);   // the browser chose a channel
    void OnPlayStopClicked();                   // the strip's play/pause button
    void OnMuteToggled(bool muted);             // the strip's mute button
    void SetVolume(int volume);                 // the strip's slider, the wheel

    // Lays the parts out for a client area of the given size.
    void RecalcLayout(int width, int height);
    void BuildMenus();
    void ReloadLanguage();

    PlayerSession& Player() { return player; }
    VideoWidget* VideoView() const { return videoView; }
    CStatusLine* StatusLine() { return &statusLine; }
    CPanelPlay* PlayPanel() { return &playPanel; }
    CPanelMenu* MenuPanel() { return &menuPanel; }
    MenuSet& Menus() { return menus; }
    CSettings& Settings() { return settings; }
    CLanguage& LanguagePack() { return languagePack; }
    CFavorites& Favorites() { return favorites; }
    CChannelDlg& ChannelBrowser() { return channelDlg; }
    const TimerSet& Timers() const { return timers; }
    bool IsInitialised() const { return initialised != 0; }
    void TickForTesting(int timerId) { OnTimer(timerId); }
    // What the keep-awake timer does at each tick while a stream plays;
    // without one it restarts the screen saver's idle countdown.
    void SetKeepAwake(std::function<void()> check) { keepAwake = std::move(check); }

    const Channel& CurrentChannel() const { return currentChannel; }

signals:
    // The volume of the strip changed (slider, wheel or a remote), 0..100.
    void volumeChanged(int volume);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    void contextMenuEvent(QContextMenuEvent*) override;
    void dragEnterEvent(QDragEnterEvent*) override;
    void dropEvent(QDropEvent*) override;
    void closeEvent(QCloseEvent*) override;
    bool event(QEvent*) override;
    void reject() override;

private:
    void PlayIfAStream(const commandline::Parsed& startup);
    void CreateAccelerators();
    void OnTimer(int id);
    void ConnectParts();
    void OnPlayerKey(int qtKey);
    void ShowPlayState(PlayState state);
    void SetStatusLine(int index);
    void ShowStatus(PlayState state);
    void ToggleMute();
    // Flips a hide-strip setting, its check mark and the strip, then lays out.
    void ToggleStrip(int& hidden, int command, QWidget& strip);
    void ApplyTopmost(bool on);
    void ApplyFrameRect(const SettingsRect& r);
    SettingsRect RestoredFrameRect() const;

    bool dwmLibrary = false;
    CStatusLine statusLine;
    PlayerSession player;
    // Owned by this window (a child, or a window of its own in full screen).
    QPointer<VideoWidget> videoView;
    CLanguage languagePack;
    QString programFolder;
    QString dataFolder;
    CPanelPlay playPanel;
    CPanelMenu menuPanel;
    MenuSet menus;
    CFavorites favorites;
    SaveNotice saveNotice{&languagePack};
    int initialised = 1;
    // Whether Initialise() read the settings: only then is anything saved.
    bool loaded = false;
    CSettings settings;
    QIcon appIcon;
    // Declared after everything it links to, so it goes first.
    CChannelDlg channelDlg;

    TimerSet timers;
    bool streamFailed = false;
    Channel currentChannel;
    frameplacement::Placer placer{this};
    bool destroyed = false;
    std::function<void()> keepAwake;
};
