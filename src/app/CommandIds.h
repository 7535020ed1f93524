#pragma once

// Command numbers of the main window. The accelerator numbers (327xx) are
// handled exactly like the menu commands they stand for.
namespace cmd {
constexpr int ID_SHOW_CHANNELS = 104;
constexpr int ID_PLAY_STOP = 105;
constexpr int ID_MUTE = 106;
constexpr int ID_FULL_SCREEN = 107;
constexpr int ID_NATIVE_SIZE = 108;
constexpr int ID_STRETCH = 109;
constexpr int ID_HIDE_MENU = 111;
constexpr int ID_HIDE_CONTROLS = 112;
constexpr int ID_ALWAYS_ON_TOP = 113;
constexpr int ID_LANGUAGE = 114;
constexpr int ID_ABOUT = 115;
constexpr int ID_DONATE = 116;
constexpr int ID_ADD_PLAYLIST = 117;

constexpr int ACCEL_PLAY_STOP = 32772;
constexpr int ACCEL_MUTE = 32773;
constexpr int ACCEL_HIDE_CONTROLS = 32775;
constexpr int ACCEL_HIDE_MENU = 32776;
constexpr int ACCEL_ALWAYS_ON_TOP = 32778;

// The framework's help command (F1).
constexpr int ID_HELP = 57670;
} // namespace cmd
