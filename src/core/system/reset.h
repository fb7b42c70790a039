// The two resets. The hard reset is the power cycle: it also patches the ROM images
// (system/rom_traps.h).
//
// Functions: program_reset, hard_reset.
//
//   hard_reset(m);       // power cycle: processor at 0x0033, RAM clear, ROM patched
//   program_reset(m);    // Escape / "Init program": BASIC warm start, memory kept
#pragma once

#include <cstdint>

#include "system/rom_traps.h"

struct Vg5000;

constexpr uint16_t kWarmStart = 0x0033; // ROM restart vector both resets jump to

// Restarts the BASIC (PC = 0x0033) with counters, sound and key bytes cleared; memory and
// every other register are kept.
void program_reset(Vg5000& m);
// Power cycle: processor, EF9345, palette, ROM patches, key map, ROM choice, RAM cleared,
// tape re-read, status bar, then program_reset. The pause state is kept.
void hard_reset(Vg5000& m);
