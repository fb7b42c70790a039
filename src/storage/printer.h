// The printer port: every byte written to port 0x11 is appended to start_dir +
// "tarvik-printer.txt"; the file is closed after each carriage return.
//
// Functions: printer_write_byte, printer_close.
//
//   printer_write_byte('A');
//   printer_write_byte(0x0D);   // closes the file
//   printer_close();            // at exit
#pragma once

#include <cstdint>

void printer_write_byte(uint8_t value);
void printer_close();
