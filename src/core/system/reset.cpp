// The program reset and the hard reset.
#include "system/reset.h"

#include <cstring>

#include "devices/keyboard.h"
#include "ef9345/chargen.h"
#include "ef9345/ef9345.h"
#include "ef9345/render_tracking.h"
#include "ef9345/screen_buffer.h"
#include "machine/config.h"
#include "machine/front_end.h"
#include "machine/machine.h"
#include "media/cassette.h"
#include "media/tape.h"
#include "media/wav_tape.h"
#include "system/scheduler.h"

void program_reset()
{
    machine.irq_cycles = 0;
    machine.blink_cycles = 0;
    machine.line_cycles = 0;
    machine.line_number = 0;
    machine.sound_level = false;
    machine.ports[kPortJoystick1] = 0xFF;
    machine.ports[kPortJoystick0] = 0xFF;
    std::memset(&machine.ports[kPortKeyRow0], 0xFF, 8);
    cpu.PC = kWarmStart;
}

void hard_reset()
{
    const bool was_paused = run_state.paused;
    set_pause(run_state, *front_end, 1);

    z80_reset(cpu);
    ef9345_init(ef9345, ef9345_charsets, render_tracking);
    ef9345.busy = 0;

    machine.irq_period = kIrqPeriod;
    machine.blink_period = kBlinkPeriod;
    scheduler_apply_frequency(machine, config);

    palette_build(screen, render_tracking);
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
    machine_map_memory(machine, cpu);

    std::memset(machine.ram, 0x00, sizeof machine.ram);
    cassette_reset();
    tape_load(0);
    front_end_status_update(*front_end);
    program_reset();
    set_pause(run_state, *front_end, was_paused);
}
