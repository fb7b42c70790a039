// The printer port: every byte written to port 0x11 is appended to the data folder's
// "tarvik-printer.txt" exactly as sent. The bytes of a line are gathered and appended at its
// carriage return (or every kPrinterLineMost bytes, and at exit), so every completed line is
// in the file; each append goes through file_append (media/file_append.h): only a regular
// file is written, every write is checked. A line that cannot be written is lost, and said
// once (front_end.post_notice, with the file and the reason) until a line is written again;
// each later line tries again.
//
// Functions: printer_write_byte, printer_close, printer_lost.
//
//   printer_write_byte(m.printer_port, *m.front_end, 'A');
//   printer_write_byte(m.printer_port, *m.front_end, 0x0D);   // the line "A\r" is appended
//   printer_close(m.printer_port, *m.front_end);   // at exit: a line without its CR too
#pragma once

#include <cstdint>
#include <string>

constexpr char kPrinterFileName[] = "tarvik-printer.txt"; // in the data folder
constexpr int kPrinterLineMost = 4096; // bytes gathered at most before they are appended

struct PrinterPort {
    std::string line;      // bytes printed since the last append
    bool failing = false;  // the last append failed (and was said)
    bool any_lost = false; // some printed text could not be written
};

struct FrontEnd;

// A byte written to the port; a failed append is said through `front_end`.
void printer_write_byte(PrinterPort& printer_port, const FrontEnd& front_end, uint8_t value);
// Appends what is gathered (the end of the program).
void printer_close(PrinterPort& printer_port, const FrontEnd& front_end);
// True when some printed text could not be written since the port was created.
bool printer_lost(const PrinterPort& printer_port);
