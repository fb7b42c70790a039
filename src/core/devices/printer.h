// The printer port: every byte written to port 0x11 is appended to the data folder's
// "tarvik-printer.txt" exactly as sent; the file stays open between carriage returns and is
// closed after each one, so every completed line is on disk. Bytes are dropped while the file
// cannot be opened; each later byte tries again.
//
// Functions: printer_open, printer_write_byte, printer_close.
//
//   printer_write_byte('A');
//   printer_write_byte(0x0D);   // closes the file
//   printer_close();            // at exit
#pragma once

#include <cstdint>
#include <cstdio>

constexpr char kPrinterFileName[] = "tarvik-printer.txt"; // in the data folder

struct PrinterPort {
    std::FILE* file; // open printer file, null while closed
};

// The printer port of the process's machine (system/vg5000.h).
extern PrinterPort& printer_port;

// Opens the printer file for appending (created when missing); nothing when it is open already.
void printer_open();
void printer_write_byte(uint8_t value);
// Closes the printer file if it is open (the end of the program).
void printer_close();
