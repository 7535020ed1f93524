/*
 * Turns a Qt key event into the key code and shift-state bits that the player events carry. Keys
 * without a code map to 0, so callers can ignore them.
 */
#include "gui/KeyCodes.h"

#include <QKeyEvent>

namespace keycodes {

int VirtualKey(const QKeyEvent& event)
{
    const int key = event.key();
    // Letters and digits count up from their ASCII codes, so Qt::Key_C gives 'A' + 2 = 67.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return '0' + (key - Qt::Key_0);
    // Function keys count up from F1's 112, so F3 gives 114.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 112 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Plus: return 0xBB;
    case Qt::Key_Minus: return 0xBD;
    default: return 0;
    }
}

int ShiftState(const QKeyEvent& event)
{
    const auto mods = event.modifiers();
    int state = 0;
    // Each modifier sets its own bit, so Shift with Ctrl gives 1 | 2 = 3.
    if (mods & Qt::ShiftModifier)
        state |= 1;
    if (mods & Qt::ControlModifier)
        state |= 2;
    if (mods & Qt::AltModifier)
        state |= 4;
    return state;
}

} // namespace keycodes
