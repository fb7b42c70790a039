// The ROM's screen refresh, its inner loop run natively. Every time the screen changes the
// ROM's interrupt routine copies its whole screen buffer (0x4000 on, two bytes a cell) into the
// EF9345, a cell at a time: select the status register, poll it until the chip is free, write
// R2 and R1-with-execute from the buffer (OUTI twice), DJNZ. That loop (0x0111-0x0128) is a
// thousand cells per refresh, most of the processor's work while text is typed or the screen
// scrolls. The poll's IN A,(CFh) at 0x0115 becomes the trap ED FE; from there the trap runs
// the loop's instructions itself, with their cycles, opcode fetches (R), flags, Q, WZ and port
// accesses exactly as the processor runs them, and stops where the processor would: when the
// budget of the current z80_execute call is used up (at any instruction of the loop) or when
// the loop ends (PC 0x0129). The processor then goes on from that PC.
//
// Functions: refresh_loop_patch, refresh_loop_trap.
//
//   refresh_loop_patch(image);            // rom_patch, for each image
//   if (m.cpu.PC == kTrapRefreshPoll)     // rom_trap
//       refresh_loop_trap(m);
#pragma once

#include <cstdint>

struct Vg5000;

constexpr uint16_t kRefreshPoll = 0x0115;     // the loop's IN A,(CFh): the trap's place
constexpr uint16_t kTrapRefreshPoll = 0x0117; // PC at that trap

// The loop's bytes as the ROM has them (0x0111-0x0128), the poll's IN included.
constexpr uint16_t kRefreshLoopStart = 0x0111;
constexpr uint8_t kRefreshLoopBytes[24] = {
    0x3E, 0x20,       // 0111 LD A,20h      (status register, R0 read)
    0xD3, 0x8F,       // 0113 OUT (8Fh),A
    0xDB, 0xCF,       // 0115 IN A,(CFh)
    0xB7,             // 0117 OR A
    0xFA, 0x15, 0x01, // 0118 JP M,0115h    (busy: poll again)
    0x3E, 0x22,       // 011B LD A,22h      (R2)
    0xD3, 0x8F,       // 011D OUT (8Fh),A
    0xED, 0xA3,       // 011F OUTI
    0x3E, 0x29,       // 0121 LD A,29h      (R1, execute)
    0xD3, 0x8F,       // 0123 OUT (8Fh),A
    0xED, 0xA3,       // 0125 OUTI
    0x10, 0xE8,       // 0127 DJNZ 0111h
};

// Puts the trap on the poll of a 16 KB image whose loop is the one above (idempotent); other
// images are left alone. Returns whether the image is trapped.
bool refresh_loop_patch(uint8_t* image);
// The trap, on m's processor: does the IN A,(CFh) it stands for, then the loop's instructions
// until the budget is used up or the loop ends, and leaves PC on the next instruction to run.
void refresh_loop_trap(Vg5000& m);
