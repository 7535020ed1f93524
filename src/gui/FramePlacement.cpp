/*
 * Converts between Edges (exclusive right and bottom) and QRect, and decides whether a saved outer
 * rectangle is still reachable on a screen. Apply places a window by its outer frame, subtracting
 * frame margins to size the client area. While the margins are still zero, Placer keeps the target
 * in pending, and FrameMayBeKnown applies it again once the window is visible, framed and normal.
 * Tests can replace the margin measurement.
 */
#include "gui/FramePlacement.h"

#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <climits>

namespace frameplacement {
namespace {

// When set, it replaces the measured margins for every window.
std::function<QMargins(const QWidget*)> marginsOverride;

QMargins FrameMargins(const QWidget* window)
{
    if (marginsOverride)
        return marginsOverride(window);
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    // Frame minus client on each side; all zero while the window has no frame yet.
    return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                    frame.bottom() - client.bottom());
}

int HeldInInt(qint64 value)
{
    return int(std::clamp<qint64>(value, INT_MIN, INT_MAX));
}

// Length of the overlap of [a0, a1) and [b0, b1); negative when apart.
qint64 Overlap(qint64 a0, qint64 a1, qint64 b0, qint64 b1)
{
    // [0,100) and [80,200) give 20; [0,10) and [20,30) give -10.
    return std::min(a1, b1) - std::max(a0, b0);
}

} // namespace

Edges StartPlace(const Edges& saved, QSize minimum, const QList<QRect>& screens, const Edges& fallback)
{
    // Widened to 64 bits so right minus left cannot overflow, even for left = INT_MIN and right =
    // INT_MAX.
    const qint64 left = saved.left;
    const qint64 top = saved.top;
    const qint64 width = qint64(saved.right) - left;
    const qint64 height = qint64(saved.bottom) - top;
    // A saved size below the minimum falls back, whatever the screens.
    if (width < minimum.width() || height < minimum.height())
        return fallback;
    for (const QRect& screen : screens) {
        const qint64 screenLeft = screen.x();
        const qint64 screenTop = screen.y();
        const qint64 screenRight = screenLeft + screen.width();
        const qint64 screenBottom = screenTop + screen.height();
        // The window must fit inside one screen's available area entirely.
        if (width > screen.width() || height > screen.height())
            continue;
        // The saved place is kept on the first screen that overlaps the window by at least
        // reachableTitle.width() horizontally. The window's top strip, at most
        // reachableTitle.height() tall, must also overlap that screen by at least
        // reachableTitle.height().
        const qint64 titleBottom = top + std::min<qint64>(height, reachableTitle.height());
        if (Overlap(left, left + width, screenLeft, screenRight) >= reachableTitle.width()
            && Overlap(top, titleBottom, screenTop, screenBottom) >= reachableTitle.height())
            return saved;
    }
    return fallback;
}

QList<QRect> AvailableScreens()
{
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    return areas;
}

QRect ToRect(const Edges& edges)
{
    const qint64 left = edges.left;
    const qint64 top = edges.top;
    // QRect keeps its last column and row (left + width - 1): they must stay ints.
    const qint64 width = std::clamp<qint64>(qint64(edges.right) - left, 0,
                                            std::min<qint64>(QWIDGETSIZE_MAX, qint64(INT_MAX) - left + 1));
    const qint64 height = std::clamp<qint64>(qint64(edges.bottom) - top, 0,
                                             std::min<qint64>(QWIDGETSIZE_MAX, qint64(INT_MAX) - top + 1));
    return QRect(int(left), int(top), int(width), int(height));
}

Edges FromRect(const QRect& rect)
{
    // Right and bottom are exclusive: QRect(10, 20, 100, 50) gives Edges{10, 20, 110, 70}.
    return Edges{rect.left(), rect.top(), HeldInInt(qint64(rect.left()) + rect.width()),
                 HeldInInt(qint64(rect.top()) + rect.height())};
}

QMargins Margins(const QWidget* window)
{
    return FrameMargins(window);
}

void SetMarginsForTesting(std::function<QMargins(const QWidget*)> margins)
{
    marginsOverride = std::move(margins);
}

void Apply(QWidget* window, const QRect& outer)
{
    const QMargins margins = FrameMargins(window);
    // QWidget::move positions the frame, so the outer top-left lands where asked.
    window->move(outer.topLeft());
    // The client size is the outer size less the margins: 800x600 with margins 1, 30, 1, 1 gives
    // 798x569.
    const qint64 width = qint64(outer.width()) - margins.left() - margins.right();
    const qint64 height = qint64(outer.height()) - margins.top() - margins.bottom();
    window->resize(int(std::clamp<qint64>(width, 0, QWIDGETSIZE_MAX)),
                   int(std::clamp<qint64>(height, 0, QWIDGETSIZE_MAX)));
}

void Placer::Place(const Edges& outer)
{
    Apply(window, ToRect(outer));
    // Zero margins mean the frame is not known yet, so the same target is kept to be applied again
    // later.
    if (Margins(window).isNull())
        pending = outer;
    else
        pending.reset();
}

bool Placer::FrameMayBeKnown()
{
    // It stays pending while hidden, unframed, minimized, maximized or full screen, so a later
    // call can still apply it.
    if (!pending || !window->isVisible() || Margins(window).isNull()
        || (window->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        return false;
    const Edges outer = *pending;
    // Cleared before Apply, so a target set by Place is applied again at most once.
    pending.reset();
    Apply(window, ToRect(outer));
    return true;
}

QRect Restored(const QWidget* window)
{
    const QRect client = window->geometry();
    // For a maximized, full-screen or minimized window, the normal geometry is the size it returns
    // to; an empty one falls back to the current client rectangle.
    QRect normal = (window->isMaximized() || window->isFullScreen() || window->isMinimized()) ? window->normalGeometry()
                                                                                              : client;
    if (normal.isEmpty())
        normal = client;
    // Adds the frame margins, giving the outer rectangle that Apply and FromRect work with.
    return normal.marginsAdded(FrameMargins(window));
}

} // namespace frameplacement
