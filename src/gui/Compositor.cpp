/*
 * Answers whether windows are composited. A test override wins, and any Wayland platform counts.
 * On xcb, with X11 support built in, a compositing manager must own the _NET_WM_CM_S<screen>
 * selection. Other platforms, or an X11 display that cannot be reached, give false.
 */
#include "gui/Compositor.h"

#include <QGuiApplication>

#ifdef ORVANTIX_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace compositor {
namespace {
// Empty until SetOverride is called; it lasts for the process.
std::optional<bool> forced;
}

void SetOverride(std::optional<bool> enabled) { forced = enabled; }

bool IsCompositionEnabled()
{
    if (forced)
        return *forced;
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith("wayland"))
        return true;
#ifdef ORVANTIX_HAVE_X11
    if (platform == "xcb") {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        Display* display = x11 ? x11->display() : nullptr;
        if (!display)
            return false;
        // Screen 0 gives "_NET_WM_CM_S0"; by the EWMH convention an owned selection means a
        // compositing manager is running.
        const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(display));
        const Atom selection = XInternAtom(display, name.constData(), False);
        return XGetSelectionOwner(display, selection) != None;
    }
#endif
    return false;
}

} // namespace compositor
