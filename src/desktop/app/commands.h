// The main window's commands: each menu entry carries one (its QAction's data is the number of
// the enumerator), and the keyboard shortcuts run the same ones.
//
//   window.run_command(Command::pause);
//   QAction* a = window.action(Command::unload_tape);
#pragma once

enum class Command {
    load_tape,
    unload_tape,
    simulate_keyboard,
    save_screenshot,
    save_state,       // File > Save state: the machine's whole state (.tvs)
    load_state,       // File > Load state
    save_snapshot,    // File > Export snapshot (.mrx)
    restore_snapshot, // File > Import snapshot
    open,             // a tape, snapshot or text file by its kind; Ctrl+Shift+O
    paste,            // the clipboard typed on the machine; Ctrl+Shift+V
    pause,
    init_program, // Machine > Reset program; Ctrl+Shift+R
    hard_reset,
    exit, // Ctrl+Shift+Q
    settings,
    keyboard_mapping,
    keyboard_mode, // characters (checked) or positions; shortcut F7
    gamepads,      // the game controllers' set-up page
    fast_forward,
    fast_forward_typing,
    fast_forward_tape,
    integer_scaling,
    smooth_picture,
    graphic_keyboard,
    tape_unit,
    debugger,
    run_script,  // Tools > Run Lua script: on the machine as it stands
    full_screen, // Alt+Enter (Escape leaves it)
    zoom_1,      // the picture at 100 %, 200 %, 300 %: Ctrl+Shift+1, 2, 3
    zoom_2,
    zoom_3,
    help,
    about,
};
