// What a script does to the machine, in emulated time: the one place where the script room
// reaches the core. Runs frames (31 row steps, 20 ms at 4000 kHz) or cycles, with watches
// that stop the processor at the instruction where they hit (a PC address, a memory byte
// changing, a breakpoint); presses keys by their VG5000 names, sets the joysticks, types text
// through the typing engine; reads and writes registers, memory and ports; reads the screen
// as text, as pixels and as a digest; mounts tapes, restores and saves snapshots. Each function
// works on the machine it is given (the one the script drives).
//
// Functions: sm_frame_cycles, sm_run, sm_key_index, sm_key, sm_joystick, sm_type, sm_reset,
// sm_register_index, sm_register, sm_set_register, sm_peek, sm_poke, sm_port, sm_screen_rows,
// sm_pixel, sm_picture_digest, sm_write_picture, sm_tape_mount, sm_tape_position,
// sm_snapshot_load, sm_snapshot_save, sm_basic_load, sm_basic_listing, sm_printer_mark,
// sm_printer_output, sm_cycle_clock, sm_watch_add, sm_watch_remove, sm_watch_clear,
// sm_watch_log, sm_trace_start, sm_trace_stop, sm_tracing, sm_register_names.
//
//   SmStop why = sm_run(m, 10 * sm_frame_cycles(m), watches);   // ten frames, or less on a watch
//   sm_key(m, sm_key_index("RETURN"), true);                     // RETURN down
//   std::vector<std::string> rows = sm_screen_rows(m);           // as --screen-text prints them
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "debugger/breakpoints.h"

struct Vg5000;

// What can stop a run before its time is up. The run checks them after every instruction
// while any is set (the processor then runs one instruction at a time).
// Besides these, the machine's debugger list (sm_watch_add) is checked while it is not empty,
// and the trace (sm_trace_start) is told of every instruction while it runs.
struct SmWatches {
    std::vector<uint16_t> breakpoints; // PC values that stop the run before that instruction
    int32_t pc = -1;                   // one more PC value; -1: none
    int32_t memory = -1;               // an address whose byte is watched; -1: none
    uint8_t memory_was = 0;            // the byte at `memory` when the run began
};

// Why sm_run returned.
struct SmStop {
    enum Kind { time_up, breakpoint, pc, memory, watch } kind = time_up;
    uint16_t address = 0; // the breakpoint's or the watched PC, or the memory address; for a
                          // watch, the address of the instruction that made it act
    int32_t line = -1;    // a watch: the index of the line in the list that acted
    int64_t cycles = 0;   // cycles of emulated time run
};

// The breakpoints and watchpoints of the machine's debugger list, a line each in the
// debugger's text form ("write 0x4800..0x4801 if A == 3", "in 0x80", "exec 0x5000 count 2
// log"): sm_watch_add appends one (false, `error` saying why, when the line does not read),
// sm_watch_remove takes the one at index away, sm_watch_clear empties the list. A line that
// stops ends sm_run after the instruction (before it for exec) with SmStop::watch; the lines
// of those that log are taken by sm_watch_log.
// sm_watch_take gives the list as it was before a script and leaves it empty; sm_watch_restore
// puts it back after.
struct SmSavedWatches {
    BreakpointList list;          // the machine's list
    std::vector<std::string> log; // and its log lines
};
SmSavedWatches sm_watch_take(Vg5000& m);
void sm_watch_restore(Vg5000& m, const SmSavedWatches& saved);
bool sm_watch_add(Vg5000& m, const std::string& line, std::string& error);
void sm_watch_remove(Vg5000& m, int index);
void sm_watch_clear(Vg5000& m);
std::vector<std::string> sm_watch_log(Vg5000& m);

// A trace of the instructions run into a file (as tarvik-cli --trace writes it), for `count`
// instructions (0: until sm_trace_stop); false when the file cannot be created. sm_trace_stop
// ends it: false when the file could not be written (it is then not made).
bool sm_trace_start(Vg5000& m, const std::string& path, int64_t count);
bool sm_trace_stop(Vg5000& m);
bool sm_tracing(const Vg5000& m);

// Cycles of one frame: 31 row steps at the current clock.
int64_t sm_frame_cycles(const Vg5000& m);
// Runs up to `cycles` of emulated time, in row steps (one instruction at a time while a
// watch is set); stops early when a watch hits.
SmStop sm_run(Vg5000& m, int64_t cycles, const SmWatches& watches);
// Cycles the processor has run since start-up.
int64_t sm_cycle_clock(const Vg5000& m);

// The key index (0-62) of a VG5000 key by name, any letter case: the names of the keyboard
// mapping dialog (RET, ESPACE, MAJ GAUCHE, ...) and English ones (RETURN, SPACE, SHIFT, UP,
// DOWN, LEFT, RIGHT, DELETE, INSERT, CAPS, PRINT, TIMES, DIVIDE). -1: no such key.
int sm_key_index(const std::string& name);
// Presses or releases the key of that index on the keyboard matrix (DELTA: the interrupt).
void sm_key(Vg5000& m, int index, bool down);
// The joystick inputs by name: "up", "right", "down", "left", "fire", "fire2"; -1: none.
int sm_joystick_input(const std::string& name);
// Sets joystick 1 or 2 (port byte 0x07 or 0x08): bit i of `inputs` down for input i.
void sm_joystick(Vg5000& m, int n, unsigned inputs);
// The names of every key, for the manual and error messages.
std::vector<std::string> sm_key_names();

// Types Windows-1252 text into the line editor through the typing engine, frame by frame;
// `frames` counts the frames run. Returns the characters typed and sets `total`.
int32_t sm_type(Vg5000& m, const std::string& text, int64_t& frames, int32_t& total);

// A hard reset with this BASIC (0 1.0, 1 1.1; -1 unchanged), RAM expansion (0-2; -1
// unchanged) and clock (kHz; 0 unchanged). False (nothing changed) when the BASIC is unusable.
bool sm_reset(Vg5000& m, int basic, int ram_expansion, int khz);
// The clock, the BASIC (0 or 1) and the RAM in KB.
int sm_khz(const Vg5000& m);
int sm_basic(const Vg5000& m);
int sm_ram_kb(const Vg5000& m);

// Registers by name (A ... L, AF ... HL, IX, IY, SP, PC, I, R, AF', BC', DE', HL'): an index,
// -1 for none.
int sm_register_index(const std::string& name);
// Every register's name, in the order of their indexes.
std::vector<std::string> sm_register_names();
int sm_register(const Vg5000& m, int index);
void sm_set_register(Vg5000& m, int index, int value);
uint8_t sm_peek(const Vg5000& m, uint16_t address);
void sm_poke(Vg5000& m, uint16_t address, uint8_t value); // the ROM and absent RAM stay as they are
uint8_t sm_port(const Vg5000& m, uint8_t port); // the port's latch, read without side effect

// The 25 text rows as UTF-8, as --screen-text prints them.
std::vector<std::string> sm_screen_rows(const Vg5000& m);
// Size of the picture as the PNG holds it (one buffer pixel of every repeat).
int sm_picture_width(const Vg5000& m);
int sm_picture_height();
// The pixel of the PNG picture at (x, y), 0x00RRGGBB; coordinates must be inside.
uint32_t sm_pixel(const Vg5000& m, int x, int y);
// SHA-256 of the PNG picture's pixels (RGB, top line first), as 64 hexadecimal digits.
std::string sm_picture_digest(const Vg5000& m);
// Writes the picture as PNG (BMP for a name in .bmp); false: nothing written.
bool sm_write_picture(Vg5000& m, const std::string& path);

// Mounts a K7 or a sound tape, read only. False when it cannot be used.
bool sm_tape_mount(Vg5000& m, const std::string& path);
// The tape's position and length (bytes of a K7, samples of a sound tape); -1 without a tape.
int64_t sm_tape_position(const Vg5000& m);
int64_t sm_tape_length(const Vg5000& m);
// Restores a snapshot; an empty string when done, else the reason.
std::string sm_snapshot_load(Vg5000& m, const std::string& path);
bool sm_snapshot_save(Vg5000& m, const std::string& path);

// Enters a BASIC listing (`size` bytes of text) as the line editor stores typed lines, then
// starts it with `run`; a machine busy elsewhere is given a warm start first. An empty string
// when done, else the refusal (with the listing's line).
std::string sm_basic_load(Vg5000& m, const char* text, size_t size, bool run);
// The program in memory as LIST shows it; `known` false (and the text the reason) when the
// ROM image is not one whose program can be read.
std::string sm_basic_listing(const Vg5000& m, bool& known);

// The printer file's length now; sm_printer_output gives what was printed after that mark.
int64_t sm_printer_mark(Vg5000& m);
std::string sm_printer_output(Vg5000& m, int64_t mark);
