// Screenshots as PNG: the same pixels as the bitmap of screenshot.h (one buffer pixel of every
// `Ef9345.pixel_repeat`, 336 x 270 in 40 columns, 504 x 270 in 80), as an 8-bit RGB image
// compressed with zlib. The file kind follows the name: ".bmp" in any case gives the bitmap,
// every other name the PNG.
//
// A thumbnail is the same picture made smaller, each of its pixels the mean of a block of the
// buffer's, whatever the column mode.
//
// Functions: screenshot_png, screenshot_thumbnail_png, screenshot_is_bmp_name,
// screenshot_write_by_name.
//
//   std::vector<uint8_t> png = screenshot_png(m.ef9345, m.screen);    // the whole file
//   if (!screenshot_write_by_name(m.ef9345, m.screen, "/home/me/shot.png"))
//       report_failure();                                               // nothing written
#pragma once

#include <cstdint>
#include <vector>

struct Ef9345;
struct ScreenBuffer;

// The bytes of the PNG file of the picture `screen` that `ef9345` draws: signature, IHDR, one
// IDAT, IEND.
std::vector<uint8_t> screenshot_png(const Ef9345& ef9345, const ScreenBuffer& screen);
// Thumbnails: kThumbnailWidth x kThumbnailHeight, a ninth of the buffer's width, a third of its
// height (112 x 90, the picture's shape).
constexpr int kThumbnailWidth = 112;
constexpr int kThumbnailHeight = 90;
// The bytes of the thumbnail's PNG file; empty when it could not be compressed.
std::vector<uint8_t> screenshot_thumbnail_png(const ScreenBuffer& screen);
// True when `path` ends in ".bmp", ignoring case.
bool screenshot_is_bmp_name(const char* path);
// Writes the bitmap or the PNG, as the name says, through file_replace.
bool screenshot_write_by_name(const Ef9345& ef9345, const ScreenBuffer& screen, const char* path);
