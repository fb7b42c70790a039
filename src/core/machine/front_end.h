// The core's only way to reach the program that shows it.
//
// The emulated machine, the file formats and the tape, snapshot and typing code never call a
// window system. Where they must tell the user something or have something redrawn they call
// one of the operations of the front end their machine points at (Vg5000.front_end), through
// the helpers below. Each program fills a record of its own (the desktop's main window,
// tarvik-cli, a script's run, a test's counting one) and points its machine at it; a machine
// starts with kSilentFrontEnd, which shows nothing and answers no question.
//
// Every operation gets the record's `user` pointer first: the program's own data (its window,
// its counters), handed back untouched. The core never reads it, and an operation needs
// nothing else of the record, so a plain C function pointer does, with no captures.
//
// Types and functions: FrontEndView, FrontEndAnswer, FrontEnd, kSilentFrontEnd,
// front_end_screen_present, front_end_status_update, front_end_post_warning,
// front_end_refresh, front_end_ask_user, front_end_post_notice.
//
//   FrontEnd mine = kSilentFrontEnd;
//   mine.post_warning = [](void*, Msg m) { std::fprintf(stderr, "%s\n", message_text(m)); };
//   machine.front_end = &mine;     // then front_end_post_warning(*machine.front_end, m)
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

// What the user answered to `FrontEnd::ask_user`.
enum class FrontEndAnswer {
    no,   // no, or the question closed
    yes,  // yes
    none, // no answer can be had now (the program is closing for a signal): ask again later
};

struct FrontEnd {
    void* user; // the program's own data, given back to every operation
    // A whole emulated frame is in ScreenBuffer.pixels: show it. ef9345_frame_changes() says
    // which display rows changed since the previous call (0: the same picture as then).
    void (*screen_present)(void* user);
    // The status bar's texts may have changed (tape position, settings).
    void (*status_update)(void* user);
    // Queue warning `message` to be shown from the event loop.
    void (*post_warning)(void* user, Msg message);
    // Bring one menu item or open dialog up to date with the core's records.
    void (*refresh)(void* user, FrontEndView view);
    // Ask a yes/no question: the message, its field filled with `detail` (a path).
    FrontEndAnswer (*ask_user)(void* user, MsgWith message, const char* detail);
    // Tell something that needs no answer, without stopping the user: the message, its field
    // filled with `detail` (the desktop: a notice in the status bar; the runner: a line on the
    // error output).
    void (*post_notice)(void* user, MsgWith message, const char* detail);
};

// The operations a machine starts with: nothing shown, every question answered "no".
extern const FrontEnd kSilentFrontEnd;

// The operations, called with the record's user pointer.
inline void front_end_screen_present(const FrontEnd& f)
{
    f.screen_present(f.user);
}
inline void front_end_status_update(const FrontEnd& f)
{
    f.status_update(f.user);
}
inline void front_end_post_warning(const FrontEnd& f, Msg message)
{
    f.post_warning(f.user, message);
}
inline void front_end_refresh(const FrontEnd& f, FrontEndView view)
{
    f.refresh(f.user, view);
}
inline FrontEndAnswer front_end_ask_user(const FrontEnd& f, MsgWith message, const char* detail)
{
    return f.ask_user(f.user, message, detail);
}
inline void front_end_post_notice(const FrontEnd& f, MsgWith message, const char* detail)
{
    f.post_notice(f.user, message, detail);
}
