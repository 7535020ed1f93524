#pragma once

#include "player/PlayerSession.h"
#include "player/VideoWidget.h"
#include "support/LocalHttpServer.h"

#include <QSize>
#include <QString>
#include <QWidget>

#include <memory>

// The test videos (see TestMedia.h) served from 127.0.0.1. Start() is false
// where ffmpeg could not make them, for the caller to skip; a server that
// does not start fails the test.
class ServedMedia {
public:
    bool Start();
    QString Url(const QString& name) const { return server->Url(name); }
    LocalHttpServer& Server() { return *server; }

private:
    std::unique_ptr<LocalHttpServer> server;
};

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
