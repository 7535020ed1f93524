/*
 * Declares the two D-Bus adaptors on the MPRIS object. Each one holds the MprisService it is
 * parented to, and its Q_PROPERTY reads and public slots form the interface named in its
 * Q_CLASSINFO. Fixed answers describe live playback: rate 1, position 0, no seeking, no track list
 * and no MIME types. Next, Previous and the CanGo properties follow the service's zap flag.
 */
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QStringList>
#include <QVariantMap>

// Only a forward declaration; the adaptor bodies that call the service are in the source file.
class MprisService;

// org.mpris.MediaPlayer2: who the player is and the window it has.
class MprisRootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ CanQuit)
    Q_PROPERTY(bool CanRaise READ CanRaise)
    Q_PROPERTY(bool HasTrackList READ HasTrackList)
    Q_PROPERTY(QString Identity READ Identity)
    Q_PROPERTY(QString DesktopEntry READ DesktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ SupportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ SupportedMimeTypes)
public:
    explicit MprisRootAdaptor(MprisService* service);

    bool CanQuit() const { return true; }
    bool CanRaise() const { return true; }
    bool HasTrackList() const { return false; }
    QString Identity() const { return "Orvantix"; }
    QString DesktopEntry() const { return "orvantix"; }
    QStringList SupportedUriSchemes() const;
    // An empty list: no file types are advertised, in line with OpenUri taking only network
    // streams.
    QStringList SupportedMimeTypes() const { return {}; }

public slots:
    void Raise();
    void Quit();

private:
    // Not owned: it is the QObject parent that owns this adaptor.
    MprisService* service;
};

// org.mpris.MediaPlayer2.Player: live streams without seeking; Next and
// Previous zap while there is a list to zap in.
class MprisPlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
    Q_PROPERTY(double Rate READ Rate WRITE SetRate)
    Q_PROPERTY(QVariantMap Metadata READ Metadata)
    Q_PROPERTY(double Volume READ Volume WRITE SetVolume)
    Q_PROPERTY(qlonglong Position READ Position)
    Q_PROPERTY(double MinimumRate READ Rate)
    Q_PROPERTY(double MaximumRate READ Rate)
    Q_PROPERTY(bool CanGoNext READ CanZap)
    Q_PROPERTY(bool CanGoPrevious READ CanZap)
    Q_PROPERTY(bool CanPlay READ Yes)
    Q_PROPERTY(bool CanPause READ Yes)
    Q_PROPERTY(bool CanSeek READ No)
    Q_PROPERTY(bool CanControl READ Yes)
public:
    explicit MprisPlayerAdaptor(MprisService* service);

    QString PlaybackStatus() const;
    // Fixed at 1.0; MinimumRate and MaximumRate read it too, so 1.0 is the only valid rate.
    // SetRate ignores every value.
    double Rate() const { return 1.0; }
    void SetRate(double) {}
    QVariantMap Metadata() const;
    double Volume() const;
    void SetVolume(double volume);
    // Always 0 because CanSeek reads No; Seek and SetPosition accept calls and do nothing.
    qlonglong Position() const { return 0; }
    // No and Yes back the constant capabilities: CanSeek false, and CanPlay, CanPause and
    // CanControl true.
    bool No() const { return false; }
    // Both CanGoNext and CanGoPrevious read this one flag.
    bool CanZap() const;
    bool Yes() const { return true; }

public slots:
    void Next();
    void Previous();
    void Pause();
    void PlayPause();
    void Stop();
    void Play();
    void Seek(qlonglong) {}
    void SetPosition(const QDBusObjectPath&, qlonglong) {}
    void OpenUri(const QString& uri);

private:
    MprisService* service;
};
