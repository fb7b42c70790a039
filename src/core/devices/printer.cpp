// Printer output appended to the printer file.
#include "devices/printer.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "machine/front_end.h"
#include "media/file_append.h"
#include "media/user_folders.h"

namespace {
constexpr uint8_t kCarriageReturn = 0x0D;

void append_line()
{
    if (printer_port.line.empty())
        return;
    const std::string path = data_file(kPrinterFileName);
    if (file_append(path.c_str(), printer_port.line.data(), printer_port.line.size())) {
        printer_port.failing = false;
    } else {
        printer_port.any_lost = true;
        if (!printer_port.failing) {
            const std::string why = path + ": " + std::strerror(errno);
            front_end_post_notice(*front_end, MsgWith::printer_failed, why.c_str());
        }
        printer_port.failing = true;
    }
    printer_port.line.clear();
}
} // namespace

void printer_write_byte(uint8_t value)
{
    printer_port.line.push_back(static_cast<char>(value));
    if (value == kCarriageReturn || printer_port.line.size() >= size_t(kPrinterLineMost))
        append_line();
}

void printer_close()
{
    append_line();
}

bool printer_lost()
{
    return printer_port.any_lost;
}
