// Fuzz target: the keyboard simulation typing an arbitrary text.
//
// A small program stands in for the ROM: it calls the keyboard scan at 0x02A7 and stores each
// key it gets from 0x5000 on, with interrupts enabled. The scan either starts as BASIC 1.1's
// does (LD BC,0787h, then a jump back to its entry), so that it gets the trap and the typing
// runs inside the machine's own run, or spins at its entry (JR $), so that the typing single-
// steps until the PC gets there; in both the simulation makes it return through its RET at
// 0x02EE. After every step the keys stored must be exactly those a model of the conversion and
// burst rules expects for that step, the RAM byte at 0x47FE must be back, and the run state
// must say whether text remains. The text comes from memory or, now and then, from a file; the
// burst size changes from step to step. Nothing is drawn.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "devices/key_sim.h"
#include "fuzz/fuzz_support.h"
#include "machine/front_end.h"
#include "machine/machine.h"
#include "support/test_machine.h"
#include "system/key_sim_steps.h"
#include "system/scheduler.h"
#include "system/vg5000.h"

namespace {

uint8_t trapped_rom[kRomSize]; // the scan gets the trap
uint8_t stepped_rom[kRomSize]; // the scan spins at its entry
// clang-format off
constexpr uint8_t kProgram[] = {
    0x31, 0x00, 0x7F,   // 0000 LD SP,7F00h
    0xED, 0x56,         // 0003 IM 1
    0xFB,               // 0005 EI
    0x21, 0x00, 0x50,   // 0006 LD HL,5000h
    0xCD, 0xA7, 0x02,   // 0009 CALL 02A7h
    0x77,               // 000C LD (HL),A
    0x23,               // 000D INC HL
    0x18, 0xF9,         // 000E JR 0009h
};
// clang-format on
constexpr uint16_t kKeys = 0x5000;  // where the program stores the keys
constexpr uint8_t kKeptByte = 0xA5; // what 0x47FE holds between steps
constexpr int kMaxSteps = 4096;

std::string text_file;

uint8_t& ram_at(uint16_t address)
{
    return machine.ram[address - kRamBase];
}

// Runs the stand-in until it waits in the keyboard scan again, so that the key it got last
// is stored.
void settle()
{
    for (int i = 0; i < 64 && cpu.PC != kKeyScanEntry; i++)
        run_cycles(vg5000, 1);
    FUZZ_CHECK(cpu.PC == kKeyScanEntry);
}

// What the simulation types of `text`, step by step, as the rules say.
struct Model {
    std::vector<uint8_t> text; // converted, zero bytes as spaces
    size_t next = 0;
    bool done = false;

    // The keys of one step with `burst` characters.
    std::vector<uint8_t> step(int burst)
    {
        std::vector<uint8_t> keys;
        while (static_cast<int>(keys.size()) < burst) {
            if (next >= text.size()) {
                done = true;
                break;
            }
            const uint8_t c = text[next++];
            if ((c >= 0x01 && c <= 0x10 && c != 0x0D) || c >= 0x80)
                continue;
            keys.push_back(c);
            if (c == 0x0D)
                break;
        }
        // The end of the text found right after a full burst is the next step's business.
        return keys;
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    text_file = fuzz_scratch_dir() + "/text.txt";
    front_end = &kSilentFrontEnd;
    for (uint8_t* rom : {trapped_rom, stepped_rom}) {
        std::memcpy(rom, kProgram, sizeof kProgram);
        rom[0x0038] = 0xFB; // EI
        rom[0x0039] = 0xED; // RETI
        rom[0x003A] = 0x4D;
        rom[kKeyScanReturn] = 0xC9; // RET
    }
    stepped_rom[kKeyScanEntry] = 0x18; // JR $
    stepped_rom[kKeyScanEntry + 1] = 0xFE;
    const uint8_t scan[] = {0x01, 0x87, 0x07, 0x18, 0xFB}; // LD BC,0787h; JR 02A7h
    std::memcpy(trapped_rom + kKeyScanEntry, scan, sizeof scan);
    if (!key_sim_patch(trapped_rom))
        __builtin_trap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const uint8_t bursts = data[0]; // bit i: step i (mod 8, of the first 16) types one character
    // bit 0: from a file; bit 1: the scan single-stepped to; bits 3-7: stop after that many
    // steps. Nothing is drawn: the row steps and the redraw after each burst would cost more
    // than all the rest, and the renderer has a target of its own.
    const uint8_t how = data[1];
    const uint8_t* text = data + 2;
    const size_t length = size - 2;

    machine.rom = (how & 2) ? stepped_rom : trapped_rom;
    machine.ram_top = kRamTopStandard;
    machine_map_memory(machine, cpu);
    // The stand-in reads nothing of RAM but 0x47FE (set below) and what it stores itself.
    std::memset(&ram_at(kKeys), 0, 1024);
    machine.irq_period = kIrqPeriod;
    machine.line_period = 0x3FFFFFFF; // no row step
    key_sim.redraw = false;
    machine.blink_period = kBlinkPeriod;
    machine.irq_cycles = machine.line_cycles = machine.line_number = machine.blink_cycles = 0;
    z80_reset(cpu);
    ram_at(kKeySimSavedByte) = kKeptByte;
    run_state = RunState{};

    if (how & 1) {
        fuzz_write_file(text_file, text, length);
        std::strcpy(key_sim.text_path, text_file.c_str());
        key_sim_from_file(key_sim, run_state);
    } else {
        key_sim_from_text(key_sim, run_state, text, static_cast<int32_t>(length));
    }
    FUZZ_CHECK(run_state.key_sim_state == KeySimState::text_left);
    Model model;
    for (size_t i = 0; i < length; i++) {
        uint8_t c = key_sim_convert(text[i]);
        // A line feed that no carriage return precedes (Unix text) ends its line as RETURN.
        if (text[i] == 0x0A && (i == 0 || text[i - 1] != 0x0D))
            c = 0x0D;
        model.text.push_back(c == 0 ? ' ' : c);
    }

    const int stop_after = how >> 3;
    for (int step = 0; run_state.key_sim_state == KeySimState::text_left; step++) {
        FUZZ_CHECK(step < kMaxSteps);
        if (stop_after != 0 && step == stop_after) {
            key_sim_stop(key_sim, run_state, machine);
            FUZZ_CHECK(run_state.key_sim_state == KeySimState::none && key_sim.text.empty());
            break;
        }
        key_sim.burst = step < 16 && ((bursts >> (step % 8)) & 1) ? 1 : 256;
        cpu.HL = kKeys;
        key_sim_step(vg5000);
        FUZZ_CHECK(ram_at(kKeySimSavedByte) == kKeptByte);
        settle();
        const std::vector<uint8_t> expected = model.step(key_sim.burst);
        const size_t stored = cpu.HL - kKeys;
        FUZZ_CHECK(stored == expected.size());
        FUZZ_CHECK(fuzz_same_bytes(&ram_at(kKeys), expected.data(), stored));
        FUZZ_CHECK(run_state.key_sim_state == KeySimState::none ||
                   run_state.key_sim_state == KeySimState::text_left);
        if (run_state.key_sim_state == KeySimState::none) {
            FUZZ_CHECK(key_sim.text.empty());
            FUZZ_CHECK(model.done || expected.empty());
        }
        std::memset(&ram_at(kKeys), 0, stored); // what this step stored
    }
    // Every character the model has is typed once the simulation has ended on its own.
    if (stop_after == 0) {
        FUZZ_CHECK(model.step(1 << 30).empty());
    }
    FUZZ_CHECK(key_sim.text.empty() && run_state.key_sim_state == KeySimState::none);
    return 0;
}
