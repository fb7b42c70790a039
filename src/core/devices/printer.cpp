// Printer output appended to the printer file.
#include "devices/printer.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "machine/front_end.h"
#include "media/file_append.h"
#include "media/user_folders.h"

namespace {
std::string printer_line;      // bytes printed since the last append
bool printer_failing = false;  // the last append failed (and was said)
bool printer_any_lost = false; // some printed text could not be written
constexpr uint8_t kCarriageReturn = 0x0D;

void append_line()
{
    if (printer_line.empty())
        return;
    const std::string path = data_file(kPrinterFileName);
    if (file_append(path.c_str(), printer_line.data(), printer_line.size())) {
        printer_failing = false;
    } else {
        printer_any_lost = true;
        if (!printer_failing) {
            const std::string why = path + ": " + std::strerror(errno);
            front_end.post_notice(MsgWith::printer_failed, why.c_str());
        }
        printer_failing = true;
    }
    printer_line.clear();
}
} // namespace

void printer_write_byte(uint8_t value)
{
    printer_line.push_back(static_cast<char>(value));
    if (value == kCarriageReturn || printer_line.size() >= size_t(kPrinterLineMost))
        append_line();
}

void printer_close()
{
    append_line();
}

bool printer_lost()
{
    return printer_any_lost;
}
