#pragma once

#include <QPoint>
#include <functional>

class QAction;
class QDialog;
class QMenu;

// The one way the program runs a popup menu or a modal dialog and waits for
// the user. Tests stand in for the user through the hooks, so nothing blocks.
namespace modal {

// Shows `popup` at the screen point `at` until it closes; the chosen action
// or nullptr.
QAction* RunPopup(QMenu& popup, const QPoint& at);
// Runs `dialog` modally; its result (QDialog::Accepted or Rejected).
int RunDialog(QDialog& dialog);

// Tests: called instead of the real loops (nullptr: the real ones again).
using PopupHook = std::function<QAction*(QMenu& popup, const QPoint& at)>;
using DialogHook = std::function<int(QDialog& dialog)>;
void SetPopupHook(PopupHook hook);
void SetDialogHook(DialogHook hook);

// The real popup loop, for a hook that wraps it.
QAction* RunPopupForReal(QMenu& popup, const QPoint& at);

} // namespace modal
