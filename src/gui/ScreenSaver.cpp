/*
 * Resets the screen saver's idle countdown through a test hook when one is set. Otherwise it uses
 * the freedesktop screen saver service on the session bus, and on X11 builds without that service
 * it uses the X server.
 */
#include "gui/ScreenSaver.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QGuiApplication>

#ifdef ORVANTIX_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace screensaver {
namespace {
std::function<void()> hook;

// False when there is no session bus or no screen saver service on it, so the X11 path is tried
// next.
bool SimulateUserActivity()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusInterface saver("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                         "org.freedesktop.ScreenSaver", bus);
    if (!saver.isValid())
        return false;
    // Fire and forget: the session bus answers on its own time.
    saver.asyncCall("SimulateUserActivity");
    return true;
}
} // namespace

void SetHook(std::function<void()> h) { hook = std::move(h); }

void ResetIdleCountdown()
{
    if (hook) {
        hook();
        return;
    }
    if (SimulateUserActivity())
        return;
#ifdef ORVANTIX_HAVE_X11
    // Only the xcb platform has an X display to reset.
    if (QGuiApplication::platformName() == "xcb") {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (Display* display = x11 ? x11->display() : nullptr) {
            XResetScreenSaver(display);
            XFlush(display);
        }
    }
#endif
}

} // namespace screensaver
