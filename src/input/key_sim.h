// Typing a text into the emulated machine: the text is handed to the ROM's keyboard routine
// one character at a time, without going through the key matrix.
//
// Functions: key_sim_from_text, key_sim_from_file, key_sim_step, key_sim_stop.
//
//   key_sim_from_file();                 // KeySim.text_path converted into KeySim.text
//   while (run_state.key_sim_state == 1) key_sim_step();
//   key_sim_stop();                      // Quit: typing ends at once
#pragma once

#include <cstdint>
#include <vector>

struct KeySim {
    std::vector<uint8_t> text;   // converted text still to be typed, zero-terminated; empty: none
    int32_t next;                // index in text of the next byte to type
    int32_t burst;               // characters per step: 1 or 256
    char text_path[260];         // the text file to type (kept in settings and snapshots)
};

extern KeySim key_sim;

// Converts `length` bytes of Windows-1252 text (the clipboard's, or a file's) into KeySim.text.
void key_sim_from_text(const uint8_t* bytes, int32_t length);
void key_sim_from_file();
void key_sim_step();
void key_sim_stop();
