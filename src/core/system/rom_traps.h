// The ROM's patches and traps. Both images get the trap opcode ED FE on the cassette routines
// (the K7 tape's operations replace them; while a sound tape is mounted the ROM's own bytes
// come back, so that its routines read and write the sound), and on the keyboard scan where the
// image has it where BASIC 1.1 does (the typing engine), and on the poll of the screen refresh
// loop likewise (refresh_loop.h). rom_trap sends each trap to its operation.
//
// Functions: rom_patch, rom_trap (the processor's trap callback, through vg5000.cpp).
//
//   rom_patch(m);        // after loading the images, and when the tape's kind changes
//   rom_trap(m.cpu);     // called by the processor for ED FE (m: the processor's machine)
#pragma once

#include <cstdint>

#include "machine/machine.h"

constexpr uint16_t kTrapWriteByte = 0x3AAB; // PC at the trap of the tape write-byte routine
constexpr uint16_t kTrapFindSync = 0x3AF5;  // PC at the trap of the leader/sync search
constexpr uint16_t kTrapReadByte = 0x3B4A;  // PC at the trap of the tape read-byte routine

// The cassette routines' patches (tape traps and the two bytes that skip the recording's
// start-up).
constexpr int kRomPatchCount = 5;

// The ROM's own bytes under each patch, per image, taken from the image whenever it does not
// hold the patch (a freshly loaded image), so that a sound tape can have them back.
struct RomOriginals {
    uint8_t bytes[2][kRomPatchCount][2]; // per image, per patch: the ROM's bytes
    bool known[2];                       // bytes[v] was taken from image v
};

// Writes the five cassette patches into both of m's ROM images, and the keyboard scan's and
// the refresh loop's traps into each image that has them as BASIC 1.1 does (idempotent).
void rom_patch(Vg5000& m);
// Sends the ED FE trap at z.PC - 2 to its operation (tape, typing, refresh loop), on the
// machine the processor belongs to (*z.system); the others do nothing.
void rom_trap(Vg5000Cpu& z);
