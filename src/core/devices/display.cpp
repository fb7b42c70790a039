#include "devices/display.h"

#include <cstdint>

#include "ef9345/chargen.h"
#include "ef9345/ef9345.h"
#include "ef9345/render.h"
#include "ef9345/render_tracking.h"
#include "ef9345/screen_buffer.h"
#include "machine/front_end.h"
#include "machine/machine.h"

void screen_redraw()
{
    for (int row = 0; row <= 24; ++row)
        ef9345_render_row(ef9345, ef9345_charsets, ef9345_row_reads, render_tracking, screen, row,
                          machine.blink_phase);
    ef9345_frame_done(render_tracking);
    front_end_screen_present(*front_end);
}

namespace {

int32_t clamp_zoom(int64_t zoom)
{
    return static_cast<int32_t>(zoom < kZoomMin ? kZoomMin : zoom > kZoomMax ? kZoomMax : zoom);
}

} // namespace

void zoom_from_window(int picture_width, int picture_height)
{
    if (picture_width <= 0 || picture_height <= 0)
        return;
    display.zoom_width =
        clamp_zoom((100 * int64_t{picture_width} + kZoomBaseWidth / 2) / kZoomBaseWidth);
    display.zoom_height =
        clamp_zoom((100 * int64_t{picture_height} + kZoomBaseHeight / 2) / kZoomBaseHeight);
}

void zoom_picture_size(int* picture_width, int* picture_height)
{
    *picture_width = (clamp_zoom(display.zoom_width) * kZoomBaseWidth + 50) / 100;
    *picture_height = (clamp_zoom(display.zoom_height) * kZoomBaseHeight + 50) / 100;
}
