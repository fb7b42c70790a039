// The I/O port map.
#include "system/ports.h"

#include "devices/key_queue.h"
#include "devices/printer.h"
#include "ef9345/chargen.h"
#include "ef9345/ef9345.h"
#include "ef9345/render_tracking.h"
#include "machine/machine.h"
#include "media/cassette.h"
#include "system/cassette_port.h"
#include "system/key_wiring.h"
#include "system/scheduler.h"
#include "system/sound_tick.h"
#include "system/vg5000.h"

void port_out(Vg5000& m, uint16_t port, uint8_t value)
{
    const uint8_t p = port & 0xFF;
    m.machine.ports[p] = value;
    switch (p) {
    case kPortPrinter:
        printer_write_byte(m.printer_port, *m.front_end, value);
        break;
    case kPortVideoData:
        scheduler_video_catch_up(m.run_state, m.cpu, m.ef9345);
        ef9345_write(m.ef9345, m.charsets, m.render_tracking, m.machine.ports[kPortVideoAddress],
                     value);
        break;
    case kPortSound:
        // Bit 0 (cassette data) and bit 3 (beeper) both drive the one sound level.
        sound_level_change(m, (value & 0x09) != 0);
        cassette_out(m, value);
        break;
    default:
        break;
    }
}

uint8_t port_in(Vg5000& m, uint16_t port)
{
    const uint8_t p = port & 0xFF;
    switch (p) {
    case kPortVideoData:
        scheduler_video_catch_up(m.run_state, m.cpu, m.ef9345);
        return ef9345_read(m.ef9345, m.charsets, m.render_tracking,
                           m.machine.ports[kPortVideoAddress]);
    case kPortSound:
        return cassette_in(m);
    case 0x80:
    case 0x81:
    case 0x82:
    case 0x83:
    case 0x84:
    case 0x85:
    case 0x86:
    case 0x87: {
        // The key queue counts the read once its value is taken: a step it plays now is for
        // the next read.
        const uint8_t row = m.machine.ports[p];
        key_queue_row_read(m.key_queue, key_wiring(m), p - kPortKeyRow0);
        return row;
    }
    case 0x01:
    case kPortJoystick0:
        return m.machine.ports[kPortJoystick0];
    case 0x00:
    case kPortJoystick1:
        return m.machine.ports[kPortJoystick1];
    default:
        return 0x00;
    }
}
