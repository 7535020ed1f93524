#pragma once

#include "app/MenuSet.h"
#include "browser/CChannelDlg.h"
#include "catalogue/CFavorites.h"
#include "catalogue/Channel.h"
#include "gui/FramePlacement.h"
#include "library/ChannelNavigator.h"
#include "library/LibraryWorker.h"
#include "library/PlaybackMemory.h"
#include "library/UserLibrary.h"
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
#include <memory>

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

    // Runs the initialisation in order, all but the engine (StartEngine).
    bool Initialise();

    // Starts the playback engine and gives it the saved volume, mute and
    // stretch. Runs once: right after the window is first on screen, or
    // earlier for a channel played before that. False after the player
    // error: the message has been shown and the window ends.
    bool StartEngine();
    bool EngineStarted() const { return engineStarted; }
    bool EngineFailed() const { return engineFailed; }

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
    void PlayChannel(const Channel& channel);   // a channel outside any list
    // A channel of a list (a group, the favourites, search results):
    // zapping moves through that list from then on.
    void PlayFromList(const ZapList& list, size_t index);
    // Plays the last channel when the user chose to start with it.
    void ResumeLastChannel();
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
    LibraryWorker* Library() { return libraryWorker.get(); }
    const TimerSet& Timers() const { return timers; }
    bool IsInitialised() const { return initialised != 0; }
    void TickForTesting(int timerId) { OnTimer(timerId); }
    // What the keep-awake timer does at each tick while a stream plays;
    // without one it restarts the screen saver's idle countdown.
    void SetKeepAwake(std::function<void()> check) { keepAwake = std::move(check); }

    const Channel& CurrentChannel() const { return currentChannel; }
    // Whether Next and Previous have another channel to go to.
    bool CanZap() const { return navigator.ListSize() > 1; }
    const RecentList& Recent() const { return recent; }
    bool ResumesLastChannel() const { return resumeLastChannel; }

signals:
    // The volume of the strip changed (slider, wheel or a remote), 0..100.
    void volumeChanged(int volume);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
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
    // Brings the search index of the catalogue (when its file changed) and
    // of the favourites up to date, off this thread.
    void IndexLibrary();
    void IndexFavorites();
    void OnPlayerKey(int qtKey);
    void ShowPlayState(PlayState state);
    void SetStatusLine(int index);
    void ShowStatus(PlayState state);
    // The status line's tooltip: now and next on the current channel.
    void UpdateGuideTip();
    void ToggleMute();
    // Flips a hide-strip setting, its check mark and the strip, then lays out.
    void ToggleStrip(int& hidden, int command, QWidget& strip);
    void ApplyTopmost(bool on);
    // Opens the channel, shows it, and records it as played.
    void Open(const Channel& channel, const ChannelRef& ref);
    void Zap(int direction);
    void GoBack();
    void PlayRecent(int entry);
    void LoadPlaybackMemory();
    void FillRecentMenu();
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
    bool engineStarted = false;
    bool engineFailed = false;
    bool engineWatched = false;
    std::function<void()> keepAwake;

    ChannelNavigator navigator;
    // The window's copy of the recent channels; the library keeps its own.
    RecentList recent;
    std::optional<ChannelRef> lastChannel;
    bool resumeLastChannel = false;
    // Writes to Library.db off the GUI thread: the search index, what is
    // played and chosen. Made once the library's place is known.
    std::unique_ptr<LibraryWorker> libraryWorker;
};
