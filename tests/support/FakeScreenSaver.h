#pragma once

#include <QDBusConnection>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QThread>

// org.freedesktop.ScreenSaver on a test bus, answering from a thread of its
// own so that the program under test may call it and wait. Records
// "Inhibit <cookie>" and "UnInhibit <cookie>" in order.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    FakeScreenSaver() = default;
    ~FakeScreenSaver() override;
    // Serves on `bus` (a connection of its own); false when the name is taken.
    bool Serve(QDBusConnection bus);

    QStringList Calls() const;
    QString LastReason() const;

public slots:
    uint Inhibit(const QString& application, const QString& reason);
    void UnInhibit(uint cookie);
    void SimulateUserActivity();

private:
    mutable QMutex mutex;
    QStringList calls;
    QString lastReason;
    uint nextCookie = 41;
    QThread thread;
};
