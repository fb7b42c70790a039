#include "devices/display.h"

#include "ef9345/ef9345.h"
#include "machine/front_end.h"
#include "machine/machine.h"

DisplayState display;

void screen_redraw()
{
    for (int row = 0; row <= 24; ++row)
        ef9345_render_row(row, machine.blink_phase);
    ef9345_frame_done();
    front_end.screen_present();
}
