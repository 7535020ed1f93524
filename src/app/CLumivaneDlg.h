#pragma once

#include "app/CWMPWindow.h"
#include "app/MainLayout.h"
#include "platform/MessageTarget.h"
#include "platform/TimerSet.h"

#include <QDialog>
#include <QIcon>

// The main window: menu strip, video area, status line and playback strip,
// owner of the settings, the language pack, the favourites and the channel
// browser. Requests from the other windows arrive through SendMessage and
// OnCommand and are handled before those calls return.
class CLumivaneDlg : public QDialog, public MessageTarget {
public:
    static constexpr int TIMER_BUFFERING = 100;
    static constexpr int TIMER_KEEPAWAKE = 200;

    CLumivaneDlg();
    ~CLumivaneDlg() override;

    // Runs the initialisation in order. False after the player error: the
    // message has been shown and the window must end.
    bool Initialise();

    // The closing order: store and save what the run changed, stop the
    // timers, release the player. Runs once; later calls do nothing.
    void Destroy();

    intptr_t SendMessage(unsigned message, uintptr_t wParam, intptr_t lParam) override;
    void OnCommand(int id) override;

    // Lays the parts out for a client area of the given size.
    void RecalcLayout(int width, int height);

    CWMPWindow& Player() { return playerHost; }
    QWidget* StatusLine() { return &statusLine; }
    QWidget* PlayPanel() { return &playPanel; }
    QWidget* MenuPanel() { return &menuPanel; }
    const TimerSet& Timers() const { return timers; }
    bool IsInitialised() const { return initialised != 0; }

    QString currentUrl;
    QString currentName;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void closeEvent(QCloseEvent*) override;
    void reject() override;

private:
    void OnTimer(int id);
    void ApplyFrameRect(int left, int top, int right, int bottom);

    bool dwmLibrary = false;
    QWidget statusLine;
    CWMPWindow playerHost;
    QString programFolder;
    QString dataFolder;
    QWidget playPanel;
    QWidget menuPanel;
    int initialised = 1;
    bool destroyed = false;
    bool aero = false;
    bool hideMenu = false;
    bool hideControl = false;
    QIcon appIcon;
    TimerSet timers;
};
