// Screenshots: the screen buffer as a 32-bit Windows bitmap at the emulated resolution, one
// buffer pixel of every `Ef9345.pixel_repeat` (336 x 270 in 40 columns, 504 x 270 in 80).
//
// Functions: screenshot_bmp, screenshot_write.
//
//   std::vector<uint8_t> bmp = screenshot_bmp(m.ef9345, m.screen);   // the whole file
//   if (!screenshot_write(m.ef9345, m.screen, "/home/me/tarvik.bmp")) // false: nothing written,
//       report_failure();                                             // the old file kept
#pragma once

#include <cstdint>
#include <vector>

struct Ef9345;
struct ScreenBuffer;

// The bytes of the bitmap file: 14-byte file header, 40-byte information header, then the
// rows from the bottom line up, 4 bytes per pixel (blue, green, red, 0), of the picture
// `screen` that the chip `ef9345` draws (its column mode gives the pixel repeat).
std::vector<uint8_t> screenshot_bmp(const Ef9345& ef9345, const ScreenBuffer& screen);
// Writes the bitmap to `path` through file_replace: a failed write leaves any existing file as
// it was and no partial file behind.
bool screenshot_write(const Ef9345& ef9345, const ScreenBuffer& screen, const char* path);
