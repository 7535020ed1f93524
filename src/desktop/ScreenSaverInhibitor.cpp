/*
 * Inhibit sends an asynchronous call and keeps its watcher in pending. The reply becomes the
 * cookie, or is released at once if Want(false) came in the meantime. wanted is the caller's wish
 * and cookie the inhibit held. failed latches after an error reply, so later requests report
 * false. The destructor waits for any outstanding call and releases with a blocking call.
 */
#include "desktop/ScreenSaverInhibitor.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingReply>
#include <QLoggingCategory>

namespace {
// Only warnings and above are logged unless the category is enabled otherwise.
Q_LOGGING_CATEGORY(lcScreenSaver, "orvantix.screensaver", QtWarningMsg)

constexpr const char* kService = "org.freedesktop.ScreenSaver";
constexpr const char* kPath = "/org/freedesktop/ScreenSaver";
constexpr const char* kInterface = "org.freedesktop.ScreenSaver";
} // namespace

ScreenSaverInhibitor::ScreenSaverInhibitor(QDBusConnection b, QString r, QObject* parent)
    : QObject(parent)
    , bus(std::move(b))
    , reason(std::move(r))
{
}

ScreenSaverInhibitor::~ScreenSaverInhibitor()
{
    // The program may end right after: wait for the cookie and the release.
    if (pending) {
        // The finished handler is cut off first, so the reply is read here instead of in a lambda
        // on an object being destroyed.
        pending->disconnect(this);
        pending->waitForFinished();
        const QDBusPendingReply<uint> reply = *pending;
        if (!reply.isError())
            cookie = reply.value();
    }
    wanted = false;
    // The cookie is zeroed before the release, and the blocking form is used so it goes out before
    // the program can end.
    if (cookie != 0)
        UnInhibit(std::exchange(cookie, 0), true);
}

bool ScreenSaverInhibitor::ServiceAvailable()
{
    // Once failed is set, the service is reported as unavailable for the rest of the object's
    // life.
    if (failed || !bus.isConnected() || !bus.interface())
        return false;
    // A failed query gives a default value of false.
    return bus.interface()->isServiceRegistered(kService).value();
}

bool ScreenSaverInhibitor::Want(bool hold)
{
    if (!hold) {
        wanted = false;
        if (cookie != 0)
            UnInhibit(std::exchange(cookie, 0), false);
        // A release still reports false when an earlier inhibit was refused.
        return !failed;
    }
    // A repeated hold sends nothing more.
    if (wanted)
        return !failed;
    if (!ServiceAvailable())
        return false;
    wanted = true;
    // An inhibit still in flight is reused; its reply is kept as the cookie because wanted is true
    // again.
    if (!pending)
        Inhibit();
    return true;
}

void ScreenSaverInhibitor::Inhibit()
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Inhibit");
    call << QCoreApplication::applicationName() << reason;
    pending = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    // The watcher is parented to this object and deleted later; the QPointer then reads null, so a
    // later hold can send a new Inhibit.
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* watcher) {
        watcher->deleteLater();
        const QDBusPendingReply<uint> reply = *watcher;
        if (reply.isError()) {
            qCWarning(lcScreenSaver) << "cannot inhibit the screen saver:" << reply.error().message();
            failed = true;
            wanted = false;
            return;
        }
        if (wanted)
            cookie = reply.value();
        else
            UnInhibit(reply.value(), false); // released while it was asked
    });
}

void ScreenSaverInhibitor::UnInhibit(uint c, bool wait)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "UnInhibit");
    call << c;
    // Blocking with a 1000 ms timeout is used only from the destructor; otherwise the reply is
    // ignored.
    if (wait)
        bus.call(call, QDBus::Block, 1000);
    else
        bus.asyncCall(call);
}
