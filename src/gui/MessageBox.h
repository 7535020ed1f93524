#pragma once

#include <QString>
#include <functional>

class QWidget;

// Modal message boxes with the program's texts.
namespace messagebox {

enum class Icon { Error, Warning, Information };

void Show(QWidget* parent, const QString& text, const QString& caption, Icon icon);

// Tests record the boxes instead of showing them.
struct Shown {
    QString text;
    QString caption;
    Icon icon;
};
void SetHook(std::function<void(const Shown&)> hook);

} // namespace messagebox
