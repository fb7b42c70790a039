// What the core knows of the presentation: whether the picture is shown full screen and its
// zoom (the front end owns the window and keeps these up to date; snapshots and the settings
// file store them) and the zoom arithmetic. The redraw of the whole picture is
// system/screen_redraw.h.
//
// Functions: zoom_from_window, zoom_picture_size.
//
//   DisplayState d{};                 // 200 % x 200 %, in a window
//   zoom_picture_size(d, &w, &h);     // 672 x 540
//   zoom_from_window(d, 1008, 810);   // 300 % x 300 %
#pragma once

#include <cstdint>

// (Named DisplayState because X11, which Qt includes on Linux, already has a type Display.)
struct DisplayState {
    bool full_screen = false;  // the picture fills the screen (menu and status bar hidden)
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

// Sets display.zoom_width and zoom_height from the picture area's size in pixels (the main window
// less its frame, caption, menu and status bar), rounded to the nearest percent of 336 x 270 and
// kept within 1-999. A zero or negative size (a minimised window) leaves the zoom unchanged.
void zoom_from_window(DisplayState& display, int picture_width, int picture_height);

// The picture size for display's zoom: (zoom_width x 336 + 50) / 100 by
// (zoom_height x 270 + 50) / 100 pixels, a zoom outside 1-999 counting as its nearest bound.
void zoom_picture_size(const DisplayState& display, int* picture_width, int* picture_height);
