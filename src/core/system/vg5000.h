// The whole computer as one record: the processor, the memory map, the EF9345 and its
// picture, the keyboard and joysticks, the cassette line and tape unit, the sound output, the
// scheduler's run state, the printer port, the typing engine and the debugger's state, held by
// value, and the program's front end by pointer. Creating the record connects the processor's
// bus to the record's own memory and ports. It is not copied: the sound ring holds a mutex,
// and the processor's pages point into the record's own memory (vg5000_connect_bus points
// them again).
//
// Functions: vg5000_connect_bus (the processor's system pointer and pages for this record).
//
//   auto m = std::make_unique<Vg5000>();  // a machine (large: kept on the heap)
//   hard_reset(*m);                       // the BASIC ROM starts (system/reset.h)
//   run_cycles(*m, 181);                  // one audio sample's worth (system/scheduler.h)
#pragma once

#include <string>

#include "debugger/debugger.h"
#include "debugger/watching_cpu.h"
#include "devices/display.h"
#include "devices/key_queue.h"
#include "devices/key_sim.h"
#include "devices/keyboard.h"
#include "devices/printer.h"
#include "devices/sound_edges.h"
#include "devices/sound_out.h"
#include "ef9345/chargen.h"
#include "ef9345/ef9345.h"
#include "ef9345/render.h"
#include "ef9345/render_tracking.h"
#include "ef9345/screen_buffer.h"
#include "machine/config.h"
#include "machine/front_end.h"
#include "machine/machine.h"
#include "machine/run_state.h"
#include "media/cassette.h"
#include "media/tape.h"
#include "media/wav_tape.h"
#include "system/basic_entry.h"
#include "system/replay.h"
#include "system/rewind_ring.h"
#include "system/rom_traps.h"

struct Vg5000 {
    Vg5000();
    // Lets go of what the record owns outside itself: the tape's bytes and its file's lock
    // (nothing is written: a program writes its tape back before it lets the machine go).
    ~Vg5000();
    Vg5000(const Vg5000&) = delete;
    Vg5000& operator=(const Vg5000&) = delete;

    // The processor; its bus reaches this record. The record holds it with the checking bus's
    // fields, which the debugger runs it through while a watchpoint is set; everything else
    // runs it as `cpu`, with the plain bus.
    WatchingCpu watching_cpu{};
    Vg5000Cpu& cpu = watching_cpu;
    // ROM images, RAM, port latches (keyboard rows, joysticks), the scheduler's counters.
    Machine machine{};
    // ROM, RAM, clock, tape sound.
    MachineConfig config = kMachineConfigDefaults;
    // Paused, typing, debugger open, the run_cycles call in progress.
    RunState run_state{};
    // Asked after every instruction while set (run_cycles then runs one instruction at a
    // time, as for a sound tape), with the machine that ran it: true ends the run_cycles call
    // after that instruction, the counters advancing by the cycles run so far. A script's
    // breakpoints and watches stop the machine exactly where they hit through it. Null: none.
    bool (*instruction_watch)(Vg5000& m) = nullptr;
    // The video chip: registers and video memory.
    Ef9345 ef9345{};
    // The glyphs it draws with.
    Ef9345Charsets charsets = ef9345_initial_charsets();
    // What the row being drawn reads besides its cells.
    Ef9345RowReads row_reads{};
    // What each row was last drawn from.
    RenderTracking render_tracking{};
    // The picture the chip draws.
    ScreenBuffer screen{};
    // PC key codes of each VG5000 key.
    KeyMap key_map{};
    // Host key events waiting to go onto the keyboard matrix.
    KeyQueue key_queue;
    // The cassette line of port 0xAF.
    CassetteLine cassette{};
    // The tape unit (K7): unmounted and write-protected until the settings say otherwise.
    TapeImage tape{.write_protected = true};
    // Told when a sound tape is mounted or leaves the unit, so that the ROM's tape patches
    // follow (the hard reset installs it; null: nothing is called).
    void (*on_tape_kind_change)(Vg5000&) = nullptr;
    // Bytes the traps moved between the ROM and the tape.
    TapeTraffic tape_traffic{};
    // A sound tape in the unit.
    WavTape wav_tape{};
    // The ROM's bytes under the tape patches.
    RomOriginals rom_originals{};
    // The printer port's line and its failures.
    PrinterPort printer_port{};
    // The sound ring the audio device plays.
    SoundOut sound_out;
    // The sound level's changes with their cycles while a buffer of the ring is filled (empty
    // between two fills).
    SoundEdges sound_edges;
    // Full screen and zoom (snapshots keep them).
    DisplayState display{};
    // The typing engine.
    KeySim key_sim = {{}, 0, 256, {}, 0, false, true, 0, false, 0, 0, 0, 0, 0};
    // The debugger's state and view model.
    Debugger debugger = {
        .mode = DEBUGGER_NEXT_STEP,
        .breakpoint = 0,
        .stop_address = 0,
        .next_line = -1,
        .dump_address = 0,
        .load_address = kDebuggerDefaultLoadAddress,
        .fill_byte = kDebuggerDefaultFillByte,
        .saved_pause = false,
        .timer_running = false,
        .view = {},
    };
    // The snapshot F8 restores: the last one F11 saved or one loaded, or the state slot last
    // saved or restored (a .tvs), else the highest-numbered one found at start-up; empty when
    // there is none.
    std::string last_snapshot;
    // A BASIC listing being entered through the ROM's line editor.
    BasicEntry basic_entry;
    // The numbered state slot the quick keys save to and restore (1 to kStateSlotCount): the
    // last one saved, restored or chosen.
    int state_slot = 1;
    // The machine's recent past (the desktop's rewind; empty unless a program feeds it).
    RewindRing rewind;
    // The replay being recorded or played.
    Replay replay;
    // The program showing this machine: the silent operations until the program points it
    // at its own.
    const FrontEnd* front_end = &kSilentFrontEnd;
};

// Points the processor's system pointer at `m`, and its pages at m's memory.
void vg5000_connect_bus(Vg5000& m);
