/*
 * Turns a picture size in pixels into zoom percentages and back, each axis on its own, through one
 * shared clamp.
 */
#include "devices/display.h"

#include <cstdint>

namespace {

int32_t clamp_zoom(int64_t zoom)
{
    return static_cast<int32_t>(zoom < kZoomMin ? kZoomMin : zoom > kZoomMax ? kZoomMax : zoom);
}

} // namespace

void zoom_from_window(DisplayState& display, int picture_width, int picture_height)
{
    if (picture_width <= 0 || picture_height <= 0)
        return;
    // In 64 bits 100 times the width cannot overflow; 500 pixels give 50168 / 336 = 149, where
    // plain truncation gives 148.
    display.zoom_width =
        clamp_zoom((100 * int64_t{picture_width} + kZoomBaseWidth / 2) / kZoomBaseWidth);
    display.zoom_height =
        clamp_zoom((100 * int64_t{picture_height} + kZoomBaseHeight / 2) / kZoomBaseHeight);
}

// Clamping before multiplying bounds the products, so 32 bits suffice here.
void zoom_picture_size(const DisplayState& display, int* picture_width, int* picture_height)
{
    *picture_width = (clamp_zoom(display.zoom_width) * kZoomBaseWidth + 50) / 100;
    *picture_height = (clamp_zoom(display.zoom_height) * kZoomBaseHeight + 50) / 100;
}
