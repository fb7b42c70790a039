// The program reset, the hard reset, the cassette and keyboard-scan patches of the ROM and the
// trap dispatch.
#include "system/reset.h"

#include <cstring>

#include "devices/key_sim.h"
#include "devices/keyboard.h"
#include "ef9345/screen_buffer.h"
#include "ef9345/ef9345.h"
#include "machine/config.h"
#include "machine/front_end.h"
#include "machine/machine.h"
#include "machine/scheduler.h"
#include "media/cassette.h"
#include "media/tape.h"
#include "media/wav_tape.h"

namespace {

// One patch: bytes written at a ROM address, identically in both images.
struct RomPatch {
    uint16_t address;   // ROM address of the first byte
    uint8_t length;     // 1 or 2 bytes
    uint8_t bytes[2];   // what is written
};

constexpr RomPatch kRomPatches[] = {
    {0x3A81, 1, {0xC9, 0x00}},   // RET: the recording start-up (motor, delay, leader) returns at once
    {0x1E00, 2, {0xAF, 0x1F}},   // block save ends through the write-byte wrapper at 0x1FAF
    {0x3AA9, 2, {0xED, 0xFE}},   // trap: write the byte in A
    {0x3AF3, 2, {0xED, 0xFE}},   // trap: motor on, wait for leader and sync
    {0x3B48, 2, {0xED, 0xFE}},   // trap: read a byte into A
};

constexpr int kPatchCount = int(sizeof kRomPatches / sizeof kRomPatches[0]);

// The ROM's own bytes under each patch, per image, taken from the image whenever it does not
// hold the patch (a freshly loaded image), so that a sound tape can have them back.
uint8_t rom_originals[2][kPatchCount][2];
bool rom_originals_known[2];

} // namespace

void rom_patch()
{
    for (int v = 0; v < 2; ++v) {
        uint8_t* image = machine.rom_images[v];
        bool patched = true;
        for (const RomPatch& patch : kRomPatches)
            patched = patched && std::memcmp(image + patch.address, patch.bytes, patch.length) == 0;
        if (!patched) {
            for (int p = 0; p < kPatchCount; ++p)
                std::memcpy(rom_originals[v][p], image + kRomPatches[p].address, kRomPatches[p].length);
            rom_originals_known[v] = true;
        }
        // A sound tape is read and written by the ROM's own routines, a K7 through the traps.
        const bool unpatch = wav_tape.mounted && rom_originals_known[v];
        for (int p = 0; p < kPatchCount; ++p)
            std::memcpy(image + kRomPatches[p].address, unpatch ? rom_originals[v][p] : kRomPatches[p].bytes,
                        kRomPatches[p].length);
    }
    // The keyboard scan's trap, in images whose scan starts as BASIC 1.1's does.
    for (auto& image : machine.rom_images)
        key_sim_patch(image);
}

void program_reset()
{
    machine.irq_cycles = 0;
    machine.blink_cycles = 0;
    machine.line_cycles = 0;
    machine.line_number = 0;
    machine.sound_level = 0;
    machine.ports[kPortJoystick1] = 0xFF;
    machine.ports[kPortJoystick0] = 0xFF;
    std::memset(&machine.ports[kPortKeyRow0], 0xFF, 8);
    cpu.PC = kWarmStart;
}

void hard_reset()
{
    const int32_t was_paused = run_state.paused;
    set_pause(1);

    z80_reset(cpu);
    ef9345_init();
    ef9345.busy = 0;

    machine.irq_period = kIrqPeriod;
    machine.blink_period = kBlinkPeriod;
    scheduler_apply_frequency();

    palette_build();
    on_tape_kind_change = rom_patch;
    rom_patch();
    keymap_load();

    // The chosen image, unless only the other one was loaded: then the machine runs on that
    // one and the setting follows, so the status bar names what runs.
    int32_t version = config.rom_version != 0 ? 1 : 0;
    if (!machine.rom_usable[version] && machine.rom_usable[1 - version]) {
        version = 1 - version;
        config.rom_version = version;
    }
    machine.rom = machine.rom_images[version];

    std::memset(machine.ram, 0x00, sizeof machine.ram);
    cassette_reset();
    tape_load(0);
    front_end.status_update();
    program_reset();
    set_pause(was_paused);
}

void rom_trap(Z80Cpu& z)
{
    // PC is read again before each test: an operation that handles its trap moves PC away.
    if (z.PC == kTrapWriteByte)
        tape_write_byte();
    if (z.PC == kTrapFindSync)
        tape_find_sync();
    if (z.PC == kTrapReadByte)
        tape_read_byte();
    if (z.PC == kTrapKeyScan)
        key_sim_trap(z);
}
