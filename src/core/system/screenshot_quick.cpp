#include "system/screenshot_quick.h"

#include "devices/display.h"
#include "machine/scheduler.h"
#include "media/numbered_name.h"
#include "media/screenshot.h"

namespace {

// Message numbers of the box.
constexpr int32_t kMsgWriteError = 47;        // "File write error:\n%s"
constexpr int32_t kMsgSaved = 132;            // "New screenshot saved"
constexpr int32_t kMsgTooMany = 133;          // "Maximum screenshot number is 99"
constexpr int32_t kMsgScreenshotError = 134;  // "Screenshot error"

} // namespace

FileBox screenshot_quick_save()
{
    const int32_t was_paused = run_state.paused;
    set_pause(1);
    const std::string name = numbered_name(".bmp");
    FileBox result;
    if (name.empty())
        result = FileBox{1, kMsgScreenshotError, kMsgTooMany, ""};
    else if (screenshot_write(name.c_str()))
        result = FileBox{1, kMsgSaved, -1, name};
    else
        result = FileBox{1, kMsgScreenshotError, kMsgWriteError, name};
    // In full screen the quick keys work without a box.
    result.show = display.full_screen ? 0 : 1;
    set_pause(was_paused);
    return result;
}
