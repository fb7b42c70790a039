// The core's only way to reach the program that shows it.
//
// The emulated machine, the file formats and the tape, snapshot and typing code never call a
// window system. Where they must tell the user something or have something redrawn they call
// one of the operations in `front_end`. The desktop program installs its own operations at
// start-up; tests and the headless runner install theirs (or keep the defaults, which do
// nothing and answer "no").
//
//   front_end.post_warning = [](Msg m) { std::fprintf(stderr, "%s\n", message_text(m)); };
//   run_cycles(181);            // may call front_end.screen_present() after a whole frame
//   front_end_reset();          // back to the silent defaults
#pragma once

#include "text/message_id.h"

// What `FrontEnd::refresh` is asked to bring up to date.
enum class FrontEndView {
    pause_mark,      // check mark of the "Processor pause" command (RunState.paused)
    tape_menu,       // enabled state of the tape commands (TapeImage.mounted)
    tape_counter,    // the tape unit dialog's counter (TapeImage.position)
    tape_files,      // the tape unit dialog's list of recordings and file name
    tape_protection, // the tape unit dialog's write-enable box (TapeImage.write_protected)
    debugger_window, // every field and list of the open debugger window
    window_size,     // the main window's size follows DisplayState.zoom_width/zoom_height
};

struct FrontEnd {
    // A whole emulated frame is in ScreenBuffer.pixels: show it.
    // ef9345_frame_changes() says which display rows changed since the previous call
    // (0: the same picture as then).
    void (*screen_present)();
    // The status bar's texts may have changed (tape position, settings).
    void (*status_update)();
    // Queue warning `message` to be shown from the event loop.
    void (*post_warning)(Msg message);
    // Bring one menu item or open dialog up to date with the core's records.
    void (*refresh)(FrontEndView view);
    // Ask a yes/no question: the message, its field filled with `detail` (a path).
    // Returns 1 for yes, 0 for no.
    int (*ask_user)(MsgWith message, const char* detail);
    // Tell something that needs no answer, without stopping the user: the message, its field
    // filled with `detail` (the desktop: a notice in the status bar; the runner: a line on the
    // error output).
    void (*post_notice)(MsgWith message, const char* detail);
};

extern FrontEnd front_end;

// Installs the silent defaults: nothing shown, every question answered "no".
void front_end_reset();
