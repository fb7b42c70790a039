// The debugger window: the modeless Qt window over the debugger's logic (debugger/debugger.h).
// Above its tabs: Step into, Step over, Step out, Continue, Run to cursor (the line selected
// in the listing last clicked), Load symbols, the stopwatch and why the machine stopped. Its
// Processor tab shows the Z80 registers, the scheduler's counters, three lines of I/O port
// latches, the disassembly at PC (with the labels loaded), the EF9345 registers and its video
// memory, and the disassembly and dump of memory from a chosen address; its buttons run Exec
// (in the four modes), Stop, Refresh, Modify, Load binary file and Load 4Kbytes. The other
// tabs: the memory views (a page each: follow, search, edit in place, changed bytes marked),
// the breakpoint and watchpoint list (a line each in its text form, ticked when on; a refused
// line said under its field) with the log, the last instructions run, the call stack and the
// trace to a file, and the video chip (registers decoded, video memory, the page's planes, the
// glyph sheets, the beam's row). The five lists use a fixed-pitch font, take
// extended multiple selections, lay their tab-separated fields out in columns, and copy the
// selected lines to the clipboard on a double click (after asking). A 100 ms timer runs the
// machine while the logic says so (Inactive, Static, Next line). Texts come from the message
// table in the language of the moment it opens. Closing it (close box or Escape) keeps the
// three lower address and byte fields and gives the machine its pause state back.
//
// Functions: debugger_window_open, debugger_window_is_open, debugger_window_close,
// debugger_window_refresh, debugger_window_widget.
//
//   debugger_window_open(main_window, m);   // F9 or the menu: one instance, m paused
//   debugger_window_refresh();              // the front end's refresh(debugger_window)
//   debugger_window_close();             // as its close box
#pragma once

class QWidget;
struct Vg5000;

// Opens the window and the debugger (debugger_open) of `m`, which outlives it, when closed; an
// open window is only raised. `parent` keeps it above the main window; it may be null.
void debugger_window_open(QWidget* parent, Vg5000& m);
bool debugger_window_is_open();
// Closes the open window as its close box does (debugger_close with its field texts).
void debugger_window_close();
// Copies the groups flagged in debugger.view.changed into the widgets, clears the flags, and
// starts or stops the run timer after debugger.timer_running. Nothing while closed.
void debugger_window_refresh();
// The open window, nullptr while closed. Its controls are named after their numbers: edits
// "911"-"925", "991"-"993", "980"-"987", "900"-"906", "932", "944", "947", "950", "953";
// lists "961", "971", "941", "942", "959"; buttons "933", "934", "945", "948", "951", "954";
// radio buttons "935"-"938"; groups "910", "990", "960", "970", "930", "940", "958"; text "956".
// Above the tabs (tabs "1010"): buttons "1001"-"1006", labels "1007" (stop), "1008"
// (stopwatch), "1009" and "1011" (errors). Memory views "1100" (buttons "1101", "1102"), each
// page holding "1120"-"1126" (follow, buttons, search, buttons, error, table); breakpoints
// "1200"-"1206" (list, line, add, replace, remove, error, log); stop "1300"-"1305" (history,
// call stack, trace button, count, stop trace, error); video "1400"-"1403" (lists),
// "1404"-"1409" (glyph sheets), "1410" (beam row).
QWidget* debugger_window_widget();
