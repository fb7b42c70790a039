// The memory map: the processor's four 16 KB pages.
#include "machine/machine.h"

#include "machine/config.h"

namespace {

// What a page with nothing behind it reads: the bus's 0x00.
constexpr int kPageSize = Vg5000Cpu::kPageMask + 1;
constexpr uint8_t kEmptyPage[kPageSize] = {};

} // namespace

void machine_map_memory(Machine& m, Vg5000Cpu& z)
{
    z.read_page[0] = m.rom;
    z.write_page[0] = nullptr; // ROM: writes are dropped
    for (int page = 1; page < 4; ++page) {
        const int32_t start = page * kPageSize;
        if (start + kPageSize - 1 <= m.ram_top) {
            uint8_t* ram = m.ram + (start - kRamBase);
            z.read_page[page] = ram;
            z.write_page[page] = ram;
        } else {
            z.read_page[page] = kEmptyPage;
            z.write_page[page] = nullptr;
        }
    }
}

uint8_t mem_read(const Vg5000Cpu& cpu, uint16_t address)
{
    return z80_read(cpu, address);
}

void mem_write(Vg5000Cpu& cpu, uint16_t address, uint8_t value)
{
    z80_write(cpu, address, value);
}

void machine_select_ram(Machine& machine, Vg5000Cpu& cpu, const MachineConfig& config)
{
    int32_t expansion = config.ram_expansion;
    if (expansion < 0 || expansion > 2)
        expansion = 0;
    machine.ram_top = kRamTopStandard + kRamTopStep * expansion;
    machine_map_memory(machine, cpu);
}
