// What the core knows of the presentation: whether the picture is shown full screen (the front
// end owns the window and keeps this flag up to date; snapshots store it), and the redraw of
// the whole picture outside the scheduler's row steps.
//
// Functions: screen_redraw.
//
//   hard_reset();
//   screen_redraw();   // rows 0-24 drawn now, then presented
#pragma once

#include <cstdint>

// (Named DisplayState because X11, which Qt includes on Linux, already has a type Display.)
struct DisplayState {
    int32_t full_screen;   // 1 while the picture fills the screen (menu and status bar hidden)
};

extern DisplayState display;

// Draws display rows 0-24 from the chip's current state and presents the picture: used where
// the picture must follow a change made between row steps (debugger, snapshot, typing).
void screen_redraw();
