// What the core knows of the presentation: whether the picture is shown full screen and its
// zoom (the front end owns the window and keeps these up to date; snapshots and the settings
// file store them), the zoom arithmetic, and the redraw of the whole picture outside the
// scheduler's row steps.
//
// Functions: screen_redraw, zoom_from_window, zoom_picture_size.
//
//   hard_reset();
//   screen_redraw();                  // rows 0-24 drawn now, then presented
//   zoom_picture_size(&w, &h);        // 672 x 540 at the default 200 % x 200 %
#pragma once

#include <cstdint>

// (Named DisplayState because X11, which Qt includes on Linux, already has a type Display.)
struct DisplayState {
    int32_t full_screen;       // 1 while the picture fills the screen (menu and status bar hidden)
    int32_t zoom_width = 200;  // picture width in percent of 336 pixels, kZoomMin-kZoomMax
    int32_t zoom_height = 200; // picture height in percent of 270 pixels, kZoomMin-kZoomMax
};

// Accepted zoom range and the default, in percent.
constexpr int32_t kZoomMin = 1;
constexpr int32_t kZoomMax = 999;
constexpr int32_t kZoomDefault = 200;

// Pixels of the picture at a zoom of 100 % (the 40-column screen).
constexpr int kZoomBaseWidth = 336;
constexpr int kZoomBaseHeight = 270;

extern DisplayState& display;

// Draws display rows 0-24 from the chip's current state and presents the picture: used where
// the picture must follow a change made between row steps (debugger, snapshot, typing).
void screen_redraw();

// Sets zoom_width and zoom_height from the picture area's size in pixels (the main window less
// its frame, caption, menu and status bar), rounded to the nearest percent of 336 x 270 and
// kept within 1-999. A zero or negative size (a minimised window) leaves the zoom unchanged.
void zoom_from_window(int picture_width, int picture_height);

// The picture size for the current zoom: (zoom_width x 336 + 50) / 100 by
// (zoom_height x 270 + 50) / 100 pixels, a zoom outside 1-999 counting as its nearest bound.
void zoom_picture_size(int* picture_width, int* picture_height);
