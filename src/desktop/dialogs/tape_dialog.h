// The tape unit dialog: a modeless window drawn as a cassette recorder, showing the tape
// counter, the kind of the tape mounted (K7, or a sound file with its speed), its file name (or
// "no tape") and the recordings found on it (name, kind, load address, length), a click on one
// moving the tape to it; with buttons to load and eject a tape, a write-enable box and four
// buttons that move the tape (to the start, to the end, back, forward). The tape operations do
// the work; the three refresh operations bring the open dialog up to date after them. Texts
// are taken in the language of the moment the dialog opens.
//
// Functions: tape_dialog_open, tape_dialog_is_open, tape_dialog_close, tape_show_counter,
// tape_show_files, tape_show_protection, tape_dialog_window.
//
//   tape_dialog_open(main_window, m);   // m's tape unit; or brings the open one to the front
//   tape_set_position(m, 0);            // the tape code then calls tape_show_counter()
//   tape_dialog_close();
#pragma once

class QWidget;
struct Vg5000;

// Opens the dialog of m's tape unit over `parent` when it is closed (`m` outlives it); brings
// it to the front when it is open.
void tape_dialog_open(QWidget* parent, Vg5000& m);
bool tape_dialog_is_open();
// Closes the open dialog; the tape itself is not touched.
void tape_dialog_close();

// The counter: TapeImage.position / 512 as "%04d". Nothing while the dialog is closed.
void tape_show_counter();
// The file name part of the tape's path, or Msg::tape_unit_empty without a tape; the tape's
// kind; the recordings on it. Nothing while the dialog is closed.
void tape_show_files();
// The write-enable box from TapeImage.write_protected. Nothing while the dialog is closed.
void tape_show_protection();

// The open dialog, nullptr while closed. Its controls are named after their numbers: lists
// "850" (file name), "851" (recordings), "853" (counter), label "854" (kind), check box "852",
// push buttons
// "860" (|<), "861" (>|), "863" (<<), "864" (>>), "880" (load), "881" (unload).
QWidget* tape_dialog_window();
