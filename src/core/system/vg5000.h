// The whole computer as one record: the processor, the memory map, the EF9345 and its
// picture, the keyboard and joysticks, the cassette line and tape unit, the sound output, the
// scheduler's run state, the typing engine and the debugger's state, held by value, and the
// program's front end by pointer. Creating the record connects the processor's bus to the
// record's own memory and ports.
//
// Functions: vg5000_connect_bus (the processor's system pointer and pages for this record).
//
//   Vg5000& m = vg5000;              // the process's machine
//   hard_reset();                    // the BASIC ROM starts
//   run_cycles(181);                 // one audio sample's worth
#pragma once

#include <string>

#include "debugger/debugger.h"
#include "devices/display.h"
#include "devices/key_sim.h"
#include "devices/keyboard.h"
#include "devices/sound_out.h"
#include "ef9345/ef9345.h"
#include "ef9345/render.h"
#include "ef9345/screen_buffer.h"
#include "machine/config.h"
#include "machine/front_end.h"
#include "machine/machine.h"
#include "machine/scheduler.h"
#include "media/cassette.h"
#include "media/tape.h"
#include "media/wav_tape.h"

struct Vg5000 {
    Vg5000();
    Vg5000(const Vg5000&) = delete;
    Vg5000& operator=(const Vg5000&) = delete;

    Vg5000Cpu cpu{};   // the processor; its bus reaches this record
    Machine machine{}; // ROM images, RAM, port latches, the scheduler's counters
    MachineConfig config = kMachineConfigDefaults; // ROM, RAM, clock, tape sound
    RunState run_state{};                          // paused, typing, debugger open
    Ef9345 ef9345{};                               // the video chip: registers and video memory
    Ef9345RowReads row_reads{};     // what the row being drawn reads besides its cells
    ScreenBuffer screen{};          // the picture the chip draws
    KeyMap key_map{};               // PC key codes of each VG5000 key
    CassetteLine cassette = {0, 0}; // the cassette line of port 0xAF
    TapeImage tape = {
        0, {}, nullptr, 0, 0, 0, 1, 0, kWriteBackAllowed}; // the tape unit (K7):
                                                           // unmounted and write-protected until
                                                           // the settings say
    TapeTraffic tape_traffic = {0, 0};                     // bytes the traps moved
    WavTape wav_tape = {0, 0, 0, 0, 0, 0, 0, 0, {}, {}};   // a sound tape in the unit
    SoundOut sound_out;                                    // the sound ring the audio device plays
    DisplayState display{}; // full screen and zoom (snapshots keep them)
    KeySim key_sim = {{}, 0, 256, {}, 0, false, true, 0, false, 0, 0, 0, 0, 0}; // typing
    Debugger debugger = {
        .mode = DEBUGGER_NEXT_STEP,
        .breakpoint = 0,
        .stop_address = 0,
        .next_line = -1,
        .dump_address = 0,
        .load_address = kDebuggerDefaultLoadAddress,
        .fill_byte = kDebuggerDefaultFillByte,
        .saved_pause = 0,
        .timer_running = 0,
        .view = {},
    };                         // the debugger's state and view model
    std::string last_snapshot; // path of the last snapshot saved or loaded
    FrontEnd* front_end;       // the program showing this machine
};

// The process's one machine. Everything in the core still reaches it by the names of its
// parts (machine, cpu, ef9345, ...), which refer into it.
extern Vg5000 vg5000;

// Points the processor's system pointer at `m`, and its pages at m's memory.
void vg5000_connect_bus(Vg5000& m);
