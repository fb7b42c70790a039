// The chip record, the two port accesses, mode selection and the power-on state.
#include "ef9345/ef9345.h"

#include <cstring>

#include "ef9345/chargen.h"
#include "ef9345/render_tracking.h"

namespace {

// The port latch selects the chip only when its high nibble is 2 (0x20-0x2F); bit 3 asks for
// the command in R0 to run, bits 0-2 name the direct register.
constexpr uint8_t kSelectMask = 0xF0;
constexpr uint8_t kSelectValue = 0x20;
constexpr uint8_t kExecuteBit = 0x08;
constexpr uint8_t kNotSelected = 0x80; // what a read outside 0x20-0x2F returns

uint8_t status_byte(const Ef9345& e)
{
    return static_cast<uint8_t>((e.busy > 0 ? 0x80 : 0) | (e.column_overflow ? 0x40 : 0) |
                                (e.main_at_col39 ? 0x20 : 0) | (e.aux_at_col39 ? 0x10 : 0) |
                                (e.outside_row_25 ? 0x04 : 0));
}

} // namespace

void ef9345_write(Ef9345& ef9345, const Ef9345Charsets& charsets, RenderTracking& render_tracking,
                  uint8_t address, uint8_t value)
{
    if ((address & kSelectMask) != kSelectValue)
        return;
    ef9345.reg[address & 7] = value;
    if (address & kExecuteBit)
        ef9345_execute(ef9345, charsets, render_tracking, ef9345.reg[0]);
}

uint8_t ef9345_read(Ef9345& ef9345, const Ef9345Charsets& charsets, RenderTracking& render_tracking,
                    uint8_t address)
{
    if ((address & kSelectMask) != kSelectValue)
        return kNotSelected;
    ef9345.status = status_byte(ef9345);
    const uint8_t result = (address & 7) == 0 ? ef9345.status : ef9345.reg[address & 7];
    // The command runs after the value is taken: a read with execute returns the register as
    // it was and leaves the command's result for the next read.
    if (address & kExecuteBit)
        ef9345_execute(ef9345, charsets, render_tracking, ef9345.reg[0]);
    return result;
}

void ef9345_select_mode(Ef9345& ef9345, RenderTracking& render_tracking)
{
    Ef9345& e = ef9345;
    const Ef9345Mode was = e.mode;
    const int m = ((e.pat >> 7) & 1) * 4 + ((e.tgs >> 7) & 1) * 2 + ((e.tgs >> 6) & 1);
    if (m == 0) {
        e.mode = Ef9345Mode::long40;
        e.pixel_repeat = 3;
    } else if (m == 4) {
        e.mode = Ef9345Mode::short40;
        e.pixel_repeat = 3;
    } else if (m == 3) {
        e.mode = Ef9345Mode::col80;
        e.pixel_repeat = 2;
    }
    // Other combinations keep the renderer already in use.
    if (e.mode != was)
        ef9345_invalidate(render_tracking);
    e.margin_colour = e.mat & 7;
    e.sets[8] = e.sets[9] = e.vram + (e.dor & 7) * 0x800;
    e.sets[10] = e.vram + (e.dor & 0x30) * 0x100;
    e.sets[11] = e.sets[10] + 0x800;
    for (int i = 12; i < 16; ++i)
        e.sets[i] = e.vram;
    // Bit 7 gives 0x4000, one page past the end of video memory; the renderer folds every
    // address it reads with kVramMask, so such a page shows the one at origin - 0x4000.
    e.origin =
        ((e.ror >> 5) & 1) * 0x2000 + ((e.ror >> 6) & 1) * 0x1000 + ((e.ror >> 7) & 1) * 0x4000;
}

void ef9345_init(Ef9345& ef9345, Ef9345Charsets& charsets, RenderTracking& render_tracking)
{
    Ef9345& e = ef9345;
    std::memset(e.vram, 0, sizeof e.vram);
    ef9345_build_charsets(ef9345, charsets);
    ef9345_invalidate(render_tracking);
    std::memset(e.reg, 0, sizeof e.reg);
    e.tgs = e.mat = e.pat = e.dor = e.ror = 0;
    e.column_overflow = e.main_at_col39 = e.aux_at_col39 = false;
    e.outside_row_25 = false;
    ef9345_select_mode(ef9345, render_tracking);
    e.mono_view = false;
}
