// The names of host keys as the host's own layout labels them: the key at a PC key code's place
// (a key map names keys by place, laid out for AZERTY) is "A" on a US keyboard where AZERTY has
// "Q". Read from the X server's keyboard map; elsewhere (no X server) the Qt key that sits at
// that place on AZERTY names it.
//
// Functions: host_key_character, host_key_name.
//
//   QString name = host_key_name(0x010);   // "Q" on a US layout, "A" on a French one
//   label->setText(host_key_name(key_map.codes[kDeltaKey]));   // "Backspace"
#pragma once

#include <QString>

// The character the host layout puts on the key at PC key code `code`'s place, in capitals;
// empty for keys without one (Backspace, arrows), for code 0 and without an X server.
QString host_key_character(unsigned code);
// The host layout's label for PC key code `code`: host_key_character, else Qt's name of the key
// at that place (Backspace, Delete, Left); empty for code 0 and codes without a key.
QString host_key_name(unsigned code);
