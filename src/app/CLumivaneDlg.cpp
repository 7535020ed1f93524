#include "app/CLumivaneDlg.h"

#include "app/CommandIds.h"
#include "app/MainLayout.h"
#include "app/StatusText.h"
#include "browser/ChannelResolver.h"
#include "browser/GuideService.h"
#include "browser/CDlgAddPlaylist.h"
#include "browser/PlaylistTree.h"
#include "player/VideoWidget.h"
#include "gui/Compositor.h"
#include "platform/Folders.h"
#include "gui/FramePlacement.h"
#include "gui/MessageBox.h"
#include "gui/Modal.h"
#include "gui/PlainToolTip.h"
#include "gui/ScreenSaver.h"
#include "browser/ChannelSearchBox.h"
#include "browser/PlaylistTree.h"
#include "catalogue/FavoriteRules.h"
#include "library/PlayerPreferences.h"
#include "library/UserLibrary.h"
#include "settings/CAboutDlg.h"
#include "settings/CDonateDlg.h"
#include "settings/CLanguageDlg.h"
#include "settings/FirstStartLanguage.h"
#include "settings/Labelling.h"
#include "settings/ProductInfo.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QShortcut>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>
#include <QWindow>

CLumivaneDlg::CLumivaneDlg()
    : timers([this](int id) { OnTimer(id); })
{
    setWindowTitle("Orvantix");
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    setMinimumSize(250, 200);
    setFocusPolicy(Qt::StrongFocus);
}

CLumivaneDlg::~CLumivaneDlg() { Destroy(); }

bool CLumivaneDlg::Initialise()
{
    // The order below matters: the settings and the pack come before
    // everything that shows them, the player before the strips that drive it.
    appIcon = QIcon(":/program/icon128.png");
    setWindowIcon(appIcon);
    programFolder = folders::ProgramFolder();
    dataFolder = folders::DataFolder();
    // A missing settings file leaves the defaults; a first start speaks the
    // user's language, a choice saved in the file wins.
    settings.SetFolder(dataFolder);
    settings.language = firststart::PackForLocale(QLocale().name());
    settings.Load();
    loaded = true;
    favorites.LoadFavorites(dataFolder);
    CreateAccelerators();
    initialised = 0;
    // The chosen pack, else the default one.
    languagePack.programFolder = programFolder;
    if (!languagePack.Load(settings.language))
        languagePack.Load(settings.defaultLanguage);
    if (!settings.keptAside.isEmpty())
        messagebox::Show(this, languagePack.Text(CLanguage::SettingsKeptAside).arg(settings.keptAside),
                         productinfo::name.toString(), messagebox::Icon::Warning);
    // The compositor can always be asked here; its answer is taken at each
    // size change.
    dwmLibrary = true;
    playPanel.aero = true;

    // The video view sits below the strips; the session draws into it.
    videoView = new VideoWidget(this);
    videoView->setGeometry(0, 0, 100, 100);
    videoView->show();
    // The mouse's back and forward buttons on the video zap.
    videoView->installEventFilter(this);
    player.AttachView(videoView);
    // The engine itself starts once the window is on screen (StartEngine).
    {
        // The user library's preference; a library that cannot be opened
        // leaves the default (the browser reports why).
        UserLibrary library;
        if (library.Open(UserLibrary::DefaultPath()))
            player.SetOpeningBound(playerpreferences::OpeningBoundMs(library));
    }
    player.lastVolume = settings.soundVolume;

    playPanel.folder = programFolder;
    playPanel.Create(this);
    playPanel.SetVolume(settings.soundVolume);
    playPanel.muted = settings.soundMute != 0;
    playPanel.RedrawPart(CPanelPlay::PartMute);
    // Bold fonts, one for each strip.
    QFont bold = font();
    bold.setWeight(QFont::Bold);
    menuPanel.font = bold;
    statusLine.font = bold;
    menuPanel.folder = programFolder;
    menuPanel.Create(this);
    BuildMenus();
    initialised = 1;
    statusLine.Create(this);
    if (settings.hideControl)
        playPanel.hide();

    ApplyFrameRect(settings.windowRect);
    RecalcLayout(width(), height());
    if (settings.alwaysOnTop)
        ApplyTopmost(true);

    // The channel browser, an owned window beside this one.
    channelDlg.pack = &languagePack;
    channelDlg.folder = programFolder;
    channelDlg.dataFolder = dataFolder;
    channelDlg.favorites = &favorites;
    channelDlg.libraryPath = UserLibrary::DefaultPath();
    channelDlg.Create(this);
    libraryWorker = std::make_unique<LibraryWorker>(channelDlg.libraryPath);
    LoadPlaybackMemory();
    // A playlist file or link dropped here is added as on the browser.
    setAcceptDrops(true);
    channelDlg.PlaceAt(settings.channelRect);
    statusLine.installEventFilter(this);
    ConnectParts();
    channelDlg.show();
    // Once the window is up: the index never delays the start.
    QTimer::singleShot(0, this, [this] { IndexLibrary(); });
    return true;
}

void CLumivaneDlg::IndexLibrary()
{
    if (!libraryWorker)
        return;
    libraryWorker->IndexCatalogue(channelDlg.CataloguePath());
    IndexFavorites();
}

void CLumivaneDlg::IndexFavorites()
{
    if (!libraryWorker)
        return;
    std::vector<searchindex::FavoriteName> names;
    names.reserve(size_t(favorites.Size()));
    for (int i = 0; i < favorites.Size(); ++i)
        names.push_back({favorites.favoriteNames[i], favoriterules::PlayAddress(favorites, i)});
    libraryWorker->IndexFavorites(names);
}

bool CLumivaneDlg::StartEngine()
{
    if (engineStarted)
        return true;
    if (engineFailed || destroyed)
        return false;
    if (!player.Create()) {
        engineFailed = true;
        // Nothing of the run is saved, as for a window that never started.
        initialised = 0;
        player.Close();
        channelDlg.hide();
        messagebox::Show(this,
                         QString("Cannot open WMP control. Please contact us by e-mail") + " "
                             + productinfo::supportMail.toString() + ".",
                         "Error", messagebox::Icon::Error);
        done(QDialog::Rejected);
        return false;
    }
    engineStarted = true;
    player.put_stretchToFit(!settings.nativeSize);
    player.lastVolume = settings.soundVolume;
    player.put_volume(settings.soundVolume);
    player.put_volume(settings.soundMute ? 0 : player.lastVolume);
    return true;
}

void CLumivaneDlg::ConnectParts()
{
    // Direct connections: each request is handled before the emitting call
    // returns, in the order the user gave them.
    const auto direct = Qt::DirectConnection;
    connect(&playPanel, &CPanelPlay::playStopClicked, this, &CLumivaneDlg::OnPlayStopClicked, direct);
    connect(&playPanel, &CPanelPlay::muteToggled, this, &CLumivaneDlg::OnMuteToggled, direct);
    connect(&playPanel, &CPanelPlay::volumeChanged, this, &CLumivaneDlg::SetVolume, direct);
    connect(&menuPanel, &CPanelMenu::commandChosen, this, &CLumivaneDlg::OnCommand, direct);
    connect(&channelDlg, &CChannelDlg::channelChosen, this, &CLumivaneDlg::PlayChannel, direct);
    connect(&channelDlg, &CChannelDlg::listChosen, this, &CLumivaneDlg::PlayFromList, direct);
    connect(&channelDlg, &CChannelDlg::searchResultChosen, this, &CLumivaneDlg::PlayFromList, direct);
    connect(&channelDlg, &CChannelDlg::favoritesChanged, this, [this] { IndexFavorites(); }, direct);
    // Results shown while the index changed are asked for again.
    connect(libraryWorker.get(), &LibraryWorker::catalogueIndexed, this, [this](bool rebuilt) {
        if (rebuilt)
            channelDlg.Search()->Refresh();
    });
    connect(libraryWorker.get(), &LibraryWorker::favoritesIndexed, this, [this] { channelDlg.Search()->Refresh(); });
    connect(&channelDlg, &CChannelDlg::favoritesNotSaved, this, [this](const QString& path, const QString& reason) {
        saveNotice.Report(CLanguage::FavoritesNotSaved, path, reason, this);
    }, direct);

    if (GuideService* guides = channelDlg.Guides())
        connect(guides, &GuideService::guideChanged, this, &CLumivaneDlg::UpdateGuideTip);

    connect(&player, &PlayerSession::playStateChanged, this, &CLumivaneDlg::ShowPlayState, direct);
    connect(&player, &PlayerSession::failed, this, [this] { streamFailed = true; }, direct);
    // Each further attempt keeps the state and changes the text.
    connect(&player, &PlayerSession::reconnecting, this, [this] { ShowStatus(PlayState::Reconnecting); }, direct);
    connect(&player, &PlayerSession::keyPressed, this, [this](int key) { OnPlayerKey(key); }, direct);
    connect(&player, &PlayerSession::videoClicked, this, [this] { setFocus(); }, direct);
    connect(&player, &PlayerSession::fullScreenLeft, this, [this] { RecalcLayout(width(), height()); }, direct);
}

void CLumivaneDlg::CreateAccelerators()
{
    const std::pair<QKeySequence, int> keys[] = {
        {QKeySequence(Qt::Key_Space), cmd::ACCEL_PLAY_STOP},
        {QKeySequence(Qt::Key_M), cmd::ACCEL_MUTE},
        {QKeySequence(Qt::CTRL | Qt::Key_H), cmd::ACCEL_HIDE_CONTROLS},
        {QKeySequence(Qt::CTRL | Qt::Key_M), cmd::ACCEL_HIDE_MENU},
        {QKeySequence(Qt::CTRL | Qt::Key_T), cmd::ACCEL_ALWAYS_ON_TOP},
        {QKeySequence(Qt::Key_F1), cmd::ID_HELP},
        {QKeySequence(Qt::CTRL | Qt::Key_O), cmd::ID_ADD_PLAYLIST},
        {QKeySequence(Qt::Key_PageDown), cmd::ID_NEXT_CHANNEL},
        {QKeySequence(Qt::Key_PageUp), cmd::ID_PREVIOUS_CHANNEL},
        {QKeySequence(Qt::Key_MediaNext), cmd::ID_NEXT_CHANNEL},
        {QKeySequence(Qt::Key_MediaPrevious), cmd::ID_PREVIOUS_CHANNEL},
        {QKeySequence(Qt::Key_Backspace), cmd::ID_BACK_CHANNEL},
        {QKeySequence(Qt::CTRL | Qt::Key_G), cmd::ID_PROGRAMME},
    };
    for (const auto& [sequence, command] : keys) {
        auto* shortcut = new QShortcut(sequence, this);
        shortcut->setContext(Qt::WindowShortcut);
        shortcut->setAutoRepeat(false);
        connect(shortcut, &QShortcut::activated, this, [this, command = command] { OnCommand(command); });
    }
}

void CLumivaneDlg::BuildMenus()
{
    menus.Create();
    RunLabelling(this, [this] {
        for (int i = 0; i < 4; ++i)
            menuPanel.AddItem(languagePack.Line(CLanguage::MainMenu, i), menus.Main(i));
        if (settings.hideMenu)
            menuPanel.hide();
        menus.Fill(languagePack, settings);
        FillRecentMenu();
        menus.SetChecked(cmd::ID_RESUME_LAST_CHANNEL, resumeLastChannel);
    });
}

void CLumivaneDlg::FillRecentMenu()
{
    menus.FillRecent(languagePack, recent.Items());
}

void CLumivaneDlg::LoadPlaybackMemory()
{
    // One short read at start, on the browser's connection to the library.
    PlaylistTree* playlists = channelDlg.Playlists();
    if (!playlists || !playlists->IsOpen())
        return;
    PlaybackMemory memory(playlists->Library().Database());
    recent = RecentList(memory.Recent());
    lastChannel = memory.LastChannel();
    resumeLastChannel = memory.ResumeLastChannel();
    FillRecentMenu();
    menus.SetChecked(cmd::ID_RESUME_LAST_CHANNEL, resumeLastChannel);
}

void CLumivaneDlg::ReloadLanguage()
{
    const QString previous = languagePack.name;
    languagePack.Clear();
    // A pack that cannot be read leaves the one that worked, so the menus
    // are never empty.
    if (!languagePack.Load(settings.language) && !previous.isEmpty())
        languagePack.Load(previous);
    menuPanel.RemoveAll();
    menus.Destroy();
    BuildMenus();
    menuPanel.update();
    channelDlg.RefreshTexts();
}

namespace {

// The main window's smallest outer size.
constexpr QSize minimumFrame(250, 200);

} // namespace

void CLumivaneDlg::ApplyFrameRect(const SettingsRect& saved)
{
    // A saved place that is out of reach or does not fit today's screens
    // gives way to the first-start place.
    placer.Place(frameplacement::StartPlace(saved, minimumFrame, frameplacement::AvailableScreens(),
                                            CSettings::firstWindowRect));
}

SettingsRect CLumivaneDlg::RestoredFrameRect() const
{
    return frameplacement::FromRect(frameplacement::Restored(this));
}

void CLumivaneDlg::RecalcLayout(int width, int height)
{
    const bool composited = dwmLibrary && compositor::IsCompositionEnabled();
    const MainLayout layout = MainLayout::Compute(width, height, settings.hideMenu, settings.hideControl, composited);
    if (menuPanel.parentWidget() == this)
        menuPanel.setGeometry(layout.menu);
    if (playPanel.parentWidget() == this) {
        playPanel.aero = layout.aero;
        playPanel.setGeometry(layout.play);
    }
    if (VideoWidget* video = videoView.data()) {
        if (!video->IsFullScreen())
            video->setGeometry(layout.video);
        statusLine.setGeometry(layout.status);
    }
    if (statusLine.parentWidget() == this)
        statusLine.update();
}

void CLumivaneDlg::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::black);
}

void CLumivaneDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    RecalcLayout(width(), height());
}

bool CLumivaneDlg::event(QEvent* e)
{
    if (e->type() == QEvent::Show && !engineStarted && !engineWatched && windowHandle()) {
        engineWatched = true;
        windowHandle()->installEventFilter(this);
    }
    const bool result = QDialog::event(e);
    if (e->type() == QEvent::Show || e->type() == QEvent::Move || e->type() == QEvent::Resize) {
        const QSize extra = frameGeometry().size() - geometry().size();
        // Keep the outer minimum once the frame is known.
        setMinimumSize(std::max(0, minimumFrame.width() - extra.width()),
                       std::max(0, minimumFrame.height() - extra.height()));
        // Fit the client area so the outer frame has the saved size.
        placer.FrameMayBeKnown();
    }
    return result;
}

void CLumivaneDlg::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        OnCommand(cmd::ID_FULL_SCREEN);
        return;
    case Qt::Key_Escape:
        return; // Escape never closes the main window.
    default:
        QDialog::keyPressEvent(event);
    }
}

void CLumivaneDlg::wheelEvent(QWheelEvent* event)
{
    const int step = event->angleDelta().y() > 0 ? 5 : -5;
    SetVolume(std::clamp(settings.soundVolume + step, 0, 100));
    playPanel.SetVolumeClamped(settings.soundVolume);
    QDialog::wheelEvent(event);
}

void CLumivaneDlg::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = menus.Context();
    if (!menu)
        return;
    if (QAction* chosen = modal::RunPopup(*menu, event->globalPos()))
        OnCommand(chosen->data().toInt());
}

bool CLumivaneDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == videoView.data() && event->type() == QEvent::MouseButtonPress) {
        const auto button = static_cast<QMouseEvent*>(event)->button();
        if (button == Qt::BackButton || button == Qt::ForwardButton) {
            Zap(button == Qt::ForwardButton ? +1 : -1);
            return true;
        }
    }
    // Asked when the tooltip is about to show, so it follows the clock.
    if (watched == &statusLine && event->type() == QEvent::ToolTip)
        UpdateGuideTip();
    // The first time the window is on screen, the engine is started right
    // after the window has painted.
    if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
        windowHandle()->removeEventFilter(this);
        QMetaObject::invokeMethod(this, [this] { StartEngine(); }, Qt::QueuedConnection);
    }
    return QDialog::eventFilter(watched, event);
}

void CLumivaneDlg::reject()
{
    // The dialog's cancel command (Escape) does nothing.
}

void CLumivaneDlg::closeEvent(QCloseEvent* event)
{
    event->accept();
    done(QDialog::Rejected);
}

void CLumivaneDlg::CloseFromOutside()
{
    while (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        if (popup == QApplication::activePopupWidget())
            break;
    }
    while (QWidget* modal = QApplication::activeModalWidget()) {
        if (modal == this || !modal->close())
            break;
    }
    close();
}

void CLumivaneDlg::Destroy()
{
    if (destroyed)
        return;
    destroyed = true;
    // A window that never read its settings has nothing of the user's to
    // save, and must not write defaults over what is on disk.
    if (initialised && loaded) {
        // The browser's window goes before this one and records its place.
        channelDlg.DestroyWindow();
        settings.channelRect = channelDlg.lastRect;
        settings.windowRect = RestoredFrameRect();
        settings.language = languagePack.name.isEmpty() ? settings.language : languagePack.name;
        QString reason;
        if (!settings.Save(&reason))
            saveNotice.Report(CLanguage::SettingsNotSaved, settings.FilePath(), reason, this);
        if (!favorites.SaveFavorites(dataFolder, &reason))
            saveNotice.Report(CLanguage::FavoritesNotSaved, CFavorites::FilePath(dataFolder), reason, this);
    }
    timers.Kill(TIMER_BUFFERING);
    timers.Kill(TIMER_KEEPAWAKE);
    // Waits for the last channel and the recent list to be written.
    libraryWorker.reset();
    player.Close();
    // The view normally goes with this window; in full screen it is a window
    // of its own and would stay on screen until then.
    if (videoView && videoView->IsFullScreen())
        delete videoView;
}

void CLumivaneDlg::SetStatusLine(int index)
{
    RunLabelling(this, [&] { statusLine.SetText(languagePack.Line(CLanguage::Status, index)); });
}

void CLumivaneDlg::SetVolume(int volume)
{
    settings.soundVolume = volume;
    player.lastVolume = volume;
    player.put_volume(volume);
    emit volumeChanged(volume);
}

void CLumivaneDlg::ToggleMute()
{
    settings.soundMute = !settings.soundMute;
    playPanel.muted = settings.soundMute != 0;
    playPanel.RedrawPart(CPanelPlay::PartMute);
    player.SetMute(settings.soundMute != 0);
}

void CLumivaneDlg::ApplyTopmost(bool on)
{
    // setWindowFlag() would hide the window, and hiding the main window ends
    // its modal run, so the window system is told directly.
    Qt::WindowFlags flags = windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, on);
    overrideWindowFlags(flags);
    if (QWindow* handle = windowHandle())
        handle->setFlags(flags);
}

void CLumivaneDlg::OnPlayStopClicked()
{
    // The strip has already switched its button to the new state.
    if (playPanel.playing) {
        player.play();
        timers.Start(TIMER_KEEPAWAKE, 30000);
    } else {
        player.stop();
        timers.Kill(TIMER_KEEPAWAKE);
    }
}

void CLumivaneDlg::OnMuteToggled(bool muted)
{
    settings.soundMute = muted ? 1 : 0;
    player.put_volume(muted ? 0 : player.lastVolume);
}

namespace {

// The channel the command line names: a local file is the user's own entry;
// an address goes through the allow-list as one from outside, and is shown
// without credentials.
Channel StartChannel(const commandline::Parsed& startup)
{
    Channel channel;
    channel.address = startup.target;
    if (startup.kind == commandline::TargetKind::File) {
        channel.name = QFileInfo(startup.target).fileName();
        channel.origin = streamaddress::Origin::User;
    } else {
        channel.name = QUrl(startup.target).toDisplayString(QUrl::RemoveUserInfo);
        channel.origin = streamaddress::Origin::Outside;
    }
    return channel;
}

} // namespace

void CLumivaneDlg::OpenStartTarget(const commandline::Parsed& startup)
{
    if (startup.kind == commandline::TargetKind::None)
        return;
    if (startup.kind == commandline::TargetKind::Playlist) {
        // As the add-playlist dialog takes it; a playlist address of another
        // scheme than http(s) cannot be downloaded and plays as any address.
        const QString source = CDlgAddPlaylist::SourceOf(startup.target);
        if (!source.isEmpty()) {
            PlayIfAStream(startup);
            channelDlg.AddPlaylistSources({source});
            return;
        }
        if (startup.playlistIsFile) {
            messagebox::Show(this,
                             languagePack.Text(CLanguage::PlaylistFileNotOpened)
                                 .arg(QDir::toNativeSeparators(startup.target)),
                             productinfo::name.toString(), messagebox::Icon::Warning);
            return;
        }
    }
    PlayChannel(StartChannel(startup));
}

void CLumivaneDlg::PlayIfAStream(const commandline::Parsed& startup)
{
    // An address ending in .m3u8 is often a stream's own playlist (HLS):
    // when its first read says so, it leaves the library and plays.
    PlaylistTree* tree = channelDlg.Playlists();
    if (startup.playlistIsFile || !tree || !tree->Refresher())
        return;
    const QString source = UserLibrary::NormaliseSource(startup.target);
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(tree->Refresher(), &PlaylistRefresh::finished, this,
                          [this, tree, source, startup, connection](qint64 id, const RefreshOutcome& outcome) {
        const std::optional<PlaylistRecord> playlist = tree->Library().Playlist(id);
        if (!playlist || playlist->source != source)
            return;
        disconnect(*connection);
        if (outcome.summary.failure.problem != PlaylistProblem::Stream)
            return;
        tree->Remove(id);
        PlayChannel(StartChannel(startup));
    });
}

void CLumivaneDlg::PlayChannel(const Channel& channel)
{
    ChannelRef ref;
    ref.source = ChannelSource::Address;
    ref.name = channel.name;
    ref.address = channel.address;
    navigator.Choose(ref);
    Open(channel, ref);
}

void CLumivaneDlg::PlayFromList(const ZapList& list, size_t index)
{
    if (index >= list.Size())
        return;
    const Channel channel = channelDlg.Resolve(list.At(index));
    navigator.Choose(list, index);
    Open(channel, list.At(index));
}

void CLumivaneDlg::Zap(int direction)
{
    // A channel alone in its list (an address given, a recent entry) is not
    // opened again.
    if (!CanZap())
        return;
    const ChannelRef playing = *navigator.Current();
    // Each candidate is resolved once; the one that plays is kept.
    Channel channel;
    const auto playable = [&](const ChannelRef& ref) {
        channel = channelDlg.Resolve(ref);
        return !channel.address.isEmpty();
    };
    const ChannelRef* ref = direction > 0 ? navigator.Next(playable) : navigator.Previous(playable);
    // Round the whole list without another channel that can play.
    if (ref && !ref->SameChannel(playing))
        Open(channel, *ref);
}

void CLumivaneDlg::GoBack()
{
    if (const ChannelRef* ref = navigator.Back())
        Open(channelDlg.Resolve(*ref), *ref);
}

void CLumivaneDlg::PlayRecent(int entry)
{
    const std::vector<ChannelRef>& items = recent.Items();
    if (entry < 0 || size_t(entry) >= items.size())
        return;
    // A copy: playing it reorders the list.
    const ChannelRef ref = items[size_t(entry)];
    navigator.Choose(ref);
    Open(channelDlg.Resolve(ref), ref);
}

void CLumivaneDlg::ResumeLastChannel()
{
    if (!resumeLastChannel || !lastChannel || destroyed)
        return;
    const ChannelRef ref = *lastChannel;
    navigator.Choose(ref);
    Open(channelDlg.Resolve(ref), ref);
}

void CLumivaneDlg::Open(const Channel& channel, const ChannelRef& ref)
{
    // A channel asked for before the window was first on screen starts the
    // engine now.
    if (!StartEngine())
        return;
    currentChannel = channel;
    streamFailed = false;
    SetStatusLine(2);
    playPanel.channelLoaded = true;
    playPanel.playing = true;
    playPanel.RedrawPart(CPanelPlay::PartPlay);
    // The engine gets the address first: it opens the stream on its own
    // threads while the new text and button are put on screen, long before
    // its first picture.
    player.OpenUrl(channel.address, channel.origin, channel.headers);
    statusLine.repaint();
    playPanel.repaint();
    timers.Start(TIMER_KEEPAWAKE, 30000);
    // Recorded after the engine has its address, so the key reaches it first.
    const ChannelRef played = ChannelResolver::Played(ref, channel);
    if (recent.Played(played)) {
        lastChannel = played;
        if (libraryWorker)
            libraryWorker->RecordPlayed(played);
        if (menus.Recent())
            FillRecentMenu();
    }
    UpdateGuideTip();
    channelDlg.FollowPlayingChannel(channel);
}

void CLumivaneDlg::UpdateGuideTip()
{
    statusLine.setToolTip(playPanel.channelLoaded ? PlainToolTip(channelDlg.NowNextFor(currentChannel)) : QString());
}

void CLumivaneDlg::OnPlayerKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        player.put_fullScreen(false);
        break;
    case Qt::Key_Space:
        player.stop();
        break;
    case Qt::Key_M:
        ToggleMute();
        break;
    case Qt::Key_PageDown:
    case Qt::Key_MediaNext:
        Zap(+1);
        break;
    case Qt::Key_PageUp:
    case Qt::Key_MediaPrevious:
        Zap(-1);
        break;
    case Qt::Key_Backspace:
        GoBack();
        break;
    default:
        break;
    }
}

void CLumivaneDlg::ShowStatus(PlayState state)
{
    RunLabelling(this, [&] {
        statusLine.SetText(
            StatusText(languagePack, state, player.get_bufferingProgress(), streamFailed, currentChannel.name,
                       player.ReconnectAttempt()));
    });
}

void CLumivaneDlg::ShowPlayState(PlayState state)
{
    // The buffering text follows the cache fill at each tick of its timer.
    if (state == PlayState::Buffering)
        timers.Start(TIMER_BUFFERING, 200);
    else
        ShowStatus(state);
}

void CLumivaneDlg::OnTimer(int id)
{
    if (id == TIMER_BUFFERING) {
        if (player.get_playState() != PlayState::Buffering) {
            timers.Kill(TIMER_BUFFERING);
            return;
        }
        ShowStatus(PlayState::Buffering);
    } else if (id == TIMER_KEEPAWAKE) {
        if (keepAwake)
            keepAwake();
        else if (!isMinimized())
            screensaver::ResetIdleCountdown();
    }
}

void CLumivaneDlg::ToggleStrip(int& hidden, int command, QWidget& strip)
{
    hidden = !hidden;
    menus.SetChecked(command, hidden != 0);
    strip.setVisible(!hidden);
    RecalcLayout(width(), height());
}

void CLumivaneDlg::OnCommand(int id)
{
    switch (id) {
    case cmd::ID_SHOW_CHANNELS:
        channelDlg.ShowAndFocus();
        break;
    case cmd::ID_ADD_PLAYLIST:
        channelDlg.AddPlaylist();
        break;
    case cmd::ID_NEXT_CHANNEL:
        Zap(+1);
        break;
    case cmd::ID_PREVIOUS_CHANNEL:
        Zap(-1);
        break;
    case cmd::ID_BACK_CHANNEL:
        GoBack();
        break;
    case cmd::ID_CLEAR_RECENT:
        recent.Clear();
        if (libraryWorker)
            libraryWorker->ClearRecent();
        FillRecentMenu();
        break;
    case cmd::ID_RESUME_LAST_CHANNEL:
        resumeLastChannel = !resumeLastChannel;
        menus.SetChecked(cmd::ID_RESUME_LAST_CHANNEL, resumeLastChannel);
        if (libraryWorker)
            libraryWorker->SetResumeLastChannel(resumeLastChannel);
        break;
    case cmd::ID_GUIDE_SOURCES:
        channelDlg.ShowGuideSources();
        break;
    case cmd::ID_PROGRAMME:
        channelDlg.ShowProgramme(playPanel.channelLoaded ? currentChannel : Channel{});
        break;
    case cmd::ID_PLAY_STOP:
    case cmd::ACCEL_PLAY_STOP:
        if (!playPanel.channelLoaded)
            break;
        playPanel.playing = !playPanel.playing;
        playPanel.RedrawPart(CPanelPlay::PartPlay);
        if (playPanel.playing)
            player.play();
        else
            player.stop();
        break;
    case cmd::ID_MUTE:
    case cmd::ACCEL_MUTE:
        ToggleMute();
        break;
    case cmd::ID_FULL_SCREEN:
        player.put_fullScreen(true);
        break;
    case cmd::ID_NATIVE_SIZE:
    case cmd::ID_STRETCH: {
        const bool native = id == cmd::ID_NATIVE_SIZE;
        menus.SetChecked(cmd::ID_NATIVE_SIZE, native);
        menus.SetChecked(cmd::ID_STRETCH, !native);
        settings.nativeSize = native ? 1 : 0;
        player.put_stretchToFit(!native);
        break;
    }
    case cmd::ID_HIDE_MENU:
    case cmd::ACCEL_HIDE_MENU:
        ToggleStrip(settings.hideMenu, cmd::ID_HIDE_MENU, menuPanel);
        break;
    case cmd::ID_HIDE_CONTROLS:
    case cmd::ACCEL_HIDE_CONTROLS:
        ToggleStrip(settings.hideControl, cmd::ID_HIDE_CONTROLS, playPanel);
        break;
    case cmd::ID_ALWAYS_ON_TOP:
    case cmd::ACCEL_ALWAYS_ON_TOP:
        menus.SetChecked(cmd::ID_ALWAYS_ON_TOP, !settings.alwaysOnTop);
        ApplyTopmost(!settings.alwaysOnTop);
        settings.alwaysOnTop = !settings.alwaysOnTop;
        break;
    case cmd::ID_LANGUAGE: {
        CLanguageDlg dialog(&languagePack, this);
        dialog.selectedLanguage = settings.language;
        if (modal::RunDialog(dialog) == QDialog::Accepted) {
            settings.language = dialog.selectedLanguage;
            ReloadLanguage();
        }
        break;
    }
    case cmd::ID_ABOUT: {
        CAboutDlg dialog(&languagePack, this);
        modal::RunDialog(dialog);
        break;
    }
    case cmd::ID_DONATE: {
        CDonateDlg dialog(&languagePack, this);
        modal::RunDialog(dialog);
        break;
    }
    default:
        if (id >= cmd::ID_RECENT_FIRST && id <= cmd::ID_RECENT_LAST)
            PlayRecent(id - cmd::ID_RECENT_FIRST);
        // The help command (F1) and anything unknown do nothing.
        break;
    }
}

void CLumivaneDlg::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls() || event->mimeData()->hasText())
        event->acceptProposedAction();
}

void CLumivaneDlg::dropEvent(QDropEvent* event)
{
    if (channelDlg.AddDroppedPlaylists(*event->mimeData()))
        event->acceptProposedAction();
}
