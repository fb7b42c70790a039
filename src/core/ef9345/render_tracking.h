// What the renderer remembers of the rows it drew: for each display row the registers,
// cells and glyphs it was drawn from and the rendering state it left, so that a row step
// skips a row none of whose sources changed, and the rows drawn since the last frame.
//
// Types: RowKey, RowRecord, RenderTracking (fields only; render.cpp keeps them).
//
//   RenderTracking& t = render_tracking;
//   t.on = false;              // every row step draws its row (ef9345_set_change_tracking)
//   t.rows[3].valid = false;   // row 3 is drawn again at its next step
#pragma once

#include <cstdint>

#include "ef9345/chargen.h"
#include "ef9345/ef9345.h"
#include "ef9345/render.h"

// Everything a display row's pixels follow from, apart from glyphs read from video memory.
struct RowKey {
    int column_state[kEf9345Columns + 1]; // double-size state the row starts from
    uint8_t cells[3][kEf9345Columns];     // planes 0-2 of the row's 40 slots in video memory
    uint8_t tgs, pat, dor, ror;
    uint8_t mat;  // MAT as row_mat keeps it for the row
    uint8_t mode; // Ef9345Mode: kept when TGS/PAT name no renderer
    uint8_t mono_view;
    uint8_t cursor_column; // column of the cursor in this row, 0xFF if none
    uint8_t blink;         // 1 in the "off" phase, 0 in the other, 0xFF when
                           // the row did not read the phase
};

// What a row was last drawn from and what drawing it left in the chip's rendering state.
struct RowRecord {
    bool valid;       // the row's pixels in ScreenBuffer follow from key
    bool reads_blink; // the last drawing read the blink phase
    bool set_columns; // the drawing set column_state (long and short codes)
    bool set_glyph;   // ... quadrant and glyph (a cell of either)
    bool set_serial;  // ... the serial attributes (short codes)
    RowKey key;
    int vram_glyphs; // glyphs read from video memory, and their lines
    uint16_t vram_glyph_at[kEf9345Columns];
    uint8_t vram_glyph_lines[kEf9345Columns][kGlyphLines];
    // Rendering state after the row, for the parts that the drawing sets: the others pass
    // through a row unchanged, whatever it shows.
    int column_state[kEf9345Columns + 1];
    int quadrant;
    int serial_bg;
    bool serial_conceal, serial_insert, serial_underline;
    const uint8_t* glyph;
};

// The renderer's memory of every row: what it was drawn from, so that a row step draws
// only rows whose sources changed.
struct RenderTracking {
    bool on = true;             // off: every row step draws its row
    bool drawing = true;        // off: row steps draw nothing (nobody looks)
    bool wait_for_row0 = false; // drawing back on: rows wait for the next frame's
                                // first row, so that the frame is drawn in order
    RowRecord rows[kEf9345Rows];
    uint32_t drawn;     // rows drawn since the last ef9345_frame_done
    uint32_t presented; // `drawn` as ef9345_frame_done last found it
};
