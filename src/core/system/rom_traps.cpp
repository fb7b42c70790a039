// The ROM patches (the cassette routines' traps, stepping aside while a sound tape is in the
// unit, the keyboard scan's trap and the screen refresh loop's) and the dispatch of the ED FE
// traps to their operations (also those a listing's entry puts on the hooks in RAM and on
// the relinking loop while it runs).
#include "system/rom_traps.h"

#include <cstring>

#include "devices/key_sim.h"
#include "machine/machine.h"
#include "media/tape.h"
#include "media/wav_tape.h"
#include "system/basic_entry.h"
#include "system/refresh_loop.h"
#include "system/relink_loop.h"
#include "system/vg5000.h"

namespace {

// One patch: bytes written at a ROM address, identically in both images.
struct RomPatch {
    uint16_t address; // ROM address of the first byte
    uint8_t length;   // 1 or 2 bytes
    uint8_t bytes[2]; // what is written
};

// clang-format off
constexpr RomPatch kRomPatches[] = {
    {0x3A81, 1, {0xC9, 0x00}},   // RET: the recording start-up (motor, delay, leader) returns at once
    {0x1E00, 2, {0xAF, 0x1F}},   // block save ends through the write-byte wrapper at 0x1FAF
    {0x3AA9, 2, {0xED, 0xFE}},   // trap: write the byte in A
    {0x3AF3, 2, {0xED, 0xFE}},   // trap: motor on, wait for leader and sync
    {0x3B48, 2, {0xED, 0xFE}},   // trap: read a byte into A
};
// clang-format on

constexpr int kPatchCount = int(sizeof kRomPatches / sizeof kRomPatches[0]);
static_assert(kPatchCount == kRomPatchCount);

} // namespace

void rom_patch(Vg5000& m)
{
    RomOriginals& originals = m.rom_originals;
    for (int v = 0; v < 2; ++v) {
        uint8_t* image = m.machine.rom_images[v];
        bool patched = true;
        for (const RomPatch& patch : kRomPatches)
            patched = patched && std::memcmp(image + patch.address, patch.bytes, patch.length) == 0;
        if (!patched) {
            for (int p = 0; p < kPatchCount; ++p)
                std::memcpy(originals.bytes[v][p], image + kRomPatches[p].address,
                            kRomPatches[p].length);
            originals.known[v] = true;
        }
        // A sound tape is read and written by the ROM's own routines, a K7 through the traps.
        const bool unpatch = m.wav_tape.mounted && originals.known[v];
        for (int p = 0; p < kPatchCount; ++p)
            std::memcpy(image + kRomPatches[p].address,
                        unpatch ? originals.bytes[v][p] : kRomPatches[p].bytes,
                        kRomPatches[p].length);
    }
    // The keyboard scan's trap and the screen refresh loop's, in images that have them where
    // BASIC 1.1 does.
    for (auto& image : m.machine.rom_images) {
        key_sim_patch(image);
        refresh_loop_patch(image);
    }
}

void rom_trap(Vg5000Cpu& z)
{
    Vg5000& m = *z.system;
    // PC is read again before each test: an operation that handles its trap moves PC away.
    if (z.PC == kTrapWriteByte)
        tape_write_byte(z, m.machine, m.config, m.tape, m.tape_traffic, *m.front_end);
    if (z.PC == kTrapFindSync)
        tape_find_sync(z);
    if (z.PC == kTrapReadByte)
        tape_read_byte(z, m.tape, m.tape_traffic, *m.front_end);
    if (z.PC == kTrapKeyScan)
        basic_entry_scan(m);
    if (z.PC == kTrapKeyScan)
        key_sim_trap(m.key_sim, m.run_state, m.machine, z);
    if (z.PC == kTrapOutputHook)
        basic_entry_output(m);
    if (z.PC == kTrapInputHook)
        basic_entry_input(m);
    if (z.PC == kTrapRelink)
        relink_loop_trap(z);
    if (z.PC == kTrapRefreshPoll)
        refresh_loop_trap(m);
}
