/*
 * Keeps what is published over MPRIS and reports each change with PropertiesChanged. Register
 * first exports the object with its adaptors, then claims a bus name. Announce sends nothing until
 * a name is held. Each setter compares with the stored value and announces only real changes.
 * SetTrack also bumps a counter so every new track gets its own trackid.
 */
#include "desktop/MprisService.h"

#include "desktop/MprisAdaptors.h"
#include "catalogue/StreamAddress.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QUrl>

// The adaptors are created with this object as parent before Register, so registerObject with
// ExportAdaptors finds them.
MprisService::MprisService(QObject* parent)
    : QObject(parent)
    , root(new MprisRootAdaptor(this))
    , player(new MprisPlayerAdaptor(this))
{
}

MprisService::~MprisService()
{
    if (!busName.isEmpty()) {
        connection.unregisterObject(kObjectPath);
        connection.unregisterService(busName);
    }
}

QString MprisService::Register(QDBusConnection bus)
{
    // Without the bus interface no name can be requested.
    if (!bus.isConnected() || !bus.interface())
        return {};
    // The object is registered before any name is taken; if no name can be had, it is unregistered
    // again below.
    if (!bus.registerObject(kObjectPath, this, QDBusConnection::ExportAdaptors))
        return {};
    // The second name carries the process id: pid 4321 gives
    // "org.mpris.MediaPlayer2.orvantix.instance4321".
    const QString candidates[] = {
        kBaseName,
        QString("%1.instance%2").arg(kBaseName).arg(QCoreApplication::applicationPid()),
    };
    for (const QString& name : candidates) {
        // DontQueueService makes a taken name fail at once instead of waiting in line;
        // DontAllowReplacement keeps others from taking the name later.
        const auto reply = bus.interface()->registerService(name, QDBusConnectionInterface::DontQueueService,
                                                            QDBusConnectionInterface::DontAllowReplacement);
        // An invalid reply or any result other than ServiceRegistered moves on to the next
        // candidate.
        if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
            connection = bus;
            busName = name;
            return name;
        }
    }
    bus.unregisterObject(kObjectPath);
    return {};
}

QString MprisService::StatusName(PlayState state)
{
    // Seven states publish "Playing", Paused publishes "Paused", and any other value publishes
    // "Stopped".
    switch (state) {
    case PlayState::Playing:
    case PlayState::Buffering:
    case PlayState::Waiting:
    case PlayState::Transitioning:
    case PlayState::Reconnecting:
    case PlayState::ScanForward:
    case PlayState::ScanReverse:
        return "Playing";
    case PlayState::Paused:
        return "Paused";
    default:
        return "Stopped";
    }
}

void MprisService::SetPlayState(PlayState state)
{
    const QString status = StatusName(state);
    if (status == playbackStatus)
        return;
    playbackStatus = status;
    Announce("org.mpris.MediaPlayer2.Player", {{"PlaybackStatus", status}});
}

void MprisService::SetTrack(const QString& newTitle, const QString& address)
{
    const QUrl parsed(address);
    // An address with a user name or password in it stays private.
    const bool credentials = !parsed.userInfo().isEmpty();
    const QString newUrl = address.isEmpty() || credentials ? QString() : address;
    // The comparison uses the cleaned url, so changing only the credentials of an address
    // announces nothing.
    if (newTitle == title && newUrl == url)
        return;
    title = newTitle;
    url = newUrl;
    // Each announced change gets a new trackid path, "/org/orvantix/track/N".
    ++track;
    Announce("org.mpris.MediaPlayer2.Player", {{"Metadata", Metadata()}});
}

void MprisService::SetVolume(int percent)
{
    // Out-of-range values are held to the range: 150 becomes 100 and -5 becomes 0.
    percent = std::clamp(percent, 0, 100);
    if (percent == volume)
        return;
    volume = percent;
    // Volume() publishes a fraction: 46 percent is sent as 0.46.
    Announce("org.mpris.MediaPlayer2.Player", {{"Volume", Volume()}});
}

void MprisService::RequestOpen(const QString& uri)
{
    if (streamaddress::IsNetworkStream(uri))
        emit openRequested(uri);
}

void MprisService::SetCanZap(bool can)
{
    if (can == canZap)
        return;
    canZap = can;
    // Both properties read the same flag, so they always change together.
    Announce("org.mpris.MediaPlayer2.Player", {{"CanGoNext", can}, {"CanGoPrevious", can}});
}

QVariantMap MprisService::Metadata() const
{
    QVariantMap map;
    // With neither a title nor a url, only the MPRIS NoTrack trackid is published.
    if (title.isEmpty() && url.isEmpty()) {
        map["mpris:trackid"] = QVariant::fromValue(QDBusObjectPath("/org/mpris/MediaPlayer2/TrackList/NoTrack"));
        return map;
    }
    map["mpris:trackid"] = QVariant::fromValue(QDBusObjectPath(QString("/org/orvantix/track/%1").arg(track)));
    map["xesam:title"] = title;
    if (!url.isEmpty())
        map["xesam:url"] = url;
    return map;
}

void MprisService::Announce(const char* interface, const QVariantMap& changed)
{
    if (busName.isEmpty())
        return;
    QDBusMessage signal =
        QDBusMessage::createSignal(kObjectPath, "org.freedesktop.DBus.Properties", "PropertiesChanged");
    // The PropertiesChanged arguments are the interface name, the changed properties and an empty
    // list of invalidated properties.
    signal << QString::fromLatin1(interface) << changed << QStringList();
    connection.send(signal);
}
