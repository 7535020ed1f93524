#include "gui/MessageBox.h"

#include <QMessageBox>

namespace messagebox {
namespace {
std::function<void(const Shown&)> hook;
}

void SetHook(std::function<void(const Shown&)> h) { hook = std::move(h); }

void Show(QWidget* parent, const QString& text, const QString& caption, Icon icon)
{
    if (hook) {
        hook(Shown{text, caption, icon});
        return;
    }
    QMessageBox::Icon qtIcon = QMessageBox::Information;
    if (icon == Icon::Error)
        qtIcon = QMessageBox::Critical;
    else if (icon == Icon::Warning)
        qtIcon = QMessageBox::Warning;
    QMessageBox box(qtIcon, caption, text, QMessageBox::Ok, parent);
    box.exec();
}

} // namespace messagebox
