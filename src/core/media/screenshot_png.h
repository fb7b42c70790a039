// Screenshots as PNG: the same pixels as the bitmap of screenshot.h (one buffer pixel of every
// `Ef9345.pixel_repeat`, 336 x 270 in 40 columns, 504 x 270 in 80), as an 8-bit RGB image
// compressed with zlib. The file kind follows the name: ".bmp" in any case gives the bitmap,
// every other name the PNG.
//
// Functions: screenshot_png, screenshot_is_bmp_name, screenshot_write_by_name.
//
//   std::vector<uint8_t> png = screenshot_png();           // the whole file in memory
//   if (!screenshot_write_by_name("/home/me/shot.png"))    // false: nothing written
//       report_failure();
#pragma once

#include <cstdint>
#include <vector>

// The bytes of the PNG file: signature, IHDR, one IDAT, IEND.
std::vector<uint8_t> screenshot_png();
// True when `path` ends in ".bmp", ignoring case.
bool screenshot_is_bmp_name(const char* path);
// Writes the bitmap or the PNG, as the name says, through file_replace.
bool screenshot_write_by_name(const char* path);
