// Fuzz target: the EF9345 driven by arbitrary port traffic, with row steps in between.
//
// The input is a sequence of operations: register writes (with or without execute), status
// and register reads, the busy countdown, the blink phase and the F1 view, single row steps
// and runs of consecutive row steps (four steps and one block move per input at most). After
// every operation the chip's derived state must stay in its documented ranges and every glyph
// location must lie inside a glyph set. Row steps are made with the renderer's change
// tracking; a step that skips its row is made again from the same state as a full redraw, and
// the pixels and the chip record must be the same. Every step must change nothing but the
// rendering state, and every pixel drawn must be one of the eight colours of the palette.
// One input in eight starts from the machine as it was before any input and ends with its
// whole state restored into a second machine: both run kContinueFrames frames through the
// scheduler (the processor on a ROM of NOPs, the chip drawing its rows from the state the input
// left) and must stay the same, state and picture.
// Inputs are short and draw little, so that the target runs many of them. Any access outside
// video memory, the glyph sets or the screen buffer is caught by the sanitizers; the checks of
// palette and record catch those that stay inside the records' neighbouring fields.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "ef9345/chargen.h"
#include "ef9345/ef9345.h"
#include "ef9345/render.h"
#include "ef9345/render_tracking.h"
#include "ef9345/screen_buffer.h"
#include "fuzz/fuzz_continues.h"
#include "fuzz/fuzz_support.h"
#include "support/test_machine.h"
#include "system/rom_traps.h"
#include "system/scheduler.h"
#include "system/vg5000.h"

namespace {

constexpr int kRowStepsPerInput = 4; // row steps an input may ask for
constexpr int kMovesPerInput = 1;    // block moves an input may run

uint32_t palette_built[16];

bool inside(const uint8_t* p, const uint8_t* start, size_t size)
{
    return p >= start && p < start + size;
}

// A glyph set of 2048 bytes lies wholly in the character generator, the accented sets or
// video memory.
bool valid_set(const uint8_t* s)
{
    return (inside(s, chargen, kChargenSize) && s + kGlyphSetSize <= chargen + kChargenSize) ||
           (inside(s, accent_sets, kAccentSetsSize) &&
            s + kGlyphSetSize <= accent_sets + kAccentSetsSize) ||
           (inside(s, ef9345.vram, kVramSize) && s + kGlyphSetSize <= ef9345.vram + kVramSize);
}

void check_chip()
{
    FUZZ_CHECK(ef9345.mode == Ef9345Mode::long40 || ef9345.mode == Ef9345Mode::short40 ||
               ef9345.mode == Ef9345Mode::col80);
    FUZZ_CHECK(ef9345.pixel_repeat == (ef9345.mode == Ef9345Mode::col80 ? 2 : 3));
    FUZZ_CHECK(ef9345.margin_colour >= 0 && ef9345.margin_colour <= 7);
    FUZZ_CHECK(ef9345.origin >= 0 && ef9345.origin <= 0x7000 && ef9345.origin % 0x1000 == 0);
    for (const uint8_t* s : ef9345.sets)
        FUZZ_CHECK(valid_set(s));
    FUZZ_CHECK(ef9345_pointer_address(ef9345, kMainPointer) <= 0x3FFF);
    FUZZ_CHECK(ef9345_pointer_address(ef9345, kAuxPointer) <= 0x3FFF);
    FUZZ_CHECK(ef9345_rom_address(ef9345) <= 0x1FFF);
    // The memory rows follow from TGS and ROR only: checked when one of them changed.
    static int checked_tgs = -1, checked_ror = -1;
    if (ef9345.tgs != checked_tgs || ef9345.ror != checked_ror) {
        checked_tgs = ef9345.tgs;
        checked_ror = ef9345.ror;
        for (int row = 0; row < kEf9345Rows; row++)
            FUZZ_CHECK(ef9345_memory_row(ef9345, row) >= 0 && ef9345_memory_row(ef9345, row) <= 31);
    }
}

void check_rendering_state()
{
    FUZZ_CHECK(ef9345.column_state[0] == 0);
    for (int q : ef9345.column_state)
        FUZZ_CHECK(q == 0 || q == 1 || q == 2 || q == 3 || q == 4 || q == 5 || q == 8 || q == 10 ||
                   q == 12);
    FUZZ_CHECK(ef9345.serial_bg >= 0 && ef9345.serial_bg <= 7);
    // The current glyph: inside a set, or the quadrichrome glyph in video memory.
    if (ef9345.glyph != nullptr)
        FUZZ_CHECK(inside(ef9345.glyph, chargen, kChargenSize) ||
                   inside(ef9345.glyph, accent_sets, kAccentSetsSize) ||
                   inside(ef9345.glyph, ef9345.vram, kVramSize));
}

// The chip record without its video memory, which a row step only reads: the registers
// before it and every field after it.
struct ChipFields {
    uint8_t head[offsetof(Ef9345, vram)];
    uint8_t tail[sizeof(Ef9345) - offsetof(Ef9345, busy)];
};

void save_fields(ChipFields& f)
{
    const auto* e = reinterpret_cast<const uint8_t*>(&ef9345);
    std::memcpy(f.head, e, sizeof f.head);
    std::memcpy(f.tail, e + offsetof(Ef9345, busy), sizeof f.tail);
}

void restore_fields(const ChipFields& f)
{
    auto* e = reinterpret_cast<uint8_t*>(&ef9345);
    std::memcpy(e, f.head, sizeof f.head);
    std::memcpy(e + offsetof(Ef9345, busy), f.tail, sizeof f.tail);
}

// The fields of the chip record outside video memory that a row step must leave alone:
// everything but the rendering state (busy, status bit 2's source, the double-size, serial
// and glyph state).
struct FixedFields {
    uint8_t reg[8], tgs, mat, pat, dor, ror, status;
    bool column_overflow, main_at_col39, aux_at_col39;
    Ef9345Mode mode;
    int pixel_repeat, margin_colour;
    const uint8_t* sets[16];
    int origin;
    bool mono_view;

    static FixedFields of_chip()
    {
        const Ef9345& e = ef9345;
        FixedFields f{{},
                      e.tgs,
                      e.mat,
                      e.pat,
                      e.dor,
                      e.ror,
                      e.status,
                      e.column_overflow,
                      e.main_at_col39,
                      e.aux_at_col39,
                      e.mode,
                      e.pixel_repeat,
                      e.margin_colour,
                      {},
                      e.origin,
                      e.mono_view};
        std::memcpy(f.reg, e.reg, sizeof f.reg);
        std::memcpy(f.sets, e.sets, sizeof f.sets);
        return f;
    }
    bool operator==(const FixedFields&) const = default;
};

// Buffer lines a row step draws: its cell row, with the top border for row 0 and the bottom
// border for row 24.
int first_line(int row)
{
    return row == 0 ? 0 : (row + 1) * kCellHeight;
}

int end_line(int row)
{
    return row == kEf9345Rows - 1 ? kScreenHeight : (row + 2) * kCellHeight;
}

// One row step as the scheduler makes it, with change tracking. When the step skipped the row
// (inputs unchanged), the same step is made again from the same chip state as a full redraw:
// pixels and chip record must be the same both ways. Either way the step must have changed
// nothing but the rendering state.
void compared_row_step(int row, int blink)
{
    static ChipFields before, tracked;
    static uint32_t tracked_pixels[kScreenWidth * kScreenHeight];
    save_fields(before);
    const FixedFields fixed = FixedFields::of_chip();
    ef9345_frame_done(render_tracking);
    ef9345_render_row(ef9345, ef9345_charsets, ef9345_row_reads, render_tracking, screen, row,
                      blink);
    ef9345_frame_done(render_tracking);
    check_rendering_state();
    FUZZ_CHECK(FixedFields::of_chip() == fixed);
    if (row < 0 || row >= kEf9345Rows)
        return; // blank period: nothing drawn either way

    const int from = first_line(row) * kScreenWidth;
    const int count = (end_line(row) - first_line(row)) * kScreenWidth;
    if ((ef9345_frame_changes(render_tracking) >> row) & 1) {
        // Drawn: every character pixel one of the palette's colours, which have each
        // component 0x00 or 0xFF and nothing in the top byte (the bits of each byte are all
        // equal). A character pixel is 2 or 3 buffer pixels wide: every other one is looked at.
        uint32_t wrong = 0;
        for (int i = from; i < from + count; i += 2) {
            const uint32_t p = screen.pixels[i];
            wrong |= (p & 0xFF000000) | ((p ^ (p >> 1)) & 0x007F7F7F);
        }
        FUZZ_CHECK(wrong == 0);
        return;
    }
    std::memcpy(tracked_pixels + from, screen.pixels + from, count * sizeof(uint32_t));
    save_fields(tracked);
    restore_fields(before);
    ef9345_set_change_tracking(render_tracking, false);
    ef9345_render_row(ef9345, ef9345_charsets, ef9345_row_reads, render_tracking, screen, row,
                      blink);
    ef9345_set_change_tracking(render_tracking, true);
    FUZZ_CHECK(std::memcmp(tracked_pixels + from, screen.pixels + from, count * sizeof(uint32_t)) ==
               0);
    static ChipFields full;
    save_fields(full);
    FUZZ_CHECK(std::memcmp(&tracked, &full, sizeof tracked) == 0);
}

// Whether command `code` is a block move (up to 1,280 characters copied: the slowest thing
// the chip does, so an input gets few of them).
bool is_block_move(uint8_t code)
{
    const int low = code & 0x0F;
    return code >= 0xD0 && (low == 0x5 || low == 0x6 || low == 0x9 || low == 0xA);
}

// The command an access at latched `address` (writing `value`) runs, or -1 for none.
int command_run_by(uint8_t address, uint8_t value, bool write)
{
    if ((address & 0xF0) != 0x20 || !(address & 0x08))
        return -1;
    return write && (address & 7) == 0 ? value : ef9345.reg[0];
}

ChipFields power_on; // the chip as ef9345_init leaves it (but video memory), for every input

// Video memory at the start of an input: a pattern from its first byte, so that row steps see
// varied cells at once. The 256 patterns are made once each.
const uint8_t* vram_pattern(uint8_t seed)
{
    static uint8_t patterns[256][kVramSize];
    static bool made[256];
    if (!made[seed]) {
        for (int i = 0; i < kVramSize; i++)
            patterns[seed][i] = static_cast<uint8_t>((i * (seed | 1)) ^ (i >> 7));
        made[seed] = true;
    }
    return patterns[seed];
}

std::unique_ptr<Vg5000> second; // restored from the machine's state at the end of some inputs
constexpr int kContinueFrames = 2;
std::vector<uint8_t> initial_state; // the machine before any input

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    palette_build(screen, render_tracking);
    std::memcpy(palette_built, screen.palette, sizeof palette_built);
    ef9345_init(ef9345, ef9345_charsets, render_tracking);
    ef9345.busy = 0;
    save_fields(power_on);
    // A machine the state's checks accept: its counters set as a reset sets them.
    machine.irq_period = kIrqPeriod;
    machine.blink_period = kBlinkPeriod;
    machine.line_period = 2580;
    machine.rom_usable[0] = true;
    rom_patch(vg5000); // the ROM as a restore leaves it: the patches its settings choose
    second = std::make_unique<Vg5000>();
    second->machine.rom_usable[0] = true;
    ef9345_init(second->ef9345, second->charsets, second->render_tracking); // its glyph sets
    initial_state = machine_state_bytes(vg5000);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // An input that runs the machine starts from the machine as it was at the start (its
    // counters, processor and rows' records), so that it does the same run alone.
    const bool continues = (data[0] & 7) == 0;
    if (continues)
        FUZZ_CHECK(machine_state_restore(vg5000, initial_state.data(), initial_state.size()) ==
                   MachineStateResult::loaded);
    // ef9345_init without its cost: the power-on fields, then video memory from the pattern.
    restore_fields(power_on);
    std::memcpy(ef9345.vram, vram_pattern(data[0]), kVramSize);
    ef9345_invalidate(render_tracking);
    int blink = 0;
    int row_steps = 0; // of kRowStepsPerInput

    // Then (operation, value) byte pairs, in order.
    int moves = 0; // of kMovesPerInput
    for (size_t i = 1; i + 1 < size; i += 2) {
        const uint8_t op = data[i];
        const uint8_t value = data[i + 1];
        int command = -1;
        switch (op >> 5) {
        case 0:
        case 1:
        case 2:
            command = command_run_by(0x20 | (op & 0x0F), value, true);
            break;
        case 3:
            command = command_run_by(value, op, true);
            break;
        case 4:
            command = command_run_by(0x20 | (op & 0x0F), 0, false);
            break;
        case 7:
            command = value;
            break;
        default:
            break;
        }
        if (command >= 0 && is_block_move(static_cast<uint8_t>(command)) &&
            moves++ >= kMovesPerInput)
            continue;
        switch (op >> 5) {
        case 0:
        case 1:
        case 2:
            // Mostly the chip's own register numbers, with execute or without.
            ef9345_write(ef9345, ef9345_charsets, render_tracking,
                         static_cast<uint8_t>(0x20 | (op & 0x0F)), value);
            break;
        case 3:
            ef9345_write(ef9345, ef9345_charsets, render_tracking, value,
                         op); // any latched address
            break;
        case 4:
            ef9345_read(ef9345, ef9345_charsets, render_tracking,
                        static_cast<uint8_t>(0x20 | (op & 0x0F)));
            break;
        case 5:
            ef9345.busy -= value;
            if ((op & 0x18) == 0 && row_steps < kRowStepsPerInput) {
                // Now and then a row step between the accesses.
                ++row_steps;
                compared_row_step(op % 31, blink);
            }
            break;
        case 6:
            blink = op & 1;
            ef9345.mono_view = (op & 2) != 0;
            if ((op & 0x1C) == 0x1C) {
                // When asked, consecutive row steps (1-4 from any row), as in a frame.
                for (int n = 0; n <= (value >> 6) && row_steps < kRowStepsPerInput; ++n) {
                    ++row_steps;
                    compared_row_step((value + n) % 31, blink);
                }
            }
            break;
        default:
            ef9345_execute(ef9345, ef9345_charsets, render_tracking, value);
            break;
        }
        check_chip();
    }
    FUZZ_CHECK(std::memcmp(screen.palette, palette_built, sizeof palette_built) == 0);
    // One input in eight: the whole state saved, restored elsewhere, run on both.
    if (continues)
        fuzz_check_continues(vg5000, *second, kContinueFrames);
    return 0;
}
