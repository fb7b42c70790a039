// What a Qt key event stands for on the VG5000. By position: the PC key code, from the native
// scan code where the platform reports one (Linux: evdev + 8; Windows: scan code with the
// extended flag), otherwise from the Qt key as it sits on a French AZERTY keyboard (the layout
// of the default key map). By character: the VG5000 key combination that types the text the
// host produced (its layout, dead keys and AltGr already applied), or for keys without text a
// fixed VG5000 key.
//
//   unsigned code = pc_key_code(*event);
//   if (code) key_queue_key(keymap_index(code), 0);
//   KeyCombination c;
//   if (vg_combination(*event, &c)) key_queue_combination(c, 0);
#pragma once

#include "devices/key_chars.h"

class QKeyEvent;

unsigned pc_key_code(const QKeyEvent& event);
// The AZERTY position of a Qt key (Qt::Key value), 0 when unknown.
unsigned pc_code_from_qt_key(int key);
// The combination for a key press in the characters mode; false when the VG5000 cannot type
// it (modifier keys alone, characters its keyboard lacks, function keys). Keys without text:
// arrows, Return and Enter (RET), Backspace (EFF, the VG5000's rubout), Insert (INS), Home
// (LIST, which clears the screen), End (PRT), Tab (RUN), Delete (DELTA: CTRL+DELTA stops a
// program), with the host's SHIFT and CTRL. CTRL
// with a letter or digit: CTRL and that key.
bool vg_combination(const QKeyEvent& event, KeyCombination* out);
// A number naming the host key of an event, the same for its press and its release whatever
// the modifiers in between: the native scan code, or the Qt key without one.
unsigned host_key_id(const QKeyEvent& event);
