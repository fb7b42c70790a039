// The two resets and the ROM traps. The hard reset patches the cassette routines of both ROM
// images with the trap opcode ED FE, and the keyboard scan where the image has it where BASIC
// 1.1 does; rom_trap sends each trap to its tape operation or to the keyboard simulation.
//
// Functions: program_reset, hard_reset, rom_patch, rom_trap (declared in z80/z80.h).
//
//   hard_reset();        // power cycle: processor at 0x0033, RAM clear, ROM patched
//   program_reset();     // Escape / "Init program": BASIC warm start, memory kept
//   rom_trap(cpu);       // called by the processor for ED FE
#pragma once

#include <cstdint>

constexpr uint16_t kWarmStart = 0x0033;       // ROM restart vector both resets jump to
constexpr uint16_t kTrapWriteByte = 0x3AAB;   // PC at the trap of the tape write-byte routine
constexpr uint16_t kTrapFindSync = 0x3AF5;    // PC at the trap of the leader/sync search
constexpr uint16_t kTrapReadByte = 0x3B4A;    // PC at the trap of the tape read-byte routine

// Restarts the BASIC (PC = 0x0033) with counters, sound and key bytes cleared; memory and
// every other register are kept.
void program_reset();
// Power cycle: processor, EF9345, palette, ROM patches, key map, ROM choice, RAM cleared,
// tape re-read, status bar, then program_reset. The pause state is kept.
void hard_reset();
// Writes the five cassette patches into both ROM images, and the keyboard scan's trap into
// each image whose scan starts with the expected instruction (idempotent).
void rom_patch();
