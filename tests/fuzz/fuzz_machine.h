// The machine of the fuzz targets that restore whole states: no ROM file needed, both images a
// pattern of code marked usable, the settings' defaults and the silent front end, hard reset.
//
//   auto m = std::make_unique<Vg5000>();
//   fuzz_prepare_machine(*m);   // then runs, saves and restores like a real one
#pragma once

#include "machine/front_end.h"
#include "machine/machine.h"
#include "system/reset.h"
#include "system/settings_file.h"
#include "system/vg5000.h"

inline void fuzz_prepare_machine(Vg5000& m)
{
    settings_defaults(m);
    m.front_end = &kSilentFrontEnd;
    for (auto& image : m.machine.rom_images)
        for (int i = 0; i < kRomSize; i++)
            image[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
    m.machine.rom_usable[0] = m.machine.rom_usable[1] = true;
    hard_reset(m);
}
