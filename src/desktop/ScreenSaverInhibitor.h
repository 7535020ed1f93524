#pragma once

#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QObject>
#include <QPointer>
#include <QString>

// Holds the desktop's screen saver off through org.freedesktop.ScreenSaver
// (Inhibit / UnInhibit) while asked to. The inhibit is requested without
// waiting for the bus; a release that comes before the cookie is answered
// when it arrives. Released at the latest when the object goes.
class ScreenSaverInhibitor : public QObject {
    Q_OBJECT
public:
    ScreenSaverInhibitor(QDBusConnection bus, QString reason, QObject* parent = nullptr);
    ~ScreenSaverInhibitor() override;

    // Holds or releases the inhibit. False when the service is not on the
    // bus (or refused): the caller keeps the screen awake another way.
    bool Want(bool hold);
    bool Holding() const { return wanted; }
    // Whether the service is on the bus and has not refused an inhibit.
    bool ServiceAvailable();

private:
    void Inhibit();
    void UnInhibit(uint cookie, bool wait);

    QDBusConnection bus;
    QString reason;
    bool wanted = false;
    bool failed = false;
    // The cookie of the inhibit held; 0 while none is (or while it is asked).
    uint cookie = 0;
    QPointer<QDBusPendingCallWatcher> pending;
};
