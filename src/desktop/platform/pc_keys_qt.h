// PC key codes from Qt key events: from the native scan code where the platform reports one
// (Linux: evdev + 8; Windows: scan code with the extended flag), otherwise from the Qt key
// as it sits on a French AZERTY keyboard (the layout of the default key map).
//
//   unsigned code = pc_key_code(*event);
//   if (code) pc_key_event(code, 0);
#pragma once

class QKeyEvent;

unsigned pc_key_code(const QKeyEvent& event);
// The AZERTY position of a Qt key (Qt::Key value), 0 when unknown.
unsigned pc_code_from_qt_key(int key);
