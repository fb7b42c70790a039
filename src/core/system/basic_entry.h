// A listing entered by the ROM's own line editor, at the machine's full speed and without the
// keyboard: at the prompt (the line editor asking for a key), the ROM's main loop is given
// "NEW", then each line of the listing in its input buffer, as if it had been typed, and it
// tokenises and stores each one itself (lines put in order, a repeated number replacing the
// line before, a number alone deleting it). A trap on the line input's hook in RAM sees the
// main loop come back for the next line, one on the output hook takes away whatever the ROM
// prints meanwhile: a line
// that makes BASIC print (an error: memory full) refuses the listing, and the memory is then
// put back as it was. The program can then be started (RUN) or recorded (CSAVE, into a K7
// held in memory).
//
// Functions: basic_load, basic_to_k7, basic_program_in_memory, basic_listing_from_memory,
// basic_entry_rom_known, basic_refusal_text, basic_entry_scan, basic_entry_output,
// basic_entry_input (the traps, called by rom_trap).
//
//   BasicListing listing; basic_listing_parse(bytes, size, listing);
//   BasicRefusal r = basic_load(m, listing, true);  // hard_reset(m) first for a clean start
//   if (r.message != 0) report(basic_refusal_text(r));
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "media/basic_listing.h"

// Bytes after the ROM's input buffer that a step longer than the buffer overwrites.
constexpr int32_t kBasicEntryAfterBuffer = 6;

// Where a listing's entry stands.
enum class BasicEntryPhase { idle, waiting, feeding, done, failed };

// The entry in progress.
struct BasicEntry {
    BasicEntryPhase phase = BasicEntryPhase::idle;
    std::vector<std::vector<uint8_t>> steps; // the texts given to the main loop, in order
    std::vector<int32_t> step_lines;         // each one's line in the file; 0: a command
    size_t next = 0;                         // the next step
    bool run_last = false;    // the last step starts the program: the hook goes back before it
    bool output_seen = false; // BASIC printed something since the last step was given
    std::string said;         // what it printed (for the refusal)
    bool said_ended = false;  // its first line is over
    bool long_line = false;   // the step given is longer than the buffer
    uint8_t after_buffer[kBasicEntryAfterBuffer] = {}; // the bytes after the buffer before it
    bool too_long = false;       // the line failed because its tokens overran the buffer
    uint8_t output_kept[2] = {}; // the output hook's bytes under its trap
    uint8_t input_kept[2] = {};  // the input hook's bytes under its trap
    int32_t failed_line = 0;     // the line BASIC refused
};

struct Vg5000;

constexpr uint16_t kTrapOutputHook = 0x47E4; // PC at the trap put on the output hook at 0x47E2
constexpr uint16_t kTrapInputHook = 0x47EA;  // PC at the trap put on the line input's hook

// Enters `listing` in place of the program in m's memory, running the machine until it is stored
// (at most a few emulated seconds to reach the prompt), then, with `run`, types RUN. Returns
// the refusal (message 0: loaded); on a refusal the RAM and the processor are as before.
BasicRefusal basic_load(Vg5000& m, const BasicListing& listing, bool run);
// The K7 recording CSAVE"name" makes of `listing`: hard reset, the listing entered as by
// basic_load, then the ROM's CSAVE writing to a tape held in memory (the tape unit is given
// back as it was). `name`: at most six characters, no quotation mark.
BasicRefusal basic_to_k7(Vg5000& m, const BasicListing& listing, const std::string& name,
                         std::vector<uint8_t>& k7);
// The program in m's memory, from BASIC's start-of-program pointer to its end-of-program
// pointer.
std::vector<uint8_t> basic_program_in_memory(const Vg5000& m);
// The program in m's memory as LIST shows it (media/basic_listing.h).
std::string basic_listing_from_memory(const Vg5000& m);
// Whether the ROM image m runs on has the line editor where BASIC 1.1 has it.
bool basic_entry_rom_known(const Vg5000& m);
// The refusal as one text in the current language.
std::string basic_refusal_text(const BasicRefusal& r);

// Trap operations on m's processor (called by rom_trap): the keyboard scan's trap when the
// line editor calls it, and the traps of the output hook and of the line input's hook.
void basic_entry_scan(Vg5000& m);
void basic_entry_output(Vg5000& m);
void basic_entry_input(Vg5000& m);
