// The processor as the VG5000 wires it, with a checking bus: each memory and port access that
// an enabled breakpoint's marks watch is noted (debugger/breakpoints.h), for the checks once
// the instruction is done; the accesses themselves go on exactly as through Vg5000Cpu's bus,
// so the machine's course does not change. A second instantiation of the processor template,
// meant to run only while a watchpoint is set: without one, the plain bus runs at full speed.
//
// Types: WatchingCpu.
//
//   template int32_t z80_step(WatchingCpu& z);      // in the one file that compiles it
//   z.list = &breakpoints; const uint16_t pc = z.PC; z80_step(z);
//   int32_t hit = breakpoints_check_accesses(breakpoints, z.noted, z, pc, &symbols, &log);
#pragma once

#include <cstdint>

#include "debugger/breakpoints.h"
#include "machine/machine.h"

struct WatchingCpu : Vg5000Cpu {
    BreakpointList* list = nullptr; // the breakpoints whose marks are checked (never null
                                    // while it runs)
    BreakAccesses noted;            // this instruction's watched accesses

    static uint8_t read(const WatchingCpu& z, uint16_t address)
    {
        const uint8_t v = Vg5000Cpu::read(z, address);
        // Noting is not a change of the processor's state, which the bus gets as const.
        break_note_memory(const_cast<WatchingCpu&>(z).noted, *z.list, address, v, kMarkRead);
        return v;
    }
    static void write(WatchingCpu& z, uint16_t address, uint8_t value)
    {
        break_note_memory(z.noted, *z.list, address, value, kMarkWrite);
        Vg5000Cpu::write(z, address, value);
    }
    static uint8_t in(WatchingCpu& z, uint16_t port)
    {
        const uint8_t v = Vg5000Cpu::in(z, port);
        break_note_port(z.noted, *z.list, port, v, kMarkIn);
        return v;
    }
    static void out(WatchingCpu& z, uint16_t port, uint8_t value)
    {
        break_note_port(z.noted, *z.list, port, value, kMarkOut);
        Vg5000Cpu::out(z, port, value);
    }
    static void trap(WatchingCpu& z) { Vg5000Cpu::trap(z); }
};
