/*
 * Runs popup menus and modal dialogs through hooks that tests set. With no hook set, the menu's or
 * dialog's own exec() loop runs and blocks.
 */
#include "gui/Modal.h"

#include <QDialog>
#include <QMenu>

namespace modal {
namespace {
PopupHook popupHook;
DialogHook dialogHook;
} // namespace

void SetPopupHook(PopupHook hook) { popupHook = std::move(hook); }
void SetDialogHook(DialogHook hook) { dialogHook = std::move(hook); }

// Bypasses the hook, so a hook that wraps it does not call itself.
QAction* RunPopupForReal(QMenu& popup, const QPoint& at) { return popup.exec(at); }

QAction* RunPopup(QMenu& popup, const QPoint& at)
{
    if (popupHook)
        return popupHook(popup, at);
    return RunPopupForReal(popup, at);
}

int RunDialog(QDialog& dialog)
{
    if (dialogHook)
        return dialogHook(dialog);
    return dialog.exec();
}

} // namespace modal
