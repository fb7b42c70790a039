// The EF9345 video processor: eight direct registers reached through ports 0x8F (register
// number) and 0xCF (data), five indirect registers that set the display mode, 16 KB of video
// memory, the commands that read, write and move it, and the row-by-row rendering into
// ScreenBuffer (40 columns with long or short codes, 80 columns).
//
// Functions: ef9345_init, ef9345_write, ef9345_read, ef9345_execute, ef9345_select_mode,
// ef9345_pointer_address, ef9345_rom_address, ef9345_next_column, ef9345_next_row,
// ef9345_memory_row, ef9345_render_row, and the change tracking of the renderer:
// ef9345_invalidate, ef9345_set_drawing, ef9345_set_change_tracking, ef9345_frame_done,
// ef9345_frame_changes.
//
//   ef9345_init(ef9345, charsets, render_tracking);              // power-on state
//   ef9345_write(ef9345, charsets, render_tracking, 0x28, 0x81); // R0 with execute: 0x81
//   ef9345_render_row(ef9345, charsets, row_reads, render_tracking, screen, 1, blink);
//
// The chip's functions take the chip and what they touch besides: the character generator
// (Ef9345Charsets) that command 0x88 reads, and the renderer's record of the rows it drew
// (RenderTracking), which a change of renderer invalidates. The row step takes the picture's
// parts too.
//
// The renderer keeps what each display row was last drawn from (its 40 slots in the three
// planes, the indirect registers and the mode, the F1 view, the cursor's place in the row, the
// double-size state it starts from, the glyph lines it read from video memory and, when a
// flash or blinking cursor used it, the blink phase). A row step whose inputs are all unchanged
// leaves the row's pixels as they are and only puts back the rendering state the drawing
// would have left, so the picture and the chip's state are always those of a full redraw.
// Whatever changes the pixels from outside those inputs (the character generator, the palette,
// restored snapshots) calls ef9345_invalidate.
//
// Presenting only changed frames: the scheduler calls ef9345_frame_done just before each
// front end's screen_present (and screen_redraw does the same), so inside screen_present
//   if (ef9345_frame_changes(render_tracking) == 0) return;   // same picture as before
// and bit r of the mask names display row r (0-24) as drawn again, that is cell row r + 1 of
// ScreenBuffer, with cell row 0 (top border) for r = 0 and cell row 26 (bottom border) for
// r = 24.
#pragma once

#include <cstdint>

struct Ef9345Charsets;
struct Ef9345RowReads;
struct RenderTracking;
struct ScreenBuffer;

// Cell renderer chosen by ef9345_select_mode.
enum class Ef9345Mode { long40, short40, col80 };

constexpr int kVramSize = 16384;   // bytes of video memory
constexpr int kVramMask = 0x3FFF;  // folds any computed address back into video memory
constexpr int kEf9345Columns = 40; // display columns of a character row
constexpr int kEf9345Rows = 25;    // display rows: the service row and 24 bulk rows

// Which of the two pointers an operation uses.
constexpr int kMainPointer = 0; // R6 (row) and R7 (column)
constexpr int kAuxPointer = 1;  // R4 (row) and R5 (column)

struct Ef9345 {
    uint8_t reg[8];                  // direct registers R0-R7: R0 command, R1-R3 plane data,
                                     // R4/R5 auxiliary pointer (row/column), R6/R7 main pointer
    uint8_t tgs, mat, pat, dor, ror; // indirect registers
    uint8_t status;                  // status byte computed by the last read
    uint8_t vram[kVramSize];         // video memory
    int32_t busy;                    // cycles until the current command is done; busy while > 0
    bool column_overflow;            // status bit 6
    bool main_at_col39;              // status bit 5
    bool aux_at_col39;               // status bit 4
    bool outside_row_25;             // status bit 2 (set by the row renderer)
    Ef9345Mode mode;                 // cell renderer in use
    int pixel_repeat;                // buffer pixels per character pixel: 3 (40 columns) or 2 (80)
    int margin_colour;               // border colour 0-7 (MAT bits 0-2)
    const uint8_t* sets[16];         // start of each 2048-byte glyph set: 0-7 in the character
                                     // generator and accented sets, 8-15 inside vram
    int origin;                      // offset in vram of the displayed page (0 - 0x7000; folded
                                     // into vram when memory is read)
    bool mono_view;                  // draw white on black (F1 held)

    // Rendering state, kept from row to row and from frame to frame.
    int column_state[kEf9345Columns + 1]; // double-size quadrant code of display column c in
                                          // slot c + 1 (slot 0 stays 0)
    int quadrant;                         // quadrant code of the cell being drawn (0 = normal)
    int serial_bg;                        // short codes: background colour carried along the row
    bool serial_conceal;                  // short codes: conceal set by the last delimiter
    bool serial_insert;    // short codes: insert set by the last delimiter (no effect)
    bool serial_underline; // short codes: underline set by the last delimiter
    const uint8_t* glyph;  // line 0 of the current character's glyph
};

// Power-on state: video memory cleared, registers 0, character sets built, long40 mode.
// Leaves `status`, `busy` and the rendering state alone.
void ef9345_init(Ef9345& ef9345, Ef9345Charsets& charsets, RenderTracking& render_tracking);
// Port 0xCF written with `address` latched from port 0x8F.
void ef9345_write(Ef9345& ef9345, const Ef9345Charsets& charsets, RenderTracking& render_tracking,
                  uint8_t address, uint8_t value);
// Port 0xCF read with `address` latched from port 0x8F; updates `status`.
uint8_t ef9345_read(Ef9345& ef9345, const Ef9345Charsets& charsets, RenderTracking& render_tracking,
                    uint8_t address);
// Runs one command code (normally R0's content).
void ef9345_execute(Ef9345& ef9345, const Ef9345Charsets& charsets, RenderTracking& render_tracking,
                    uint8_t code);
// Derives mode, pixel_repeat, margin_colour, sets 8-15 and origin from the indirect registers;
// a change of renderer has every row drawn again.
void ef9345_select_mode(Ef9345& ef9345, RenderTracking& render_tracking);
// pointer: kMainPointer (R6/R7) or kAuxPointer (R4/R5). Result 0x0000-0x3FFF.
uint16_t ef9345_pointer_address(const Ef9345& ef9345, int pointer);
// The main pointer's address without the row register's bit 5: 0x0000-0x1FFF, an offset into
// the character generator image.
uint16_t ef9345_rom_address(const Ef9345& ef9345);
// Column advance of one pointer: 0-38 step by one, 39 goes to 0, 40-63 go to 1-24.
void ef9345_next_column(Ef9345& ef9345, int pointer);
// Row advance of the main pointer: row + 1, 31 goes to 8.
void ef9345_next_row(Ef9345& ef9345);
// Video memory row (0-31) shown as display row `row` (0-24): TGS bit 5 for the service row,
// row + ROR bits 0-4 - 1 for the bulk, where rows past 31 continue at row 8.
int ef9345_memory_row(const Ef9345& ef9345, int32_t row);
// Draws display row `row` (0 service row, 1-24 bulk, 25-30 blank period) into the screen
// buffer, unless its inputs are those it was last drawn from. blink_phase: the blink
// flip-flop, true for the half where flashing characters and blinking cursors are hidden.
void ef9345_render_row(Ef9345& ef9345, const Ef9345Charsets& charsets, Ef9345RowReads& row_reads,
                       RenderTracking& render_tracking, ScreenBuffer& screen, int32_t row,
                       bool blink_phase);
// Every row is drawn again at its next row step (power-on, character generator or palette
// changed, snapshot restored, ScreenBuffer written by someone else).
void ef9345_invalidate(RenderTracking& render_tracking);
// on = false: row steps draw nothing into ScreenBuffer (the chip still fetches its rows, so
// its busy time is unchanged), for a run whose pictures nobody sees (headless typing). Back
// on, every row is drawn again, from the next frame's first row on (or by screen_redraw).
void ef9345_set_drawing(RenderTracking& render_tracking, bool on);
// on = false makes every row step draw its row (the reference the tracking is compared with);
// the default is on. The records of what rows were drawn from are kept either way.
void ef9345_set_change_tracking(RenderTracking& render_tracking, bool on);
// Ends a presented frame: the rows drawn since the previous call become ef9345_frame_changes.
void ef9345_frame_done(RenderTracking& render_tracking);
// Bit r set when display row r (0-24) was drawn between the last two ef9345_frame_done calls;
// 0 when the picture is the one presented before.
uint32_t ef9345_frame_changes(const RenderTracking& render_tracking);
