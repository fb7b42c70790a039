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

void append_line(PrinterPort& printer_port, const FrontEnd& front_end)
{
    if (printer_port.line.empty())
        return;
    const std::string path = data_file(kPrinterFileName);
    if (file_append(path.c_str(), printer_port.line.data(), printer_port.line.size())) {
        printer_port.failing = false;
    } else {
        // Unlike failing, this stays set after a later append succeeds.
        printer_port.any_lost = true;
        // Only the first failure of a run posts a notice; a successful append clears failing, so
        // the next failure is reported again.
        if (!printer_port.failing) {
            const std::string why = path + ": " + std::strerror(errno);
            front_end_post_notice(front_end, MsgWith::printer_failed, why.c_str());
        }
        printer_port.failing = true;
    }
    // Cleared after a failure too: the text is dropped, not retried, so the gathered line cannot
    // grow past kPrinterLineMost.
    printer_port.line.clear();
}
} // namespace

void printer_write_byte(PrinterPort& printer_port, const FrontEnd& front_end, uint8_t value)
{
    // Pushed before the test, so the carriage return is appended as part of its own line.
    printer_port.line.push_back(static_cast<char>(value));
    if (value == kCarriageReturn || printer_port.line.size() >= size_t(kPrinterLineMost))
        append_line(printer_port, front_end);
}

void printer_close(PrinterPort& printer_port, const FrontEnd& front_end)
{
    append_line(printer_port, front_end);
}

bool printer_lost(const PrinterPort& printer_port)
{
    return printer_port.any_lost;
}
