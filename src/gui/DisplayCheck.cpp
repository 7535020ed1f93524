/*
 * Checks before any window exists whether the program has a display to use, returning empty or a
 * one-line reason.
 */
#include "gui/DisplayCheck.h"

#ifdef ORVANTIX_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace displaycheck {

QString WhyNoDisplay()
{
    // An explicit platform or a Wayland display is taken as usable without probing.
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return {};
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty())
        return QStringLiteral("no display available: neither DISPLAY nor WAYLAND_DISPLAY is set");
#ifdef ORVANTIX_HAVE_X11
    // Opening and closing a connection tests that the display is reachable; without X11 support, a
    // set DISPLAY is accepted untested.
    if (Display* x = XOpenDisplay(display.constData())) {
        XCloseDisplay(x);
        return {};
    }
    return QStringLiteral("no display available: cannot open display %1").arg(QString::fromLocal8Bit(display));
#else
    return {};
#endif
}

} // namespace displaycheck
