// Fuzz target: the EF9345 driven by arbitrary port traffic, then a whole frame rendered.
//
// The input is a sequence of operations: register writes (with or without execute), status
// and register reads, the busy countdown, the blink phase and the F1 view, single row steps.
// After every operation the chip's derived state must stay in its documented ranges and every
// glyph location must lie inside a glyph set; after the final frame (rows 0-30 twice, in both
// blink phases) the renderer must have changed nothing but its own rendering state, and every
// pixel of the screen buffer must be one of the eight colours of the palette. Any access
// outside video memory, the glyph sets or the screen buffer is caught by the sanitizers; the
// checks of palette and record catch those that stay inside the records' neighbouring fields.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ef9345/chargen.h"
#include "ef9345/ef9345.h"
#include "fuzz/fuzz_support.h"
#include "ef9345/screen_buffer.h"
#include "machine/machine.h"

namespace {

uint32_t palette_built[16];

bool inside(const uint8_t* p, const uint8_t* start, size_t size)
{
    return p >= start && p < start + size;
}

// A glyph set of 2048 bytes lies wholly in the character generator, the accented sets or
// video memory.
bool valid_set(const uint8_t* s)
{
    return (inside(s, chargen, kChargenSize) && s + kGlyphSetSize <= chargen + kChargenSize)
           || (inside(s, accent_sets, kAccentSetsSize) && s + kGlyphSetSize <= accent_sets + kAccentSetsSize)
           || (inside(s, ef9345.vram, kVramSize) && s + kGlyphSetSize <= ef9345.vram + kVramSize);
}

void check_chip()
{
    FUZZ_CHECK(ef9345.mode == Ef9345Mode::long40 || ef9345.mode == Ef9345Mode::short40
               || ef9345.mode == Ef9345Mode::col80);
    FUZZ_CHECK(ef9345.pixel_repeat == (ef9345.mode == Ef9345Mode::col80 ? 2 : 3));
    FUZZ_CHECK(ef9345.margin_colour >= 0 && ef9345.margin_colour <= 7);
    FUZZ_CHECK(ef9345.origin >= 0 && ef9345.origin <= 0x7000 && ef9345.origin % 0x1000 == 0);
    for (const uint8_t* s : ef9345.sets)
        FUZZ_CHECK(valid_set(s));
    FUZZ_CHECK(ef9345_pointer_address(kMainPointer) <= 0x3FFF);
    FUZZ_CHECK(ef9345_pointer_address(kAuxPointer) <= 0x3FFF);
    FUZZ_CHECK(ef9345_rom_address() <= 0x1FFF);
    for (int row = 0; row < kEf9345Rows; row++)
        FUZZ_CHECK(ef9345_memory_row(row) >= 0 && ef9345_memory_row(row) <= 31);
}

void check_rendering_state()
{
    FUZZ_CHECK(ef9345.column_state[0] == 0);
    for (int q : ef9345.column_state)
        FUZZ_CHECK(q == 0 || q == 1 || q == 2 || q == 3 || q == 4 || q == 5 || q == 8 || q == 10
                   || q == 12);
    FUZZ_CHECK(ef9345.serial_bg >= 0 && ef9345.serial_bg <= 7);
    // The current glyph: inside a set, or the quadrichrome glyph in video memory.
    if (ef9345.glyph != nullptr)
        FUZZ_CHECK(inside(ef9345.glyph, chargen, kChargenSize)
                   || inside(ef9345.glyph, accent_sets, kAccentSetsSize)
                   || inside(ef9345.glyph, ef9345.vram, kVramSize));
}

// The record with the fields the renderer may change cleared: what a frame must leave alone.
Ef9345 without_rendering_state(const Ef9345& e)
{
    Ef9345 c;
    std::memcpy(&c, &e, sizeof c);
    c.busy = 0;
    c.outside_row_25 = false;
    std::memset(c.column_state, 0, sizeof c.column_state);
    c.quadrant = 0;
    c.serial_bg = 0;
    c.serial_conceal = c.serial_insert = c.serial_underline = false;
    c.glyph = nullptr;
    return c;
}

void render_frame()
{
    static Ef9345 before_copy, after_copy;
    before_copy = without_rendering_state(ef9345);
    for (int phase = 0; phase < 2; phase++) {
        machine.blink_phase = phase;
        for (int row = 0; row < 31; row++)
            ef9345_render_row(row);
        check_rendering_state();
    }
    after_copy = without_rendering_state(ef9345);
    FUZZ_CHECK(std::memcmp(&before_copy, &after_copy, sizeof before_copy) == 0);
    FUZZ_CHECK(std::memcmp(screen.palette, palette_built, sizeof palette_built) == 0);
    // The palette's colours have each component 0x00 or 0xFF and nothing in the top byte: in
    // such a pixel the bits of each byte are all equal.
    for (uint32_t p : screen.pixels)
        FUZZ_CHECK((p & 0xFF000000) == 0 && ((p ^ (p >> 1)) & 0x007F7F7F) == 0);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    palette_build();
    std::memcpy(palette_built, screen.palette, sizeof palette_built);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    ef9345_init();
    ef9345.busy = 0;
    std::memset(ef9345.column_state, 0, sizeof ef9345.column_state);
    machine.blink_phase = 0;
    for (uint32_t& p : screen.pixels)
        p = palette_built[0];
    // Video memory: a pattern from the first bytes, so renders see varied cells at once.
    const uint8_t seed = data[0];
    for (int i = 0; i < kVramSize; i++)
        ef9345.vram[i] = static_cast<uint8_t>((i * (seed | 1)) ^ (i >> 7));

    // Then (operation, value) byte pairs, in order.
    for (size_t i = 1; i + 1 < size; i += 2) {
        const uint8_t op = data[i];
        const uint8_t value = data[i + 1];
        switch (op >> 5) {
        case 0: case 1: case 2:
            // Mostly the chip's own register numbers, with execute or without.
            ef9345_write(static_cast<uint8_t>(0x20 | (op & 0x0F)), value);
            break;
        case 3:
            ef9345_write(value, op);   // any latched address
            break;
        case 4:
            ef9345_read(static_cast<uint8_t>(0x20 | (op & 0x0F)));
            break;
        case 5:
            ef9345.busy -= value;
            if ((op & 0x18) == 0) {   // now and then a row step between the accesses
                ef9345_render_row(op % 31);
                check_rendering_state();
            }
            break;
        case 6:
            machine.blink_phase = op & 1;
            ef9345.mono_view = (op & 2) != 0;
            break;
        default:
            ef9345_execute(value);
            break;
        }
        check_chip();
    }
    render_frame();
    return 0;
}
