/*
 * Pauses the machine, picks a free numbered name, writes the picture there and restores the pause
 * state, turning each outcome into a box that the caller shows.
 */
#include "system/screenshot_quick.h"

#include "devices/display.h"
#include "ef9345/ef9345.h"
#include "ef9345/screen_buffer.h"
#include "media/numbered_name.h"
#include "media/screenshot_png.h"
#include "media/user_folders.h"
#include "system/scheduler.h"
#include "system/vg5000.h"

FileBox screenshot_quick_save(Vg5000& m)
{
    // Kept so that a machine already paused before the key is still paused afterwards.
    const bool was_paused = m.run_state.paused;
    set_pause(m.run_state, *m.front_end, 1);
    const std::string name = numbered_name(".png", kScreenshotNumberMax);
    FileBox result;
    // An empty name means no number was free, so this test comes before the write.
    if (name.empty())
        result = file_box_message(Msg::screenshot_error, MsgWith::screenshot_no_free_name,
                                  pictures_file(""));
    else if (screenshot_write_by_name(m.ef9345, m.screen, name.c_str()))
        result = file_box_detail(Msg::screenshot_saved, name);
    else
        result = file_box_message(Msg::screenshot_error, MsgWith::file_write_error, name);
    // In full screen the quick keys work without a box.
    result.show = m.display.full_screen ? 0 : 1;
    // All three branches reach this line; an early return above it would leave a running machine
    // paused.
    set_pause(m.run_state, *m.front_end, was_paused);
    return result;
}
