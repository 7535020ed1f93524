#include "app/CLumivaneDlg.h"

#include "app/CommandIds.h"
#include "app/MainLayout.h"
#include "app/VideoWidget.h"
#include "platform/Compositor.h"
#include "platform/Folders.h"
#include "platform/FramePlacement.h"
#include "platform/MessageBox.h"
#include "platform/Messages.h"
#include "platform/ScreenSaver.h"
#include "settings/CAboutDlg.h"
#include "settings/CDonateDlg.h"
#include "settings/CLanguageDlg.h"
#include "settings/FirstStartLanguage.h"
#include "settings/Labelling.h"
#include "settings/ProductInfo.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QShortcut>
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

    if (!playerHost.Create(this)) {
        messagebox::Show(this,
                         QString("Cannot open WMP control. Please contact us by e-mail") + " "
                             + productinfo::supportMail.toString() + ".",
                         "Error", messagebox::Icon::Error);
        playerHost.Close();
        return false;
    }
    playerHost.SetFullScreenLeftHandler([this] { RecalcLayout(width(), height()); });
    playerHost.put_stretchToFit(!settings.nativeSize);
    playerHost.lastVolume = settings.soundVolume;
    playerHost.put_volume(settings.soundVolume);
    playerHost.put_volume(settings.soundMute ? 0 : playerHost.lastVolume);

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
    channelDlg.urlOut = &currentUrl;
    channelDlg.nameOut = &currentName;
    channelDlg.originOut = &currentOrigin;
    channelDlg.favorites = &favorites;
    channelDlg.mainWindow = this;
    channelDlg.favoritesNotSaved = [this](const QString& path, const QString& reason) {
        saveNotice.Report(CLanguage::FavoritesNotSaved, path, reason, this);
    };
    channelDlg.Create(this);
    channelDlg.PlaceAt(settings.channelRect);
    channelDlg.show();
    return true;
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
    });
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

frameplacement::Edges ToEdges(const SettingsRect& r) { return {r.left, r.top, r.right, r.bottom}; }

SettingsRect ToSettingsRect(const frameplacement::Edges& e) { return {e.left, e.top, e.right, e.bottom}; }

} // namespace

void CLumivaneDlg::ApplyFrameRect(const SettingsRect& saved)
{
    // A saved place that is out of reach or does not fit today's screens
    // gives way to the first-start place.
    const SettingsRect r = ToSettingsRect(frameplacement::StartPlace(
        ToEdges(saved), minimumFrame, frameplacement::AvailableScreens(), ToEdges(CSettings::firstWindowRect)));
    // Until the window manager has framed the window the frame is unknown;
    // event() fits the client size again once it is.
    pendingFrameRect = r;
    appliedFrameExtra = frameGeometry().size() - geometry().size();
    frameplacement::Apply(this, frameplacement::ToRect(ToEdges(r)));
}

SettingsRect CLumivaneDlg::RestoredFrameRect() const
{
    return ToSettingsRect(frameplacement::FromRect(frameplacement::Restored(this)));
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
    if (VideoWidget* video = playerHost.HostWindow()) {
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
    const bool result = QDialog::event(e);
    if (e->type() == QEvent::Show || e->type() == QEvent::Move || e->type() == QEvent::Resize) {
        const QSize extra = frameGeometry().size() - geometry().size();
        // Keep the outer minimum once the frame is known.
        setMinimumSize(std::max(0, minimumFrame.width() - extra.width()),
                       std::max(0, minimumFrame.height() - extra.height()));
        // Fit the client area so the outer frame has the saved size.
        if (pendingFrameRect && extra != appliedFrameExtra && isVisible()) {
            const SettingsRect r = *pendingFrameRect;
            pendingFrameRect.reset();
            frameplacement::Apply(this, frameplacement::ToRect(ToEdges(r)));
        }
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

void CLumivaneDlg::SetPopupRunner(PopupRunner runner) { popupRunner = std::move(runner); }

QAction* CLumivaneDlg::RunPopup(QMenu& menu, const QPoint& at)
{
    if (popupRunner)
        return popupRunner(menu, at);
    return menu.exec(at);
}

void CLumivaneDlg::SetDialogRunner(DialogRunner runner) { dialogRunner = std::move(runner); }

int CLumivaneDlg::RunDialog(QDialog& dialog)
{
    if (dialogRunner)
        return dialogRunner(dialog);
    return dialog.exec();
}

void CLumivaneDlg::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = menus.Context();
    if (!menu)
        return;
    if (QAction* chosen = RunPopup(*menu, event->globalPos()))
        OnCommand(chosen->data().toInt());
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
    if (initialised) {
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
    playerHost.Close();
}

void CLumivaneDlg::SetStatusLine(int index)
{
    RunLabelling(this, [&] { statusLine.SetText(languagePack.Line(CLanguage::Status, index)); });
}

void CLumivaneDlg::SetVolume(int volume)
{
    settings.soundVolume = volume;
    playerHost.lastVolume = volume;
    playerHost.put_volume(volume);
}

void CLumivaneDlg::ToggleMute()
{
    settings.soundMute = !settings.soundMute;
    playPanel.muted = settings.soundMute != 0;
    playPanel.RedrawPart(CPanelPlay::PartMute);
    playerHost.SetMute(settings.soundMute != 0);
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

intptr_t CLumivaneDlg::SendMessage(unsigned message, uintptr_t wParam, intptr_t lParam)
{
    switch (message) {
    case msg::UM_PLAYSTOP:
        if (wParam == 0) {
            playerHost.play();
            timers.Start(TIMER_KEEPAWAKE, 30000);
        } else if (wParam == 1) {
            playerHost.stop();
            timers.Kill(TIMER_KEEPAWAKE);
        }
        break;
    case msg::UM_SETMUTE:
        settings.soundMute = wParam != 0 ? 1 : 0;
        playerHost.put_volume(wParam != 0 ? 0 : playerHost.lastVolume);
        break;
    case msg::UM_SETVOLUME:
        SetVolume(int(lParam));
        break;
    case msg::UM_PLAYCHANNEL: {
        streamFailed = false;
        SetStatusLine(2);
        playPanel.channelLoaded = true;
        playPanel.playing = true;
        playPanel.RedrawPart(CPanelPlay::PartPlay);
        // Put the new text and button on screen before the player starts.
        QCoreApplication::processEvents();
        const QString address = currentUrl;
        playerHost.OpenUrl(address, currentOrigin);
        timers.Start(TIMER_KEEPAWAKE, 30000);
        break;
    }
    case msg::UM_PLAYEREVENT:
        OnPlayerEvent(wParam, lParam);
        break;
    default:
        break;
    }
    return 0;
}

void CLumivaneDlg::OnPlayerEvent(uintptr_t kind, intptr_t value)
{
    switch (kind) {
    case msg::PLAYER_MOUSEDOWN:
        setFocus();
        break;
    case msg::PLAYER_PLAYSTATE:
        ShowPlayState(int(value));
        break;
    case msg::PLAYER_KEYDOWN:
        switch (value & 0xFFFF) {
        case 13:
            playerHost.put_fullScreen(false);
            break;
        case 32:
            playerHost.stop();
            break;
        case 77:
            ToggleMute();
            break;
        default:
            break;
        }
        break;
    case msg::PLAYER_ERROR:
        streamFailed = true;
        break;
    default:
        break;
    }
}

void CLumivaneDlg::ShowPlayState(int state)
{
    switch (state) {
    case playstate::Stopped:
        SetStatusLine(1);
        break;
    case playstate::Transitioning:
    case playstate::Reconnecting:
        SetStatusLine(2);
        break;
    case playstate::Playing:
        statusLine.SetText(currentName);
        break;
    case playstate::Buffering:
        timers.Start(TIMER_BUFFERING, 200);
        break;
    case playstate::Ready:
        // A stream that could not be opened says so rather than "ready";
        // packs without that line show the ready text.
        if (streamFailed && languagePack.sections[CLanguage::Status].size() > 6)
            SetStatusLine(6);
        else
            SetStatusLine(5);
        break;
    default:
        SetStatusLine(3);
        break;
    }
}

void CLumivaneDlg::OnTimer(int id)
{
    if (id == TIMER_BUFFERING) {
        if (playerHost.get_playState() != playstate::Buffering) {
            timers.Kill(TIMER_BUFFERING);
            return;
        }
        const int progress = playerHost.get_bufferingProgress();
        RunLabelling(this, [&] {
            statusLine.SetText(languagePack.Line(CLanguage::Status, 4) + " " + QString::number(progress) + "%");
        });
    } else if (id == TIMER_KEEPAWAKE) {
        if (!isMinimized())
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
    case cmd::ID_PLAY_STOP:
    case cmd::ACCEL_PLAY_STOP:
        if (!playPanel.channelLoaded)
            break;
        playPanel.playing = !playPanel.playing;
        playPanel.RedrawPart(CPanelPlay::PartPlay);
        if (playPanel.playing)
            playerHost.play();
        else
            playerHost.stop();
        break;
    case cmd::ID_MUTE:
    case cmd::ACCEL_MUTE:
        ToggleMute();
        break;
    case cmd::ID_FULL_SCREEN:
        playerHost.put_fullScreen(true);
        break;
    case cmd::ID_NATIVE_SIZE:
    case cmd::ID_STRETCH: {
        const bool native = id == cmd::ID_NATIVE_SIZE;
        menus.SetChecked(cmd::ID_NATIVE_SIZE, native);
        menus.SetChecked(cmd::ID_STRETCH, !native);
        settings.nativeSize = native ? 1 : 0;
        playerHost.put_stretchToFit(!native);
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
        if (RunDialog(dialog) == QDialog::Accepted) {
            settings.language = dialog.selectedLanguage;
            ReloadLanguage();
        }
        break;
    }
    case cmd::ID_ABOUT: {
        CAboutDlg dialog(&languagePack, this);
        RunDialog(dialog);
        break;
    }
    case cmd::ID_DONATE: {
        CDonateDlg dialog(&languagePack, this);
        RunDialog(dialog);
        break;
    }
    default:
        // The help command (F1) and anything unknown do nothing.
        break;
    }
}
