// The text the EF9345 displays, decoded from its video memory and registers as the row
// renderer reads them: for each of the 25 display rows (service row first) the characters
// of the displayed page. Used by the headless runner and by tests.
//
// Functions: screen_text_rows, screen_text_utf8_rows, screen_text_char, screen_text_accented.
//
//   std::vector<std::string> rows = screen_text_rows(ef9345); // 25 rows of 40 (80) characters
//   bool ready = rows[2].find("Ok") != std::string::npos;
//   char c = screen_text_char(0x41);                       // 'A'
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ef9345/ef9345.h"

constexpr int kTextRows = kEf9345Rows; // service row + 24 rows

// What a character code of the built-in alphanumeric set shows as text: codes 0x20-0x7A as
// ASCII, every other code (accented letters, arrows, block and line glyphs) as '.'.
char screen_text_char(uint8_t code);
// The UTF-8 text of an accented letter or sign of the built-in set (codes 0x11-0x1D); null for
// every other code.
const char* screen_text_accented(uint8_t code);
// 25 rows; 40 characters each in the 40-column modes, 80 in the 80-column mode. A row that
// the display blanks (PAT) is all spaces; mosaics, delimiters, quadrichrome and user-defined
// characters show as '.'.
std::vector<std::string> screen_text_rows(const Ef9345& ef9345);
// The same rows as UTF-8 text for people to read: the accented letters and signs of the
// built-in set as themselves, cells that hold no character (delimiters, control codes) as
// spaces; glyphs without a text form (mosaics, user-defined and quadrichrome characters) stay '.'.
std::vector<std::string> screen_text_utf8_rows(const Ef9345& ef9345);
