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
#include "system/cassette_port.h"
#include "system/scheduler.h"
#include "system/tape_unit.h"
#include "system/vg5000.h"

// Brings the machine back to its starting point, either lightly or in full. The full reset holds
// the machine paused while it rebuilds the chips, ROM, memory map, RAM and tape, then ends with
// the light one, which sets the counters, input bytes and PC.
void program_reset(Vg5000& m)
{
    m.machine.irq_cycles = 0;
    m.machine.blink_cycles = 0;
    m.machine.line_cycles = 0;
    m.machine.line_number = 0;
    m.machine.overrun = 0;
    m.machine.sound_level = false;
    m.machine.ports[kPortJoystick1] = 0xFF;
    m.machine.ports[kPortJoystick0] = 0xFF;
    std::memset(&m.machine.ports[kPortKeyRow0], 0xFF, 8);
    m.cpu.PC = kWarmStart;
}

void hard_reset(Vg5000& m)
{
    const bool was_paused = m.run_state.paused;
    set_pause(m.run_state, *m.front_end, 1);

    z80_reset(m.cpu);
    ef9345_init(m.ef9345, m.charsets, m.render_tracking);
    m.ef9345.busy = 0;

    m.machine.irq_period = kIrqPeriod;
    m.machine.blink_period = kBlinkPeriod;
    scheduler_apply_frequency(m.machine, m.config);

    palette_build(m.screen, m.render_tracking);
    // Storing the hook patches nothing by itself, hence the direct call that follows.
    m.on_tape_kind_change = rom_patch;
    rom_patch(m);
    keymap_load(m.key_map, m.key_queue, m.machine, *m.front_end);

    // The chosen image, unless only the other one was loaded: then the machine runs on that
    // one and the setting follows, so the status bar names what runs.
    int32_t version = m.config.rom_version != 0 ? 1 : 0;
    // With version 1 set and only image 0 usable, version becomes 1 - 1 = 0. With neither usable,
    // the setting stays.
    if (!m.machine.rom_usable[version] && m.machine.rom_usable[1 - version]) {
        version = 1 - version;
        m.config.rom_version = version;
    }
    m.machine.rom = m.machine.rom_images[version];
    machine_map_memory(m.machine, m.cpu);

    std::memset(m.machine.ram, 0x00, sizeof m.machine.ram);
    cassette_reset(m);
    tape_load(m, false);
    front_end_status_update(*m.front_end);
    // Comes after z80_reset, so that PC ends at kWarmStart.
    program_reset(m);
    set_pause(m.run_state, *m.front_end, was_paused);
}
