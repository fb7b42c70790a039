// Placeholder until this file is written; the owner replaces it.
#include "storage/printer.h"

void printer_write_byte(uint8_t) {}
void printer_close() {}
