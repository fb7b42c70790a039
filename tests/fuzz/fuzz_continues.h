// The property the machine-level fuzz targets end with: a machine's whole state, restored into
// a second machine, runs on exactly as the machine itself. Both run the same frames through the
// scheduler, one audio sample at a time; after each frame their pictures, and at the end every
// byte of their states, must be the same. A difference stops the run with the first byte that
// differs.
//
// Functions: fuzz_check_continues.
//
//   fuzz_check_continues(vg5000, *second, 2);   // after the target's own work on vg5000
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "devices/sound_out.h"
#include "ef9345/screen_buffer.h"
#include "fuzz/fuzz_support.h"
#include "system/machine_state.h"
#include "system/scheduler.h"
#include "system/vg5000.h"

// Audio samples in a frame of the 50 Hz interrupt.
constexpr int kFuzzFrameSamples = kSoundRate / 50;

// Where two states first differ, said before the check fails.
inline bool fuzz_same_state(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    if (a == b)
        return true;
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        at++;
    std::fprintf(stderr, "states differ at byte %zu of %zu and %zu\n", at, a.size(), b.size());
    return false;
}

// One frame of machine m, a sample at a time as the desktop runs it.
inline void fuzz_run_frame(Vg5000& m)
{
    for (int i = 0; i < kFuzzFrameSamples; i++)
        run_sample(m);
}

// m's state restored into `other`, then `frames` frames run on both and compared.
inline void fuzz_check_continues(Vg5000& m, Vg5000& other, int frames)
{
    const std::vector<uint8_t> state = machine_state_bytes(m);
    const MachineStateResult r = machine_state_restore(other, state.data(), state.size());
    if (r != MachineStateResult::loaded)
        std::fprintf(stderr, "state refused: %d\n", int(r));
    FUZZ_CHECK(r == MachineStateResult::loaded);
    FUZZ_CHECK(fuzz_same_state(machine_state_bytes(other), state));
    for (int frame = 0; frame < frames; frame++) {
        fuzz_run_frame(m);
        fuzz_run_frame(other);
        FUZZ_CHECK(fuzz_same_bytes(m.screen.pixels, other.screen.pixels, sizeof m.screen.pixels));
    }
    FUZZ_CHECK(fuzz_same_state(machine_state_bytes(m), machine_state_bytes(other)));
}
