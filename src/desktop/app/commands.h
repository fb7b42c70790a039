// Command codes of the main window's menu: each menu entry carries its code, and the keyboard
// shortcuts run the same codes.
#pragma once

enum Command {
    cmd_load_tape = 9001,
    cmd_unload_tape = 9002,
    cmd_simulate_keyboard = 9003,
    cmd_save_screenshot = 9010,
    cmd_save_snapshot = 9011,
    cmd_restore_snapshot = 9012,
    cmd_pause = 9020,
    cmd_init_program = 9021, // Machine > Reset program; Ctrl+Shift+R
    cmd_hard_reset = 9022,
    cmd_open = 9004,  // a tape, snapshot or text file by its kind; Ctrl+Shift+O
    cmd_paste = 9005, // the clipboard typed on the machine; Ctrl+Shift+V
    cmd_exit = 9099,  // Ctrl+Shift+Q
    cmd_settings = 9101,
    cmd_keyboard_mapping = 9102,
    cmd_keyboard_mode = 9103, // characters (checked) or positions; shortcut F7
    cmd_fast_forward = 9110,
    cmd_fast_forward_typing = 9111,
    cmd_fast_forward_tape = 9112,
    cmd_integer_scaling = 9113,
    cmd_smooth_picture = 9114,
    cmd_graphic_keyboard = 9201,
    cmd_tape_unit = 9202,
    cmd_debugger = 9203,
    cmd_full_screen = 9401, // Alt+Enter (Escape leaves it)
    cmd_zoom_1 = 9402,      // the picture at 100 %, 200 %, 300 %: Ctrl+Shift+1, 2, 3
    cmd_zoom_2 = 9403,
    cmd_zoom_3 = 9404,
    cmd_help = 9301,
    cmd_about = 9302,
};
