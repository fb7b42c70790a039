// Typing a text into the emulated machine: the text is handed to the ROM's keyboard routine
// one character at a time, without going through the key matrix. Each step runs the machine
// one instruction at a time until the ROM enters its keyboard scan (PC 0x02A7), then makes the
// scan return the next character at once (A = code, PC = 0x02EE, its RET).
//
// Functions: key_sim_convert, key_sim_from_text, key_sim_from_file, key_sim_step, key_sim_stop.
//
//   key_sim_from_file();                 // KeySim.text_path converted into KeySim.text
//   while (run_state.key_sim_state == 1) key_sim_step();
//   key_sim_stop();                      // Quit: typing ends at once
#pragma once

#include <cstdint>
#include <vector>

#include "text/message_id.h"

struct KeySim {
    std::vector<uint8_t> text;   // converted text still to be typed, zero-terminated; empty: none
    int32_t next;                // index in text of the next byte to type
    int32_t burst;               // characters per step: 1 (redraw after each) or 256 (after each line)
    char text_path[260];         // the text file to type (kept in settings and snapshots)
};

extern KeySim key_sim;

constexpr uint16_t kKeyScanEntry = 0x02A7;    // entry of the ROM's keyboard scan routine
constexpr uint16_t kKeyScanReturn = 0x02EE;   // the RET that ends it
constexpr uint16_t kKeySimSavedByte = 0x47FE; // RAM byte set to 0 while a step runs, then restored
// Instructions (run_cycles(1) calls) one character may wait for the keyboard scan: two seconds
// of the scheduler's time at 4000 kHz, 100 maskable interrupts. Past it the typing ends with
// warning 44.
constexpr int32_t kKeySimWaitLimit = 8000000;
constexpr Msg kKeySimWarning = Msg::typing_stopped;   // the ROM stopped reading the keyboard
constexpr int32_t kKeySimMaxFile = 64 << 20;  // larger text files are not typed

// The VG5000 code typed for Windows-1252 byte b (15 accented letters and signs change).
uint8_t key_sim_convert(uint8_t b);
// Replaces any text still to be typed by `length` bytes of Windows-1252 text, converted, zero
// bytes turned into spaces (the clipboard passes its text up to its terminating zero), and sets
// RunState.key_sim_state to 1. No bytes: no text; the next step then ends the typing.
void key_sim_from_text(const uint8_t* bytes, int32_t length);
// The same with every byte of the file KeySim.text_path; a file that cannot be read (or one
// over kKeySimMaxFile bytes) gives no text.
void key_sim_from_file();
// One timer tick's worth of typing: up to `burst` characters, ending after a carriage return.
void key_sim_step();
// Releases the text and ends the typing (the dialog was closed).
void key_sim_stop();
