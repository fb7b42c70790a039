// The VG5000 outside its two chips: the BASIC ROM, up to 48 KB of RAM, the 256 I/O port
// latches, the one-bit sound output and the scheduler's counters, and the memory map: four
// 16 KB pages of the processor's bus (ROM, RAM or nothing), rebuilt whenever the ROM in use
// or the RAM size changes. The port map behind them is system/ports.cpp.
//
// Types and functions: Vg5000Cpu (the processor as the VG5000 wires it: its bus),
// machine_map_memory (the processor's pages from rom and ram_top),
// machine_select_ram (ram_top from MachineConfig.ram_expansion, then the pages), mem_read and
// mem_write (the bus as the debugger and the traps see it: through the same pages).
//
//   machine_select_ram(machine, cpu, config); // after config.ram_expansion was read or changed
//   mem_write(cpu, 0x4000, 0x12);              // RAM answers from 0x4000 up to ram_top
//   uint8_t b = mem_read(cpu, 0x8000);         // 0x00 above ram_top with the standard 16 KB
#pragma once

#include <cstdint>

#include "z80/z80.h"

struct MachineConfig;

constexpr int kRomSize = 16384;             // bytes in one BASIC ROM image
constexpr int kRamSize = 49152;             // bytes of RAM kept, whatever the RAM setting
constexpr uint16_t kRamBase = 0x4000;       // first RAM address
constexpr int32_t kRamTopStandard = 0x7FFF; // ram_top without expansion
constexpr int32_t kRamTopStep = 0x4000;     // ram_top added by each 16 KB of expansion

// Port latch indexes with a meaning of their own.
constexpr int kPortJoystick0 = 0x07;    // joystick #0 state byte (also read at port 0x01)
constexpr int kPortJoystick1 = 0x08;    // joystick #1 state byte (also read at port 0x00)
constexpr int kPortPrinter = 0x11;      // printer data output
constexpr int kPortKeyRow0 = 0x80;      // keyboard rows 0-7 at 0x80-0x87, 0 bit = key down
constexpr int kPortVideoAddress = 0x8F; // EF9345 register number for the next 0xCF access
constexpr int kPortSound = 0xAF;        // sound and cassette output (bits 0 and 3)
constexpr int kPortVideoData = 0xCF;    // EF9345 register data

struct Machine {
    uint8_t rom_images[2]
                      [kRomSize]; // 0 = "Basic 1.0", 1 = "Basic 1.1"; patched by every hard reset
    const uint8_t* rom = rom_images[0]; // the image seen at 0x0000-0x3FFF (one of rom_images)
    uint8_t ram[kRamSize];              // address a is ram[a - 0x4000]
    int32_t ram_top = kRamTopStandard; // highest RAM address that answers: 0x7FFF, 0xBFFF or 0xFFFF
    uint8_t ports[256];       // port latches by low address byte; keyboard rows at 0x80-0x87,
                              // joystick bytes at 0x07 and 0x08
    bool sound_level;         // the one-bit sound output: true when high
    int32_t irq_cycles;       // cycles counted towards the next maskable interrupt
    int32_t irq_period;       // cycles between interrupts (80000)
    uint32_t irq_count;       // maskable interrupts requested so far (wraps): the clock
                              // the key queue holds keys by
    int32_t line_cycles;      // cycles counted towards the next row step
    int32_t line_period;      // cycles per row step: MachineConfig.cpu_khz * 20 / 31
    int32_t line_number;      // row step counter 0..30
    int32_t blink_cycles;     // cycles counted towards the next blink toggle
    int32_t blink_period;     // cycles between blink toggles (2000000)
    bool blink_phase;         // the blink flip-flop: true in the half where flashing
                              // characters and blinking cursors are hidden
    bool rom_usable[2];       // rom_images[i] was loaded and verified
    int64_t cycle_clock;      // processor cycles run since start-up (a sound tape's time)
    int32_t overrun;          // cycles the processor ran past the cycles asked of run_cycles
                              // so far: taken off the next call's (0 after a hard reset)
    int32_t sample_remainder; // cycles * kSoundRate carried from one audio sample's cycles
                              // to the next (0..kSoundRate-1)
};

struct Vg5000;

// The processor as the VG5000 wires it: memory through four 16 KB pages, read and written in
// line; the ports and the trap opcode through the machine it belongs to (system/vg5000.cpp).
struct Vg5000Cpu : Z80Cpu {
    static constexpr int kPageShift = 14;         // address >> 14: the page
    static constexpr uint16_t kPageMask = 0x3FFF; // address & 0x3FFF: offset within it
    const uint8_t* read_page[4] = {};             // ROM, RAM or bytes reading 0x00
    uint8_t* write_page[4] = {};                  // RAM, or null: the write is dropped
    Vg5000* system = nullptr;                     // the machine, for ports and traps

    static uint8_t read(const Vg5000Cpu& z, uint16_t address)
    {
        return z.read_page[address >> kPageShift][address & kPageMask];
    }
    static void write(Vg5000Cpu& z, uint16_t address, uint8_t value)
    {
        uint8_t* page = z.write_page[address >> kPageShift];
        if (page != nullptr)
            page[address & kPageMask] = value;
    }
    static uint8_t in(Vg5000Cpu& z, uint16_t port);
    static void out(Vg5000Cpu& z, uint16_t port, uint8_t value);
    static void trap(Vg5000Cpu& z);
};

// Points the processor's four pages at m.rom (0x0000-0x3FFF), m.ram up to m.ram_top and, above
// it, bytes that read 0x00 and take no write. Called after rom or ram_top changed.
void machine_map_memory(Machine& m, Vg5000Cpu& z);
// ram_top = 0x7FFF + 0x4000 * MachineConfig.ram_expansion (a setting outside 0-2 counts as
// 0), then the pages.
void machine_select_ram(Machine& machine, Vg5000Cpu& cpu, const MachineConfig& config);
// A read or write of the processor's address space, as an instruction would do it.
uint8_t mem_read(const Vg5000Cpu& cpu, uint16_t address);
void mem_write(Vg5000Cpu& cpu, uint16_t address, uint8_t value);
