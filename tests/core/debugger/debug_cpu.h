// A processor of the tests' own, not the process's: 48 KB of RAM from 0x4000 (zeros) under a
// ROM image of zeros, wired through the same pages as the machine's.
//
//   DebugCpu c;
//   c.place(0x5000, {0xCD, 0x09, 0x50});   // CALL 5009h
//   expression_eval(e, c.z);
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "machine/machine.h"

struct DebugCpu {
    std::unique_ptr<Machine> m = std::make_unique<Machine>(); // zeroed ROM images and RAM
    Vg5000Cpu z{};                                            // registers 0, pages mapped

    DebugCpu()
    {
        m->rom = m->rom_images[0];
        m->ram_top = 0xFFFF;
        machine_map_memory(*m, z);
    }

    void place(uint16_t address, const std::vector<uint8_t>& bytes)
    {
        for (size_t i = 0; i < bytes.size(); ++i)
            Vg5000Cpu::write(z, static_cast<uint16_t>(address + i), bytes[i]);
    }
};
