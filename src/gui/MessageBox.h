#pragma once

#include <QString>
#include <functional>

class QWidget;

// Modal message boxes with the program's texts.
namespace messagebox {

enum class Icon { Error, Warning, Information };

void Show(QWidget* parent, const QString& text, const QString& caption, Icon icon);

// The program is ending on a termination request: the box that is open
// closes, and later boxes are only logged, so nothing waits for a user who
// is gone.
void StopShowing();

// Tests record the boxes instead of showing them.
struct Shown {
    QString text;
    QString caption;
    Icon icon;
};
void SetHook(std::function<void(const Shown&)> hook);

} // namespace messagebox
