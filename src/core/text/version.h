// The program's version: the build date as year.month.day, e.g. "2026.12.22", shown in the
// window title and the about box.
//
// Functions: version_string, version_from_date.
//
//   char v[kVersionSize];
//   version_from_date("Mar 13 2014", v);   // "2014.03.13"
//   std::string v = message_with(MsgWith::about_version, version_string());
#pragma once

constexpr int kVersionSize = 11;   // "YYYY.MM.DD" and its terminator

// The date this file's definition was compiled, as "YYYY.MM.DD".
const char* version_string();

// Converts a compiler date "Mmm dd yyyy" (English month abbreviation, day padded with a space)
// into "yyyy.mm.dd" in out (kVersionSize bytes). Returns false, with out = "0000.00.00", when
// the text is not of that form.
bool version_from_date(const char* date, char* out);
