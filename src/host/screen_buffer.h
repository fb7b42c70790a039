// The host picture of the emulated screen: 1008 x 270 pixels of 0x00RRGGBB, drawn by the
// EF9345 renderer and shown by the front end, and the 16-entry palette of EF9345 colours.
//
// Functions: palette_build.
//
//   palette_build();                                   // colours 0-7 (and 8-15 repeating them)
//   screen.pixels[y * kScreenWidth + x] = screen.palette[colour & 15];
//   const uint32_t* row = &screen.pixels[269 * kScreenWidth];
#pragma once

#include <cstdint>

constexpr int kScreenWidth = 1008;   // buffer pixels per line (42 cells of 24)
constexpr int kScreenHeight = 270;   // buffer lines (27 cell rows of 10)

struct ScreenBuffer {
    uint32_t pixels[kScreenWidth * kScreenHeight];   // top line first, 0x00RRGGBB
    uint32_t palette[16];                            // colour of EF9345 colour index i
};

extern ScreenBuffer screen;

void palette_build();
