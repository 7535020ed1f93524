#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>
#include <vector>

// A session bus of the test's own: a dbus-daemon listening in a temporary
// folder, ended with the object.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();

    // False (with Problem() set) when dbus-daemon could not start.
    bool Start();
    QString Problem() const { return problem; }
    QString Address() const { return address; }
    // A new connection to the bus under the given name.
    QDBusConnection Connect(const QString& name) const;

private:
    QTemporaryDir folder;
    QProcess daemon;
    QString address;
    QString problem;
    QStringList connections;
    mutable QStringList opened;
};

// Records the PropertiesChanged signals of one object on the bus.
class PropertiesRecorder : public QObject {
    Q_OBJECT
public:
    struct Change {
        QString interface;
        QVariantMap changed;
    };
    PropertiesRecorder(QDBusConnection bus, const QString& service, const QString& path);

    const std::vector<Change>& Changes() const { return changes; }
    // The values `property` took, in order.
    QVariantList ValuesOf(const QString& property) const;

private slots:
    void OnChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

private:
    std::vector<Change> changes;
};
