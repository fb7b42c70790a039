// The debugger window: the modeless Qt window over the debugger's logic (debugger/debugger.h).
// It shows the Z80 registers, the scheduler's counters, three lines of I/O port latches, the
// disassembly at PC, the EF9345 registers and its video memory, and the disassembly and dump
// of memory from a chosen address; its buttons run Exec (in the four modes), Stop, Refresh,
// Modify, Load binary file and Load 4Kbytes. The five lists use a fixed-pitch font, take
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
QWidget* debugger_window_widget();
