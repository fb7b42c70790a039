#include "devices/display.h"

#include "ef9345/ef9345.h"
#include "machine/front_end.h"

DisplayState display;

void screen_redraw()
{
    for (int row = 0; row <= 24; ++row)
        ef9345_render_row(row);
    front_end.screen_present();
}
