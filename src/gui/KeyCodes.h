#pragma once

#include <cstdint>

class QKeyEvent;

// Key codes in the numbering the player events carry: Enter 13, Space 32,
// letters by their capital ASCII code, digits by theirs, F1 112 and so on.
namespace keycodes {

constexpr int VK_BACK = 8, VK_TAB = 9, VK_RETURN = 13, VK_ESCAPE = 27, VK_SPACE = 32;

// 0 when the key has no code.
int VirtualKey(const QKeyEvent& event);

// The shift state: 1 Shift, 2 Ctrl, 4 Alt.
int ShiftState(const QKeyEvent& event);

// Low 16 bits key code, high 16 bits shift state.
inline intptr_t Pack(int key, int shift) { return (intptr_t(shift & 0xFFFF) << 16) | (key & 0xFFFF); }

} // namespace keycodes
