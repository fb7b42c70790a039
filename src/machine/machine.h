// The VG5000 outside its two chips: the BASIC ROM, up to 48 KB of RAM, the 256 I/O port
// latches, the one-bit sound output and the scheduler's counters, with the memory map the
// processor reaches through mem_read and mem_write.
//
// Functions: mem_read, mem_write (the memory map; declared in z80/z80.h, defined in memory.cpp),
// machine_select_ram (ram_top from Settings.ram_expansion).
//
//   machine_select_ram();            // after the settings have been read or changed
//   mem_write(0x4000, 0x12);         // RAM answers from 0x4000 up to ram_top
//   uint8_t b = mem_read(0x8000);    // 0x00 above ram_top with the standard 16 KB
#pragma once

#include <cstdint>

#include "z80/z80.h"

constexpr int kRomSize = 16384;        // bytes in one BASIC ROM image
constexpr int kRamSize = 49152;        // bytes of RAM kept, whatever the RAM setting
constexpr uint16_t kRamBase = 0x4000;  // first RAM address

struct Machine {
    uint8_t rom_images[2][kRomSize];   // 0 = "Basic 1.0", 1 = "Basic 1.1"; patched by every hard reset
    const uint8_t* rom;                // the image seen at 0x0000-0x3FFF (one of rom_images)
    uint8_t ram[kRamSize];             // address a is ram[a - 0x4000]
    int32_t ram_top;                   // highest RAM address that answers: 0x7FFF, 0xBFFF or 0xFFFF
    uint8_t ports[256];                // port latches by low address byte; keyboard rows at 0x80-0x87,
                                       // joystick bytes at 0x07 and 0x08
    int32_t sound_level;               // one-bit sound output, 0 or 1
    int32_t irq_cycles;                // cycles counted towards the next maskable interrupt
    int32_t irq_period;                // cycles between interrupts (80000)
    int32_t line_cycles;               // cycles counted towards the next row step
    int32_t line_period;               // cycles per row step: Settings.cpu_khz * 20 / 31
    int32_t line_number;               // row step counter 0..30
    int32_t blink_cycles;              // cycles counted towards the next blink toggle
    int32_t blink_period;              // cycles between blink toggles (2000000)
    int32_t blink_phase;               // the blink flip-flop, 0 or 1
};

extern Machine machine;
extern Z80Cpu cpu;

// ram_top = 0x7FFF + 0x4000 * Settings.ram_expansion.
void machine_select_ram();
