// The test program's machine and the references to its parts.
#include "support/test_machine.h"

// One record lasts the whole program, so state left by one test reaches the next unless a fixture
// resets it.
Vg5000 vg5000;

Machine& machine = vg5000.machine;
Vg5000Cpu& cpu = vg5000.cpu;
MachineConfig& config = vg5000.config;
RunState& run_state = vg5000.run_state;
Ef9345& ef9345 = vg5000.ef9345;
Ef9345Charsets& ef9345_charsets = vg5000.charsets;
// A reference to the array, not a pointer: sizeof still gives its full size.
const uint8_t (&chargen)[kChargenSize] = vg5000.charsets.image;
uint8_t (&accent_sets)[kAccentSetsSize] = vg5000.charsets.accent_sets;
Ef9345RowReads& ef9345_row_reads = vg5000.row_reads;
RenderTracking& render_tracking = vg5000.render_tracking;
ScreenBuffer& screen = vg5000.screen;
KeyMap& key_map = vg5000.key_map;
KeyQueue& key_queue = vg5000.key_queue;
CassetteLine& cassette = vg5000.cassette;
TapeImage& tape = vg5000.tape;
TapeTraffic& tape_traffic = vg5000.tape_traffic;
WavTape& wav_tape = vg5000.wav_tape;
SoundOut& sound_out = vg5000.sound_out;
PrinterPort& printer_port = vg5000.printer_port;
DisplayState& display = vg5000.display;
KeySim& key_sim = vg5000.key_sim;
Debugger& debugger = vg5000.debugger;
std::string& last_snapshot = vg5000.last_snapshot;
int& state_slot_current = vg5000.state_slot;
// Refers to the pointer itself, so assigning front_end switches the table the machine's record
// holds, not a copy.
const FrontEnd*& front_end = vg5000.front_end;
