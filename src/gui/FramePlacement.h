#pragma once

#include <QMargins>
#include <QRect>
#include <functional>

class QWidget;

// Window places kept as outer frame rectangles (title bar and border
// included), the way they are stored in the settings.
namespace frameplacement {

// Moves and sizes `window` so that its outer frame covers `outer`. Before the
// window manager has framed the window the frame is taken as empty.
void Apply(QWidget* window, const QRect& outer);

// The outer frame of the window's restored (normal) place, also while it is
// maximised, minimised or full screen.
QRect Restored(const QWidget* window);

// The frame around the window's client area; empty until the window manager
// has framed the window, which may happen well after it is first shown.
QMargins Margins(const QWidget* window);

// Tests: stands in for the window manager's frame (nullptr: the real one).
void SetMarginsForTesting(std::function<QMargins(const QWidget*)> margins);

} // namespace frameplacement
