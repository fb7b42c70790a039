// What the core knows of the presentation: whether the picture is shown full screen. The
// front end owns the window and keeps this flag up to date; snapshots store it.
#pragma once

#include <cstdint>

struct Display {
    int32_t full_screen;   // 1 while the picture fills the screen (menu and status bar hidden)
};

extern Display display;
