// The graphic keyboard: a modeless window showing the picture of the VG5000 keyboard with a
// button over each of its 63 keys. Pressing a button with the mouse presses the key on the
// emulated keyboard; releasing the mouse over it releases the key; releasing the mouse outside
// it keeps the key down (shown down) until it is clicked again, which is how CTRL or a shift
// key is held together with another key. The two shift keys share one matrix bit: the shift
// stays down while either is held. DELTA raises one non-maskable interrupt per press.
//
// Functions: graphic_keyboard_open, graphic_keyboard_is_open, graphic_keyboard_close,
// graphic_keyboard_window.
//
//   graphic_keyboard_open(main_window, m);   // m's keys; one instance, title in the language
//   if (graphic_keyboard_is_open())
//       graphic_keyboard_close();         // keys still held are released
#pragma once

class QWidget;
struct Vg5000;

// Opens the window on m's keyboard, `m` outliving it (or raises the open one). Every key
// starts shown up.
void graphic_keyboard_open(QWidget* parent, Vg5000& m);
bool graphic_keyboard_is_open();
// Closes the open window; keys it still holds down are released.
void graphic_keyboard_close();
// The open window, nullptr while closed. Its key buttons are named "200" to "262".
QWidget* graphic_keyboard_window();
