/*
 * Stands in for the screen saver service on a test bus and answers on a thread of its own. Each
 * call is logged under a mutex, so the test thread can read the log while calls are still
 * arriving.
 */
#include "support/FakeScreenSaver.h"

#include <QDBusConnectionInterface>

FakeScreenSaver::~FakeScreenSaver()
{
    // Ends the serving thread's event loop and waits for it, so no slot is still running while
    // members are destroyed.
    thread.quit();
    thread.wait();
}

bool FakeScreenSaver::Serve(QDBusConnection bus)
{
    // The thread is started and the object moved before registering, so bus calls are dispatched
    // on that thread from the first one.
    thread.start();
    moveToThread(&thread);
    return bus.registerObject("/org/freedesktop/ScreenSaver", this, QDBusConnection::ExportAllSlots)
           && bus.registerService("org.freedesktop.ScreenSaver");
}

QStringList FakeScreenSaver::Calls() const
{
    QMutexLocker lock(&mutex);
    return calls;
}

QString FakeScreenSaver::LastReason() const
{
    QMutexLocker lock(&mutex);
    return lastReason;
}

uint FakeScreenSaver::Inhibit(const QString&, const QString& reason)
{
    QMutexLocker lock(&mutex);
    // nextCookie starts at 41, so the first cookie is 42 and each later one is one higher.
    const uint cookie = ++nextCookie;
    calls << QString("Inhibit %1").arg(cookie);
    lastReason = reason;
    return cookie;
}

void FakeScreenSaver::UnInhibit(uint cookie)
{
    QMutexLocker lock(&mutex);
    calls << QString("UnInhibit %1").arg(cookie);
}

void FakeScreenSaver::SimulateUserActivity()
{
    QMutexLocker lock(&mutex);
    calls << "SimulateUserActivity";
}
