#pragma once

// Command numbers of the main window: one table shared by the menus, the
// context menu and the shortcuts, all handled by CLumivaneDlg::OnCommand. The
// accelerator numbers (327xx) are handled exactly like the menu commands they
// stand for. The numbers travel as the menu actions' int data.
namespace cmd {
enum Id : int {
    ID_SHOW_CHANNELS = 104,
    ID_PLAY_STOP = 105,
    ID_MUTE = 106,
    ID_FULL_SCREEN = 107,
    ID_NATIVE_SIZE = 108,
    ID_STRETCH = 109,
    ID_HIDE_MENU = 111,
    ID_HIDE_CONTROLS = 112,
    ID_ALWAYS_ON_TOP = 113,
    ID_LANGUAGE = 114,
    ID_ABOUT = 115,
    ID_DONATE = 116,
    ID_ADD_PLAYLIST = 117,
    // Zapping: Page Down / Page Up, the media keys, the mouse's side buttons.
    ID_NEXT_CHANNEL = 118,
    ID_PREVIOUS_CHANNEL = 119,
    // Backspace: the channel that played before this one.
    ID_BACK_CHANNEL = 120,
    ID_CLEAR_RECENT = 121,
    ID_RESUME_LAST_CHANNEL = 122,
    // The entries of the Recent submenu, newest first.
    ID_RECENT_FIRST = 130,
    ID_RECENT_LAST = 139,
    // Programme guides: the sources dialog and the current channel's list.
    ID_GUIDE_SOURCES = 150,
    ID_PROGRAMME = 151,

    ACCEL_PLAY_STOP = 32772,
    ACCEL_MUTE = 32773,
    ACCEL_HIDE_CONTROLS = 32775,
    ACCEL_HIDE_MENU = 32776,
    ACCEL_ALWAYS_ON_TOP = 32778,

    // The framework's help command (F1).
    ID_HELP = 57670,
};
} // namespace cmd
