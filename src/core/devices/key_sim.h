// Typing a text into the emulated machine: the text is handed to the ROM's keyboard routine
// one character at a time, without going through the key matrix.
//
// The ROM's keyboard scan (entry 0x02A7, RET at 0x02EE) is patched with the trap ED FE at each
// hard reset. While text remains, the trap makes the scan return the next character at once
// (A = code, PC = 0x02EE) when the scan was called by the line editor's key read (return
// address 0x32BB), so the characters go only to the ROM's input wait and never to the break
// and pause checks that LIST, LLIST or CLOAD call through the same scan. Any other call runs
// the scan as the ROM has it. Typing therefore runs inside the normal execution loop, at the
// machine's full speed. An image whose scan does not start with the expected instruction is
// not patched; it is typed the slow way, one instruction at a time until the PC reaches 0x02A7.
//
// The steps and windows that run the machine while it types are system/key_sim_steps.h.
//
// Functions: key_sim_convert, key_sim_from_text, key_sim_from_file, key_sim_stop,
// key_sim_patch, key_sim_trap, key_sim_typed, key_sim_total, and the pieces the steps share
// (key_sim_types, key_sim_peek, key_sim_clear_byte, key_sim_give_back_byte, key_sim_finish,
// key_sim_scan_trapped).
//
//   key_sim_from_file(m.key_sim, m.run_state);   // KeySim.text_path converted into its text
//   key_sim_trap(m.key_sim, m.run_state, m.machine, z);   // rom_trap, at the scan's trap
//   key_sim_stop(m.key_sim, m.run_state, m.machine);      // the text released, typing over
#pragma once

#include <cstdint>
#include <vector>

#include "text/message_id.h"

struct Machine;
struct RunState;
struct Vg5000Cpu;

struct KeySim {
    std::vector<uint8_t> text; // converted text still to be typed, zero-terminated; empty: none
    int32_t next;              // index in text of the next byte to type
    int32_t burst;       // characters per step: 1 (redraw after each) or 256 (after each line)
    char text_path[260]; // the text file to type (kept in settings and snapshots)
    // The typing window (between key_sim_begin and key_sim_end, or inside a step):
    int32_t quota;       // characters the trap may still hand over in this window
    bool stop_at_return; // a carriage return uses up the quota (a step's line burst)
    bool redraw;         // key_sim_step redraws the whole screen after its burst
    uint8_t kept;        // the byte at 0x47FE before the window cleared it
    bool byte_cleared;   // the window has cleared 0x47FE (and gives it back at its end)
    int64_t clock;       // cycles run in typing windows (told by RunState.typing_clock)
    int64_t scan_mark;   // clock when the scan was last called
    int64_t typed_mark;  // clock when a character was last typed
    int32_t typed;       // characters typed of the current text
    int32_t total;       // characters the current text types in all
};

constexpr uint16_t kKeyScanEntry = 0x02A7;  // entry of the ROM's keyboard scan routine
constexpr uint16_t kKeyScanReturn = 0x02EE; // the RET that ends it
constexpr uint16_t kTrapKeyScan = 0x02A9;   // PC at the trap placed on the scan's entry
constexpr uint16_t kKeyReadReturn = 0x32BB; // return address of the line editor's scan call
constexpr uint8_t kKeySimReturn = 0x0D;     // the carriage return, which ends a line's burst
// The keyboard's mode byte (bit 0: letters typed as capitals): 0 while characters are typed,
// so that they arrive as they are, then given its value back.
constexpr uint16_t kKeySimSavedByte = 0x47FE;
// How long the typing may wait for the ROM to call its keyboard scan at all; past it the typing
// ends with warning Msg::typing_stopped. An untrapped image counts instructions (run_cycles(1)
// calls, 100 maskable interrupts of the scheduler's time then); a trapped one counts cycles, about
// what those instructions take: ten seconds at 4000 kHz, 500 interrupts.
constexpr int32_t kKeySimWaitLimit = 8000000;
constexpr int64_t kKeySimWaitCycles = 40000000;
// Emulated cycles the typing may wait for the ROM's input wait while the ROM calls the scan
// only from elsewhere (a listing, a load, a program polling the keyboard): 60 seconds at
// 4000 kHz. Past it the typing ends with warning Msg::typing_stopped too.
constexpr int64_t kKeySimIdleLimit = 240000000;
constexpr Msg kKeySimWarning = Msg::typing_stopped; // the ROM stopped reading the keyboard
constexpr int32_t kKeySimMaxFile = 64 << 20;        // larger text files are refused

// What key_sim_from_file found.
enum class KeySimFile {
    read,       // the file's text is to be typed (an empty file types nothing)
    unreadable, // missing, a directory, a read error: nothing is typed
    too_large,  // over kKeySimMaxFile bytes: nothing is typed
};

// The VG5000 code typed for Windows-1252 byte b (15 accented letters and signs change).
uint8_t key_sim_convert(uint8_t b);
// Replaces any text still to be typed by `length` bytes of Windows-1252 text, converted, zero
// bytes turned into spaces (the clipboard passes its text up to its terminating zero), and sets
// RunState.key_sim_state to text_left. No bytes: no text; the next step then ends the typing.
void key_sim_from_text(KeySim& key_sim, RunState& run_state, const uint8_t* bytes, int32_t length);
// The same with every byte of the file KeySim.text_path; a file that cannot be read, or one
// over kKeySimMaxFile bytes, gives no text (the result says which).
KeySimFile key_sim_from_file(KeySim& key_sim, RunState& run_state);
// Releases the text and ends the typing (the dialog was closed).
void key_sim_stop(KeySim& key_sim, RunState& run_state, Machine& machine);
// Puts the trap on the keyboard scan of a 16 KB ROM image whose scan starts with the expected
// instruction (idempotent); other images are left alone. Returns whether the image is trapped.
bool key_sim_patch(uint8_t* image);
// The trap at kTrapKeyScan (called by rom_trap): types the next character when a window is
// open and the line editor called the scan, else does the scan's first instruction.
void key_sim_trap(KeySim& key_sim, RunState& run_state, Machine& machine, Vg5000Cpu& z);
// The pieces the steps (system/key_sim_steps.h) share with the trap:
// Whether byte c of a converted text is typed (bytes 0x01-0x10 other than a carriage return,
// and bytes from 0x80 up, are skipped).
bool key_sim_types(uint8_t c);
// Moves KeySim.next past the bytes that are not typed; the next code to type, 0 at the end.
uint8_t key_sim_peek(KeySim& key_sim);
// Keeps 0x47FE in KeySim.kept and clears it, once per window.
void key_sim_clear_byte(KeySim& key_sim, Machine& machine);
// Gives 0x47FE back its value if the window cleared it.
void key_sim_give_back_byte(KeySim& key_sim, Machine& machine);
// Ends the typing: no text left, the RAM byte given back (if it was cleared), state none.
void key_sim_finish(KeySim& key_sim, RunState& run_state, Machine& machine);
// Whether the ROM in use (Machine.rom) has the trap on its keyboard scan.
bool key_sim_scan_trapped(const Machine& machine);
// Characters typed so far and in all of the current text (for progress lines).
inline int32_t key_sim_typed(const KeySim& key_sim)
{
    return key_sim.typed;
}
inline int32_t key_sim_total(const KeySim& key_sim)
{
    return key_sim.total;
}
