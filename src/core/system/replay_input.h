// The inputs a replay records: the entry points the front ends give keys, joysticks, text,
// tapes and resets through. Each notes itself to the machine's recorder (when it records)
// with the cycle it came at, then acts as the plain function would; the player gives the
// same inputs back through replay_input_apply.
//
// Functions: input_key, input_character, input_key_event, input_release_all,
// input_joystick_move, input_joystick_button, input_joystick_byte, input_text, input_tape,
// input_reset, input_typing_begin, input_typing_end, input_key_queue_update, input_drawing,
// replay_input_apply,
// replay_file_digest.
//
//   input_key(m, 22, 0);                  // "A" down into the key queue, by position
//   input_text(m, "RUN\r");               // typed by the typing engine
//   input_tape(m, "/home/me/game.k7");    // mounted, with its file's digest
#pragma once

#include <cstdint>
#include <string>

#include "devices/key_chars.h"
#include "media/replay_file.h"

struct Vg5000;

// key_queue_key: a key by position (0-62; the joystick entries at once).
void input_key(Vg5000& m, int index, int released);
// key_queue_combination: the key of a character with its modifiers.
void input_character(Vg5000& m, const KeyCombination& c, int released);
// key_event: a key pressed or released at once (the graphic keyboard, scripts, game pads).
void input_key_event(Vg5000& m, int index, int released);
// key_queue_release_all.
void input_release_all(Vg5000& m);
// joystick_move and joystick_button of host joystick n (1 or 2): noted as the byte they leave.
void input_joystick_move(Vg5000& m, int n, unsigned x, unsigned y);
void input_joystick_button(Vg5000& m, int n, int released);
// Joystick n's (0 or 1) byte set to `bits` (0: pressed).
void input_joystick_byte(Vg5000& m, int n, uint8_t bits);
// key_sim_from_text: `text` typed by the typing engine, `burst` characters at most per step
// when above 0 (KeySim.burst; else as it is).
void input_text(Vg5000& m, const std::string& text, int32_t burst = 0);
// tape_load_path, noted with the digest of the file's bytes; its result.
bool input_tape(Vg5000& m, const char* path);
// hard_reset.
void input_reset(Vg5000& m);
// key_sim_begin and key_sim_end: the typing window a front end opens around its runs.
void input_typing_begin(Vg5000& m);
void input_typing_end(Vg5000& m);
// key_queue_update: the key steps nothing has read, played on emulated time.
void input_key_queue_update(Vg5000& m);
// ef9345_set_drawing: the picture not drawn while nobody looks (a headless typer), or again.
void input_drawing(Vg5000& m, bool on);
// Gives input `e` to m as it was given when recorded (a checkpoint gives nothing).
void replay_input_apply(Vg5000& m, const ReplayEvent& e);
// The digest of the bytes of the file at `path`; false when it cannot be read.
bool replay_file_digest(const char* path, uint64_t& digest);
