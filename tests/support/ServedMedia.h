#pragma once

#include "support/LocalHttpServer.h"

#include <QString>

#include <memory>

// The test videos (see TestMedia.h) served from 127.0.0.1. Start() is false
// where ffmpeg could not make them, for the caller to skip; a server that
// does not start fails the test. Used like the server it holds.
class ServedMedia {
public:
    bool Start();
    QString Folder() const { return folder; }
    QString Url(const QString& name) const { return server->Url(name); }
    LocalHttpServer* operator->() const { return server.get(); }
    explicit operator bool() const { return server != nullptr; }

private:
    QString folder;
    std::unique_ptr<LocalHttpServer> server;
};
