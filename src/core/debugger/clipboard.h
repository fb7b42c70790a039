// The text that a double click in one of the debugger's lists puts on the clipboard: the
// selected lines in list order, tabs turned into spaces, each followed by CR LF, cut before
// the first line that would go past the clipboard block.
//
// Functions: debugger_clipboard_text.
//
//   std::vector<std::string> selected = {"4000\t3e", "4010\t00"};
//   std::string text = debugger_clipboard_text(selected);   // "4000 3e\r\n4010 00\r\n"
//   // the window hands text.c_str() (with its terminating zero) to the clipboard
#pragma once

#include <string>
#include <vector>

// Size of the clipboard block, and the most bytes of lines a copy may hold before a line is
// appended (a line, its CR LF and the terminating zero always fit in the block).
inline constexpr int DEBUGGER_CLIPBOARD_BLOCK = 65000;
inline constexpr int DEBUGGER_CLIPBOARD_LIMIT = 64996;

// A line is left out, with every line after it, when its length plus the bytes already copied
// exceeds DEBUGGER_CLIPBOARD_LIMIT.
std::string debugger_clipboard_text(const std::vector<std::string>& selected_lines);
