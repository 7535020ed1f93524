#pragma once

#include "player/PlayerSession.h"
#include "player/VideoWidget.h"

#include <QSize>
#include <QWidget>

// A player session whose video view fills a window of `size`. Shown, the
// view is attached once the window is on screen; not shown, it is attached
// first and Show() puts the window up later.
struct PlayerInWindow {
    explicit PlayerInWindow(QSize size, bool shown = true);
    void Show();

    QWidget host;
    VideoWidget* view;
    PlayerSession player; // goes before the view it shows on
};
