// Where the picture goes in the area that shows it: the largest rectangle of the picture's
// shape (336 x 270, a 40-column pixel being one unit wide) that fits the area, centred, with
// black bars on the sides left over. With integer scaling the size is a whole multiple of the
// picture's (every emulated pixel the same number of host pixels), as long as the area holds
// the picture at least once; a smaller area gets the largest fitting size of the same shape.
// Also the maps from host pixels back to ScreenBuffer pixels that nearest-neighbour scaling
// uses.
//
// Functions: picture_fit, picture_source_map.
//
//   PictureRect r = picture_fit(800, 600, true);              // {64, 30, 672, 540}
//   std::vector<int> xs = picture_source_map(r.width, 0, 1008);  // buffer column of each
#pragma once

#include <vector>

constexpr int kPictureUnitsWide = 336; // the picture's shape: 1008 buffer pixels / 3
constexpr int kPictureUnitsHigh = 270;

struct PictureRect {
    int x;     // left edge in the area
    int y;     // top edge
    int width; // 0 when the area is empty
    int height;
};

// The picture's place in an area of `width` x `height` host pixels.
PictureRect picture_fit(int width, int height, bool integer_scaling);
// For each of `length` host pixels, the source pixel under its centre, out of `count` source
// pixels starting at `first`: first + (2 i + 1) * count / (2 length), rounded down.
std::vector<int> picture_source_map(int length, int first, int count);
