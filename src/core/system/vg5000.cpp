// The process's machine and the processor's connection to it.
#include "system/vg5000.h"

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

void vg5000_connect_bus(Vg5000& m)
{
    m.cpu.system = &m;
    machine_map_memory(m.machine, m.cpu);
}

Vg5000 vg5000;

Machine& machine = vg5000.machine;
Vg5000Cpu& cpu = vg5000.cpu;
MachineConfig& config = vg5000.config;
RunState& run_state = vg5000.run_state;
bool (*&instruction_watch)(Vg5000&) = vg5000.instruction_watch;
Ef9345& ef9345 = vg5000.ef9345;
Ef9345Charsets& ef9345_charsets = vg5000.charsets;
const uint8_t (&chargen)[kChargenSize] = vg5000.charsets.image;
uint8_t (&accent_sets)[kAccentSetsSize] = vg5000.charsets.accent_sets;
Ef9345RowReads& ef9345_row_reads = vg5000.row_reads;
RenderTracking& render_tracking = vg5000.render_tracking;
ScreenBuffer& screen = vg5000.screen;
KeyMap& key_map = vg5000.key_map;
KeyQueue& key_queue = vg5000.key_queue;
CassetteLine& cassette = vg5000.cassette;
TapeImage& tape = vg5000.tape;
void (*&on_tape_kind_change)(Vg5000&) = vg5000.on_tape_kind_change;
TapeTraffic& tape_traffic = vg5000.tape_traffic;
WavTape& wav_tape = vg5000.wav_tape;
SoundOut& sound_out = vg5000.sound_out;
PrinterPort& printer_port = vg5000.printer_port;
DisplayState& display = vg5000.display;
KeySim& key_sim = vg5000.key_sim;
Debugger& debugger = vg5000.debugger;
std::string& last_snapshot = vg5000.last_snapshot;
int& state_slot_current = vg5000.state_slot;
const FrontEnd*& front_end = vg5000.front_end;
