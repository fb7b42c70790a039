// The whole picture drawn and presented at once.
#include "system/screen_redraw.h"

#include <memory>

#include "ef9345/ef9345.h"
#include "machine/front_end.h"
#include "system/vg5000.h"

void screen_redraw(Vg5000& m)
{
    // Drawing a row moves the chip as the beam does (its busy flag, the latches a row carries
    // into the next). A redraw outside the beam's time only shows the picture: the chip is put
    // back as it stood, so that the machine goes on exactly as it would have without it.
    const auto chip = std::make_unique<Ef9345>(m.ef9345);
    for (int row = 0; row <= 24; ++row)
        ef9345_render_row(m.ef9345, m.charsets, m.row_reads, m.render_tracking, m.screen, row,
                          m.machine.blink_phase);
    m.ef9345 = *chip;
    // Every row is named as changed: a row the renderer skips (drawn from the same inputs as
    // when it was last drawn) may still differ from what the front end shows, as after a
    // restore, which brings the picture and the rows' records together.
    m.render_tracking.drawn |= (1u << kEf9345Rows) - 1;
    ef9345_frame_done(m.render_tracking);
    front_end_screen_present(*m.front_end);
}
