// Printer output appended to the printer file.
#include "devices/printer.h"

#include <cstdio>
#include <string>

#include "media/user_folders.h"

namespace {
constexpr uint8_t kCarriageReturn = 0x0D;
} // namespace

void printer_open()
{
    if (printer_port.file != nullptr)
        return;
    const std::string path = data_file(kPrinterFileName);
    printer_port.file = std::fopen(path.c_str(), "ab");
}

void printer_write_byte(uint8_t value)
{
    printer_open();
    if (printer_port.file == nullptr)
        return;
    std::fputc(value, printer_port.file);
    if (value == kCarriageReturn)
        printer_close();
}

void printer_close()
{
    if (printer_port.file == nullptr)
        return;
    std::fclose(printer_port.file);
    printer_port.file = nullptr;
}
