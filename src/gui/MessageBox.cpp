/*
 * Shows modal message boxes, or hands them to a test hook, and stops showing them once the program
 * is ending. The open box is tracked so that StopShowing can close it, which makes its exec() call
 * return.
 */
#include "gui/MessageBox.h"

#include <QLoggingCategory>
#include <QMessageBox>
#include <QPointer>

namespace messagebox {
namespace {
Q_LOGGING_CATEGORY(lcMessages, "orvantix.messages", QtWarningMsg)
std::function<void(const Shown&)> hook;
bool stopped = false;
// Points at the box inside Show while it runs; QPointer turns null when that box is destroyed.
QPointer<QMessageBox> openBox;
} // namespace

void SetHook(std::function<void(const Shown&)> h) { hook = std::move(h); }

void StopShowing()
{
    stopped = true;
    if (openBox)
        openBox->done(0);
}

void Show(QWidget* parent, const QString& text, const QString& caption, Icon icon)
{
    if (stopped) {
        qCWarning(lcMessages).noquote() << "not shown while ending:" << text;
        return;
    }
    qCDebug(lcMessages).noquote() << "shown:" << caption << "|" << text;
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
    openBox = &box;
    box.exec();
}

} // namespace messagebox
