// The web page's machine: the one file of src/web that reaches the core. The page's script
// (tarvik_page.js) calls these C functions through the module's ccall/cwrap; each returns
// plain numbers, or a UTF-8 text the module keeps until the next call that returns one (an
// empty text: done). Files travel through the module's in-memory file system: the page writes
// what the user drops under /files, reads back what the machine writes (snapshots, tapes),
// and the ROM images live in /data/tarvik/roms (kept by the page in the browser's storage).
//
// The page runs the machine on its own timer: wm_tick every 10 ms at real time (paced by the
// audio device once the sound has started, by a clock before), or flat out in fast forward;
// the test drives it by emulated time with wm_run_seconds while it is paused.
//
// Functions: wm_init, wm_message, wm_message_with, wm_rom_install, wm_rom_load, wm_tick,
// wm_run_seconds, wm_frame_rgba, wm_frame_count, wm_sound_start, wm_sound_fill, wm_sound_rate,
// wm_key_position, wm_key_char, wm_key_char_up, wm_release_all, wm_joystick, wm_open,
// wm_new_tape, wm_tape_path, wm_tape_written, wm_snapshot_save, wm_pause, wm_paused, wm_reset,
// wm_status, wm_screen_text, wm_take_warning, wm_sound_decoded.
//
//   wm_init(1);                                  // English texts, silent front end
//   if (*wm_rom_load() == '\0') wm_reset();      // the kept ROM images are usable
//   wm_tick(0);                                  // every 10 ms
#pragma once

#include <cstdint>

extern "C" {

// Sets the language (0 French, 1 English) and the front end's operations. Once.
void wm_init(int english);
// Message n of the table in the page's language, UTF-8; with its field filled by `detail`.
const char* wm_message(int n);
const char* wm_message_with(int n, const char* detail);

// Checks the file at `path` against both BASIC images and keeps it in the ROM folder; then
// loads the images and resets the machine onto one that is usable (1.1 first). The text is
// what was done (ROM installed) or why not (nothing changed); `*index` the image, -1: none.
const char* wm_rom_install(const char* path, int* index);
// Loads the images of the ROM folder and hard-resets onto a usable one. Empty when one is
// usable; else why not (the machine then stays unusable and wm_tick does nothing).
const char* wm_rom_load();

// One tick of the page's timer: the typing step, then at most a few sound buffers refilled
// (real time) or the machine flat out for about `fast_ms` milliseconds (fast forward; also,
// for 12 ms, while text is typed or a sound tape plays, as the desktop does), the key queue, the
// tape written back once a recording has ended. Does nothing while paused or without a ROM. Returns
// 1 when a new picture was presented since the last tick.
int wm_tick(int fast_ms);
// Runs `seconds` of emulated time as the headless runner does: text being typed first, a row
// step at a time, then sample by sample. For the page's test and benchmark; returns the host
// milliseconds taken.
double wm_run_seconds(double seconds);
// The picture as RGBA bytes, kScreenWidth x kScreenHeight (1008 x 270, three buffer pixels to
// a 40-column character pixel), top line first, as it is when called.
const uint8_t* wm_frame_rgba();
// Pictures presented since start-up that differ from the one before (a redraw counts too).
int wm_frame_count();

// The audio device has started (1) or stopped (0): the sound ring paces the machine then.
void wm_sound_start(int on);
// Device side: `n` samples of the queued sound as floats in [-1, 1] into `out`.
void wm_sound_fill(float* out, int n);
int wm_sound_rate();

// A host key by its place (PC key code: set-1 scan code, bit 8 for the extended keys): in the
// positions mode every key, in the characters mode the joysticks' keys of the key map only.
// Returns 1 when the key is the machine's.
int wm_key_position(unsigned pc_code, int released, int positions);
// The characters mode: the host key `id` (any number the page gives each physical key) typed
// the Unicode character `c`, or is the key `fixed_key` of the VG5000 (0-62: Return, the
// arrows, ...; -1 for a character) with SHIFT and CTRL as held. With CTRL the letter or digit
// of the key counts. Returns 1 when the VG5000 keyboard can type it.
int wm_key_char(int id, unsigned c, int fixed_key, int shift, int ctrl);
void wm_key_char_up(int id);
// Every key held released (the page lost the focus).
void wm_release_all();
// Joystick n (0 or 1): bit i of `inputs` down for up, right, down, left, fire, fire 2.
void wm_joystick(int n, unsigned inputs);

// Opens the file at `path` by its kind and starts it as the desktop does: a tape mounted and
// its first recording started, a snapshot restored, a listing entered and run, a text typed.
// Empty when done, else the message.
const char* wm_open(const char* path);
// Mounts a new empty tape at `path` for CSAVE. Empty when done, else the message.
const char* wm_new_tape(const char* path);
// The mounted tape's file (empty: none) and how many times a recording has reached it.
const char* wm_tape_path();
int wm_tape_written();
// Writes the snapshot to `path`; 1 when written.
int wm_snapshot_save(const char* path);

void wm_pause(int on);
int wm_paused();
// A hard reset (power off and on), the tape left in the unit.
void wm_reset();
// The status line: tape counter and name, typing progress; empty when there is nothing.
const char* wm_status();
// The 25 text rows of the screen, each ended by a line feed (UTF-8).
const char* wm_screen_text();
// The oldest warning or notice the core posted and not yet shown (empty: none).
const char* wm_take_warning();

// The browser's decoding of the sound file at `path`: `frames` mono samples at `rate`. The
// core's sound-tape reader takes them when it mounts that file; a file the browser could
// not decode is never registered, and reads as damaged.
void wm_sound_decoded(const char* path, int rate, const float* samples, int frames);
}
