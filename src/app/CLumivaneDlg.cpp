#include "app/CLumivaneDlg.h"

#include "app/VideoWidget.h"
#include "platform/Compositor.h"
#include "platform/Folders.h"
#include "platform/MessageBox.h"
#include "platform/Messages.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>

namespace {
const char* const SupportEmail = "support@orvantix.example";
}

CLumivaneDlg::CLumivaneDlg()
    : timers([this](int id) { OnTimer(id); })
{
    setWindowTitle("Orvantix");
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    setSizeGripEnabled(false);
    setMinimumSize(250, 200);
    statusLine.setObjectName("StatusLine");
    playPanel.setObjectName("PlayPanel");
    menuPanel.setObjectName("MenuPanel");
}

CLumivaneDlg::~CLumivaneDlg() { Destroy(); }

bool CLumivaneDlg::Initialise()
{
    // 1. Icons.
    appIcon = QIcon(":/program/icon128.png");
    setWindowIcon(appIcon);
    // 2, 3. Program and data folders.
    programFolder = folders::ProgramFolder();
    dataFolder = folders::DataFolder();
    initialised = 0;

    // 8. The compositor query is always available here.
    dwmLibrary = true;
    aero = true;

    // 9. The player.
    if (!playerHost.Create(this)) {
        messagebox::Show(this, QString("Cannot open WMP control. Please contact us by e-mail") + " " + SupportEmail + ".",
                         "Error", messagebox::Icon::Error);
        playerHost.Close();
        return false;
    }
    playerHost.SetFullScreenLeftHandler([this] { RecalcLayout(width(), height()); });
    // 10, 11.
    playerHost.put_stretchToFit(true);
    playerHost.lastVolume = 100;
    playerHost.put_volume(100);
    playerHost.put_volume(playerHost.lastVolume);

    // 12-15. The strips.
    menuPanel.setParent(this);
    menuPanel.show();
    playPanel.setParent(this);
    playPanel.show();
    initialised = 1;
    statusLine.setParent(this);
    statusLine.show();

    // 16. The saved window rectangle.
    ApplyFrameRect(298, 161, 848, 632);
    RecalcLayout(width(), height());
    return true;
}

void CLumivaneDlg::ApplyFrameRect(int left, int top, int right, int bottom)
{
    // The rectangle is the outer frame; Qt sizes the client area.
    const QSize frameExtra = frameGeometry().size() - geometry().size();
    move(left, top);
    resize(right - left - frameExtra.width(), bottom - top - frameExtra.height());
}

void CLumivaneDlg::RecalcLayout(int width, int height)
{
    const bool composited = dwmLibrary && compositor::IsCompositionEnabled();
    const MainLayout layout = MainLayout::Compute(width, height, hideMenu, hideControl, composited);
    if (menuPanel.parentWidget() == this)
        menuPanel.setGeometry(layout.menu);
    aero = layout.aero;
    if (playPanel.parentWidget() == this)
        playPanel.setGeometry(layout.play);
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

void CLumivaneDlg::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        playerHost.put_fullScreen(true);
        return;
    case Qt::Key_Escape:
        return; // Escape never closes the main window.
    default:
        QDialog::keyPressEvent(event);
    }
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

void CLumivaneDlg::Destroy()
{
    if (destroyed)
        return;
    destroyed = true;
    timers.Kill(TIMER_BUFFERING);
    timers.Kill(TIMER_KEEPAWAKE);
    playerHost.Close();
}

intptr_t CLumivaneDlg::SendMessage(unsigned message, uintptr_t wParam, intptr_t lParam)
{
    if (message == msg::UM_PLAYEREVENT) {
        if (wParam == msg::PLAYER_MOUSEDOWN) {
            setFocus();
        } else if (wParam == msg::PLAYER_KEYDOWN) {
            if ((lParam & 0xFFFF) == 13)
                playerHost.put_fullScreen(false);
        }
    }
    return 0;
}

void CLumivaneDlg::OnCommand(int) {}

void CLumivaneDlg::OnTimer(int) {}
