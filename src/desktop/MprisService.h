#pragma once

#include "player/PlayState.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

class MprisRootAdaptor;
class MprisPlayerAdaptor;

// The program as a media player on the session bus (MPRIS2): desktop widgets,
// media keys and phone remotes read its state and send it requests. The
// service keeps what it publishes (state, track, volume) and reports every
// change with PropertiesChanged; requests arrive as signals for the
// application to carry out.
class MprisService : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";
    static constexpr const char* kBaseName = "org.mpris.MediaPlayer2.orvantix";

    explicit MprisService(QObject* parent = nullptr);
    ~MprisService() override;

    // Publishes the service on `bus` under kBaseName, or with
    // ".instance<pid>" when another program holds it. Returns the name, or
    // an empty string when the bus is not there.
    QString Register(QDBusConnection bus);
    QString BusName() const { return busName; }

    // What the application reports.
    void SetPlayState(PlayState state);
    // The channel shown: its name, and its address (published only when it
    // carries no credentials).
    void SetTrack(const QString& title, const QString& address);
    // The strip's volume, 0..100.
    void SetVolume(int percent);
    // Whether Next and Previous have a list to zap in.
    void SetCanZap(bool can);

    // What the adaptors read.
    QString PlaybackStatus() const { return playbackStatus; }
    QVariantMap Metadata() const;
    double Volume() const { return volume / 100.0; }
    bool CanZap() const { return canZap; }

    // Asks the application to play `uri` when it is a network stream;
    // anything else (a local file, another scheme) is ignored.
    void RequestOpen(const QString& uri);

    // From the Mpris status name of a play state.
    static QString StatusName(PlayState state);

signals:
    void raiseRequested();
    void quitRequested();
    void playRequested();
    void pauseRequested();
    void playPauseRequested();
    void stopRequested();
    // A remote asked for this volume, 0..100.
    void volumeRequested(int percent);
    void nextRequested();
    void previousRequested();
    // A remote asked to play this network stream.
    void openRequested(const QString& address);

private:
    void Announce(const char* interface, const QVariantMap& changed);

    MprisRootAdaptor* root;
    MprisPlayerAdaptor* player;
    QDBusConnection connection{QString()};
    QString busName;
    QString playbackStatus = "Stopped";
    QString title;
    QString url;
    int track = 0;
    int volume = 0;
    bool canZap = false;
};
