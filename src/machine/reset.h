// The two resets and the ROM traps. The hard reset patches the cassette routines of both ROM
// images with the trap opcode ED FE; rom_trap sends each trap to its tape operation.
//
// Functions: program_reset, hard_reset, rom_patch, rom_trap (declared in z80/z80.h).
//
//   hard_reset();        // power cycle: processor at 0x0033, RAM clear, ROM patched
//   program_reset();     // Escape / "Init program": BASIC warm start, memory kept
//   rom_trap(cpu);       // called by the processor for ED FE
#pragma once

void program_reset();
void hard_reset();
// Writes the five cassette patches into both ROM images (idempotent).
void rom_patch();
