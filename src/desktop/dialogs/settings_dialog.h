// The settings dialog: language, RAM expansion, ROM version, tape options, processor
// frequency, sound volume and window zoom. Modal; the emulation keeps running behind it. OK and
// Apply apply every field at once, except a change of RAM or ROM, which needs a hard reset the
// user must confirm first; Cancel closes and keeps whatever an earlier Apply applied.
//
// Functions: settings_dialog_run, settings_dialog_window, settings_read_unsigned.
//
//   settings_dialog_run(main_window, m);   // m's settings; returns when the dialog closes
//   // from a timer while it is open (tests): the dialog and its controls, named by number
//   QWidget* d = settings_dialog_window();   d->findChild<QPushButton*>("6")->click();
#pragma once

#include <cstdint>

class QString;
class QWidget;
struct Vg5000;

// Shows the dialog of m's settings over `parent` and returns when it is closed. Does nothing
// while it is open.
void settings_dialog_run(QWidget* parent, Vg5000& m);
// The open dialog, nullptr while closed. Its controls are named after their numbers: "1" OK,
// "2" Cancel, "4" Restore all default values, "6" Apply, "611"/"612" language, "616"-"618"
// RAM, "621"/"622" ROM, "636" audible, "637" write enabled, "661" kHz, "663"-"667" frequency
// buttons, "672"/"673" volume buttons, "674" volume bar, "687" zoom width, "690" zoom height,
// "692"-"695" zoom buttons; groups and labels "610", "615", "620", "635", "660", "670", "685",
// "686", "688", "689", "691".
QWidget* settings_dialog_window();
// A number field's text as an unsigned number: spaces around it allowed, digits only, large
// values held at 999999999. False for an empty text or any other character.
bool settings_read_unsigned(const QString& text, int32_t* value);
