// The process's machine and the processor's connection to it.
#include "system/vg5000.h"

#include <cstdlib>

#include "media/tape.h"
#include "system/ports.h"
#include "system/rom_traps.h"
#include "system/state_slots.h"
#include "system/tape_unit.h"
#include "z80/processor.h"

// The processor compiled for the VG5000's bus.
template int32_t z80_execute(Vg5000Cpu& z, int32_t budget);
template int32_t z80_step(Vg5000Cpu& z);
template int32_t z80_interrupt(Vg5000Cpu& z, uint16_t vector);
// And for its checking bus, which the debugger runs while a watchpoint is set.
template int32_t z80_execute(WatchingCpu& z, int32_t budget);

uint8_t Vg5000Cpu::in(Vg5000Cpu& z, uint16_t port)
{
    return port_in(*z.system, port);
}

void Vg5000Cpu::out(Vg5000Cpu& z, uint16_t port, uint8_t value)
{
    port_out(*z.system, port, value);
}

void Vg5000Cpu::trap(Vg5000Cpu& z)
{
    rom_trap(z);
}

Vg5000::Vg5000()
{
    vg5000_connect_bus(*this);
}

Vg5000::~Vg5000()
{
    tape_drop_lock(tape);
    std::free(tape.data);
}

void vg5000_connect_bus(Vg5000& m)
{
    m.cpu.system = &m;
    machine_map_memory(m.machine, m.cpu);
}
