/*
 * Runs a dbus-daemon of its own on a Unix socket in a temporary folder and reads the bus address
 * it prints. Every name given to Connect is remembered, so the destructor can disconnect it before
 * it kills the daemon. PropertiesRecorder subscribes to PropertiesChanged on one object and keeps
 * each change in the order it arrives.
 */
#include "support/PrivateBus.h"

#include <QDBusArgument>

PrivateBus::PrivateBus() = default;

PrivateBus::~PrivateBus()
{
    for (const QString& name : opened)
        QDBusConnection::disconnectFromBus(name);
    // The daemon is killed only while it runs, with a wait of up to three seconds so the process
    // has ended before the object goes.
    if (daemon.state() != QProcess::NotRunning) {
        daemon.kill();
        daemon.waitForFinished(3000);
    }
}

bool PrivateBus::Start()
{
    if (!folder.isValid()) {
        problem = "no temporary folder";
        return false;
    }
    daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address",
                                 "--address=unix:dir=" + folder.path()});
    if (!daemon.waitForStarted(5000)) {
        problem = "dbus-daemon did not start: " + daemon.errorString();
        return false;
    }
    // --print-address writes the address as one line on standard output; this waits in five-second
    // steps until a whole line has arrived.
    while (!daemon.canReadLine()) {
        if (!daemon.waitForReadyRead(5000)) {
            problem = "dbus-daemon printed no address: " + QString::fromLocal8Bit(daemon.readAllStandardError());
            return false;
        }
    }
    address = QString::fromLocal8Bit(daemon.readLine()).trimmed();
    return !address.isEmpty();
}

QDBusConnection PrivateBus::Connect(const QString& name) const
{
    // Recorded before connecting, so the destructor disconnects this name too.
    opened << name;
    return QDBusConnection::connectToBus(address, name);
}

PropertiesRecorder::PropertiesRecorder(QDBusConnection bus, const QString& service, const QString& path)
{
    bus.connect(service, path, "org.freedesktop.DBus.Properties", "PropertiesChanged", this,
                SLOT(OnChanged(QString, QVariantMap, QStringList)));
}

QVariantList PropertiesRecorder::ValuesOf(const QString& property) const
{
    QVariantList values;
    for (const Change& c : changes)
        if (c.changed.contains(property))
            values << c.changed.value(property);
    return values;
}

void PropertiesRecorder::OnChanged(const QString& interface, const QVariantMap& changed, const QStringList&)
{
    changes.push_back({interface, changed});
}
