#pragma once

#include <cstdint>

// Private message numbers shared by the windows. A message is delivered by a
// direct, synchronous call of MessageTarget::SendMessage, never queued.
namespace msg {
constexpr unsigned WM_USER = 0x0400;
constexpr unsigned UM_PLAYSTOP = WM_USER + 1;
constexpr unsigned UM_SETMUTE = WM_USER + 2;
constexpr unsigned UM_SETVOLUME = WM_USER + 3;
constexpr unsigned UM_PLAYCHANNEL = WM_USER + 20;
constexpr unsigned UM_PLAYEREVENT = WM_USER + 30;

// wParam kinds of UM_PLAYEREVENT.
constexpr uintptr_t PLAYER_MOUSEDOWN = 0;
constexpr uintptr_t PLAYER_PLAYSTATE = 1;
constexpr uintptr_t PLAYER_KEYDOWN = 2;
// The engine could not open the stream, or the stream broke; the reason is
// available from CWMPWindow::LastError(). Sent before play state 10.
constexpr uintptr_t PLAYER_ERROR = 3;
} // namespace msg

// The player's play states, with their published numbers.
namespace playstate {
constexpr int Undefined = 0;
constexpr int Stopped = 1;
constexpr int Paused = 2;
constexpr int Playing = 3;
constexpr int ScanForward = 4;
constexpr int ScanReverse = 5;
constexpr int Buffering = 6;
constexpr int Waiting = 7;
constexpr int MediaEnded = 8;
constexpr int Transitioning = 9;
constexpr int Ready = 10;
constexpr int Reconnecting = 11;
} // namespace playstate
