// The machine of a test program that drives one machine: the record `vg5000` and its parts by
// the names tests use (machine, cpu, config, tape, screen, ...), each a reference into it.
// A test that needs several machines creates its own records instead (Vg5000 is large: hold it
// in a std::unique_ptr).
//
//   hard_reset(vg5000);                  // the test program's machine
//   machine.ram[0] = 0x12;               // a part of it, by its name
//   auto other = std::make_unique<Vg5000>();
#pragma once

#include "system/vg5000.h"

// The test program's machine.
extern Vg5000 vg5000;

// Its parts.
extern Machine& machine;
extern Vg5000Cpu& cpu;
extern MachineConfig& config;
extern RunState& run_state;
extern Ef9345& ef9345;
extern Ef9345Charsets& ef9345_charsets;
extern const uint8_t (&chargen)[kChargenSize];
extern uint8_t (&accent_sets)[kAccentSetsSize];
extern Ef9345RowReads& ef9345_row_reads;
extern RenderTracking& render_tracking;
extern ScreenBuffer& screen;
extern KeyMap& key_map;
extern KeyQueue& key_queue;
extern CassetteLine& cassette;
extern TapeImage& tape;
extern TapeTraffic& tape_traffic;
extern WavTape& wav_tape;
extern SoundOut& sound_out;
extern PrinterPort& printer_port;
extern DisplayState& display;
extern KeySim& key_sim;
extern Debugger& debugger;
extern std::string& last_snapshot;
extern int& state_slot_current;
extern const FrontEnd*& front_end;
