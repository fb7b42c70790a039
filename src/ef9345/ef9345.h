// The EF9345 video processor: eight direct registers reached through ports 0x8F (register
// number) and 0xCF (data), five indirect registers that set the display mode, 16 KB of video
// memory, the commands that read, write and move it, and the row-by-row rendering into
// ScreenBuffer.
//
// Functions: ef9345_init, ef9345_write, ef9345_read, ef9345_execute, ef9345_select_mode,
// ef9345_pointer_address, ef9345_render_row.
//
//   ef9345_init();                     // power-on state (hard reset)
//   ef9345_write(0x28, 0x81);          // register R0 with execute: run command 0x81
//   ef9345_render_row(1);              // draw display row 1 into ScreenBuffer
#pragma once

#include <cstdint>

// Cell renderer chosen by ef9345_select_mode.
enum class Ef9345Mode { long40, short40, col80 };

constexpr int kVramSize = 16384;   // bytes of video memory

struct Ef9345 {
    uint8_t reg[8];                 // direct registers R0-R7: R0 command, R1-R3 plane data,
                                    // R4/R5 auxiliary pointer (row/column), R6/R7 main pointer
    uint8_t tgs, mat, pat, dor, ror;// indirect registers
    uint8_t status;                 // status byte computed by the last read
    uint8_t vram[kVramSize];        // video memory
    int32_t busy;                   // cycles until the current command is done; busy while > 0
    bool column_overflow;           // status bit 6
    bool main_at_col39;             // status bit 5
    bool aux_at_col39;              // status bit 4
    bool outside_row_25;            // status bit 2 (set by the row renderer)
    Ef9345Mode mode;                // cell renderer in use
    int pixel_repeat;               // buffer pixels per character pixel: 3 (40 columns) or 2 (80)
    int margin_colour;              // border colour 0-7 (MAT bits 0-2)
    const uint8_t* sets[16];        // start of each 2048-byte glyph set: 0-7 in the character
                                    // generator and accented sets, 8-15 inside vram
    int origin;                     // offset in vram of the displayed page
    bool mono_view;                 // draw white on black (F1 held)
};

extern Ef9345 ef9345;

void ef9345_init();
void ef9345_write(uint8_t address, uint8_t value);
uint8_t ef9345_read(uint8_t address);
void ef9345_execute(uint8_t code);
void ef9345_select_mode();
// pointer: 0 = main (R6/R7), 1 = auxiliary (R4/R5). Result 0x0000-0x3FFF.
uint16_t ef9345_pointer_address(int pointer);
void ef9345_render_row(int32_t row);
