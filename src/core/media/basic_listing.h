// BASIC listings as text files, and programs made back into text. A listing (UTF-8 or the
// machine's own bytes, lines ended by LF, CRLF or CR) is read into the lines a user would type
// at the prompt, each checked as the line editor would take it: a line number first, at most
// 65529, no longer than the editor's line, every character one the VG5000 has. Entering them
// is the ROM's own work (system/basic_entry.h). The way back is LIST's: each line's number, a
// space, then its bytes, a keyword for each token from the keyword table of the ROM image in
// use, a space and the number in decimal for a line-number token (GOTO 10); the accented
// letters and signs as UTF-8.
//
// Functions: basic_listing_parse, basic_keyword_table, basic_program_text, basic_code_text.
//
//   BasicListing listing;
//   if (basic_listing_parse(bytes.data(), bytes.size(), listing).message == 0) ...
//   std::string text = basic_program_text(machine.rom, program.data(), program.size());
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "text/message_id.h"

constexpr int32_t kBasicLineNumberMax = 65529; // the highest line number the editor takes
constexpr int32_t kBasicLineMax = 128;         // characters the line editor takes on one line
// A listed line can be longer than any typed one (LIST writes PRINT for "?"): such a line is
// taken up to this length when its tokens fit the editor's buffer (system/basic_entry.h).
constexpr int32_t kBasicListedLineMax = 1024;
constexpr uint8_t kBasicLineNumberToken = 0x0E; // followed by a line number, low byte first

// One line of a listing as it is typed: its characters in the machine's codes, without the
// end of line.
struct BasicLine {
    int32_t source_line;       // its line in the file, from 1 (for the reports)
    std::vector<uint8_t> text; // what the editor is given, e.g. "10 PRINT A"
};

struct BasicListing {
    std::vector<BasicLine> lines; // in the file's order (blank lines left out)
};

// Why a listing or a program was refused: the message and what fills it.
struct BasicRefusal {
    int32_t message = 0; // 0: accepted; else a Msg of the 410-439 range
    int32_t line = 0;    // the file's line (or the recording's number) the refusal names
    std::string detail;  // the second field where the message has one (a character, a name)
};

// Reads a listing's bytes into `out` (replaced). Blank lines are skipped; a leading UTF-8 byte
// order mark is ignored. The first line refused stops the reading, and `out` is left empty.
BasicRefusal basic_listing_parse(const uint8_t* bytes, size_t size, BasicListing& out);

// The address of the keyword table in a 16 KB ROM image, read from its LIST routine (the
// keyword of token t is the (t - 0x7F)th entry, its first letter with bit 7 set); -1 when the
// image has no such routine.
int32_t basic_keyword_table(const uint8_t* rom);

// A tokenised program (lines of link, number, bytes and 0, ended by a zero link, as BASIC keeps
// it in memory and on tape) as LIST shows it, one line per line ended by LF. `size` bounds the
// reading; a line cut by it is left out.
std::string basic_program_text(const uint8_t* rom, const uint8_t* program, size_t size);

// A character code as text: the accented letters and signs as UTF-8, the other codes as the
// byte itself (so that the text reads back to the same code).
std::string basic_code_text(uint8_t code);
