// The parts of a machine that a key press reaches (KeyWiring, devices/keyboard.h), taken from
// the machine record.
//
// Functions: key_wiring.
//
//   key_event(key_wiring(m), kDeltaKey, 0);               // DELTA: the NMI
//   key_queue_key(m.key_queue, key_wiring(m), 22, 0);     // "A" down once the matrix is free
//   key_queue_row_read(m.key_queue, key_wiring(m), 0);    // the port map, on a row read
#pragma once

#include "devices/keyboard.h"
#include "system/vg5000.h"

// m's matrix and joystick latches, key map, run state and processor.
inline KeyWiring key_wiring(Vg5000& m)
{
    return {m.machine, m.key_map, m.run_state, m.cpu};
}
