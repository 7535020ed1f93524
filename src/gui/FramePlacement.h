#pragma once

#include "platform/FrameEdges.h"

#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>
#include <functional>
#include <optional>

class QWidget;

// Window places kept as outer frame rectangles (title bar and border
// included), the way they are stored in the settings.
namespace frameplacement {

// An outer frame rectangle as stored; nothing here overflows on any of them.
using Edges = FrameEdges;

// How much of a window's title area must lie on one screen for the window
// to be reachable: the top strip of the frame, this wide and this high.
inline constexpr QSize reachableTitle{64, 48};

// The place a window starts on: `saved` when its size is at least `minimum`
// and fits one of `screens` (available areas, without panels) on which at
// least `reachableTitle` of its title area lies; else `fallback`, the
// first-start place, taken as it is.
Edges StartPlace(const Edges& saved, QSize minimum, const QList<QRect>& screens, const Edges& fallback);

// The available areas of all screens.
QList<QRect> AvailableScreens();

// `edges` as a QRect; sizes are held within what a window can have and
// negative sizes read as empty.
QRect ToRect(const Edges& edges);
// `rect` as edges; an edge past the int range is held at its end.
Edges FromRect(const QRect& rect);

// Moves and sizes `window` so that its outer frame covers `outer`. Before the
// window manager has framed the window the frame is taken as empty.
void Apply(QWidget* window, const QRect& outer);

// The outer frame of the window's restored (normal) place, also while it is
// maximised, minimised or full screen.
QRect Restored(const QWidget* window);

// The frame around the window's client area; empty until the window manager
// has framed the window, which may happen well after it is first shown.
QMargins Margins(const QWidget* window);

// Places one window by its outer frame. The window manager may frame a
// window only after it is shown: until then the frame is taken as empty, and
// the place is applied once more as soon as the frame is known.
class Placer {
public:
    explicit Placer(QWidget* window)
        : window(window)
    {
    }

    // Moves and sizes the window so that its outer frame covers `outer`.
    void Place(const Edges& outer);
    // The window's show, move and resize events call this; true when the
    // pending place was applied again now that the frame is known.
    bool FrameMayBeKnown();

private:
    QWidget* window;
    std::optional<Edges> pending;
};

// Tests: stands in for the window manager's frame (nullptr: the real one).
void SetMarginsForTesting(std::function<QMargins(const QWidget*)> margins);

} // namespace frameplacement
