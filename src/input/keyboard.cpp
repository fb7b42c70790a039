// Placeholder until this file is written; the owner replaces it.
#include "input/keyboard.h"

KeyMap key_map;
void keymap_load() {}
void key_event(int, int) {}
void pc_key_event(unsigned, int) {}
void joystick_move(int, unsigned, unsigned) {}
void joystick_button(int, int) {}
