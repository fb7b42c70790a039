// Placeholder until this file is written; the owner replaces it.
#include "ef9345/ef9345.h"

Ef9345 ef9345;
void ef9345_init() {}
void ef9345_write(uint8_t, uint8_t) {}
uint8_t ef9345_read(uint8_t) { return 0x80; }
void ef9345_execute(uint8_t) {}
void ef9345_select_mode() {}
uint16_t ef9345_pointer_address(int) { return 0; }
void ef9345_render_row(int32_t) {}
