// BASIC's relinking of the program's lines, its loop run natively. After a line is stored the
// main loop walks the whole program (0x232D-0x2345), finding each line's end byte by byte and
// writing the next line's address into its link, then goes back to its prompt (0x2299): most
// of the processor's work when a long listing goes in line by line, since each line walks all
// the lines before it. While a listing is entered (system/basic_entry.h) the loop's CP 0Eh,
// run for every byte, becomes the trap ED FE; from there the trap runs the loop's
// instructions itself, with their cycles, fetches, flags, Q and WZ as the processor runs
// them, and stops where the processor would: when the budget of the current z80_execute call
// is used up (at any instruction of the loop) or when the loop ends. The processor then goes
// on from that PC, in the ROM's own code (at the CP, the trap again).
//
// Functions: relink_loop_patch, relink_loop_unpatch, relink_loop_trap.
//
//   relink_loop_patch(image);       // the entry begins
//   if (z.PC == kTrapRelink) relink_loop_trap(z);   // rom_trap
//   relink_loop_unpatch(image);     // the entry ends
#pragma once

#include <cstdint>

struct Vg5000Cpu;

constexpr uint16_t kRelinkLoop = 0x232D; // LD H,D: the loop's head
constexpr uint16_t kTrapRelink = 0x233C; // PC at the trap put on its CP 0Eh at 0x233A

// The loop's bytes as the ROM has them (0x232D-0x2346).
constexpr uint8_t kRelinkLoopBytes[26] = {
    0x62,             // 232D LD H,D
    0x6B,             // 232E LD L,E
    0x7E,             // 232F LD A,(HL)
    0x23,             // 2330 INC HL
    0xB6,             // 2331 OR (HL)
    0xCA, 0x99, 0x22, // 2332 JP Z,2299h   (a zero link: the program's end)
    0x23,             // 2335 INC HL
    0x23,             // 2336 INC HL
    0x23,             // 2337 INC HL
    0x7E,             // 2338 LD A,(HL)
    0x23,             // 2339 INC HL
    0xFE, 0x0E,       // 233A CP 0Eh       (a line number follows: two bytes skipped)
    0x28, 0xF8,       // 233C JR Z,2336h
    0xB7,             // 233E OR A
    0x20, 0xF7,       // 233F JR NZ,2338h
    0xEB,             // 2341 EX DE,HL
    0x73,             // 2342 LD (HL),E
    0x23,             // 2343 INC HL
    0x72,             // 2344 LD (HL),D
    0x18, 0xE6,       // 2345 JR 232Dh
};

// Puts the trap on the loop of a 16 KB image that has it as above; returns whether it did.
bool relink_loop_patch(uint8_t* image);
// Gives the loop's first two bytes back (nothing when the image does not hold the trap there).
void relink_loop_unpatch(uint8_t* image);
// The trap: does CP 0Eh, then the loop's instructions until the budget is used up or the loop
// ends, and leaves PC on the next instruction to run.
void relink_loop_trap(Vg5000Cpu& z);
