// The keyboard simulation dialog: a modeless window that starts typing a text file or the
// clipboard into the emulated machine (the typing itself is key_sim's, one step per timer
// tick). It chooses the text file, the refresh mode (after every character or after every
// line) and stops the typing at once when it closes. While it is open the Settings and
// Keyboard mapping commands are greyed (the main window's update_dialog_commands brings
// them back once it is closed). Texts are taken in the language of the moment it opens.
//
// Functions: key_sim_dialog_open, key_sim_dialog_is_open, key_sim_dialog_close,
// key_sim_dialog_window, key_sim_clipboard_bytes, key_sim_type_clipboard.
//
//   key_sim_dialog_open(main_window, m);   // types on m; or brings the open one to the front
//   // the user clicks "Simulate with the clipboard": the main timer types it
//   key_sim_dialog_close();             // as Quit: typing ends at once
#pragma once

#include <cstdint>
#include <vector>

class QString;
class QWidget;
struct Vg5000;

// Opens the dialog over `parent` when it is closed, typing on `m`, which outlives it (refresh
// after every line, burst 256); brings it to the front when it is open.
void key_sim_dialog_open(QWidget* parent, Vg5000& m);
bool key_sim_dialog_is_open();
// Closes the open dialog as Quit does: the text is dropped, typing stops, the commands come back.
void key_sim_dialog_close();
// The open dialog, nullptr while closed. Its controls are named after their numbers: group
// "750", push buttons "751" (Browse), "2" (Quit), "4" (clipboard), "1" (text file), edit "752",
// text "753", radio buttons "754" (every keystroke) and "755" (every line).
QWidget* key_sim_dialog_window();

// A clipboard text as the Windows-1252 bytes that are typed: up to its first NUL character,
// characters that Windows-1252 lacks left out, and a carriage return put before each line
// feed that has none (a line is entered with RETURN; line feeds themselves are not typed).
std::vector<uint8_t> key_sim_clipboard_bytes(const QString& text);
// Types the clipboard's text on `m` (the dialog's button and Ctrl+Shift+V).
void key_sim_type_clipboard(Vg5000& m);
