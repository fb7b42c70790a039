// The machine's global records and its memory map.
#include "machine/machine.h"

#include "machine/config.h"

// Zero at process start, except that rom already points at image 0 and ram_top is the
// standard 16 KB: the memory map is safe before the first hard reset.
Machine machine;
Z80Cpu cpu;

uint8_t mem_read(uint16_t address)
{
    if (address < kRamBase)
        return machine.rom[address];
    if (address <= machine.ram_top)
        return machine.ram[address - kRamBase];
    return 0x00;
}

void mem_write(uint16_t address, uint8_t value)
{
    if (address >= kRamBase && address <= machine.ram_top)
        machine.ram[address - kRamBase] = value;
}

void machine_select_ram()
{
    int32_t expansion = config.ram_expansion;
    if (expansion < 0 || expansion > 2)
        expansion = 0;
    machine.ram_top = kRamTopStandard + kRamTopStep * expansion;
}
