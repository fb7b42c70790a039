// Printer output: bytes appended unchanged, each line at its carriage return; lines dropped
// while the file cannot be written, which is said once; only a regular file is written.
#include "devices/printer.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "machine/front_end.h"
#include "machine/machine.h"
#include "support/scratch_dir.h"
#include "support/test_machine.h"
#include "system/ports.h"
#include "system/settings_file.h"
#include "system/vg5000.h"
#include "text/messages.h"

namespace {

std::vector<std::string> notices;  // what the printer said, with the field filled
FrontEnd noting = kSilentFrontEnd; // keeps the notices

class Printer : public ::testing::Test {
protected:
    ScratchDir dir;
    std::string file;
    void SetUp() override
    {
        start_dir = dir.path + "/";
        file = start_dir + "tarvik-printer.txt";
        front_end = &kSilentFrontEnd;
        printer_port = PrinterPort{}; // no failure said yet, whatever ran before
        text_language = 1;
        notices.clear();
        noting = kSilentFrontEnd;
        noting.post_notice = [](void*, MsgWith m, const char* detail) {
            notices.push_back(message_with(m, detail));
        };
        front_end = &noting;
    }
    void TearDown() override
    {
        printer_close(printer_port, *vg5000.front_end);
        start_dir.clear();
        front_end = &kSilentFrontEnd;
    }
};

TEST_F(Printer, AppendsAndClosesAfterEachCarriageReturn)
{
    write_file(file, {'o', 'l', 'd', 0x0D});
    port_out(vg5000, 0x11, 'A');    // through the port map, as the ROM prints
    port_out(vg5000, 0x0111, 0x0D); // only the low address byte selects the printer
    EXPECT_EQ(read_file(file), (std::vector<uint8_t>{'o', 'l', 'd', 0x0D, 'A', 0x0D}));

    // Closed after the 0x0D: deleting the file between two lines makes the next byte create it.
    std::filesystem::remove(file);
    printer_write_byte(printer_port, *vg5000.front_end, 0x0A);
    printer_write_byte(printer_port, *vg5000.front_end, 0xE9); // no translation of any byte
    printer_close(printer_port,
                  *vg5000.front_end); // a line without carriage return reaches the file at exit
    EXPECT_EQ(read_file(file), (std::vector<uint8_t>{0x0A, 0xE9}));
    printer_close(printer_port, *vg5000.front_end); // closing twice is harmless
}

TEST_F(Printer, BytesAreDroppedWhileTheFileCannotBeOpened)
{
    start_dir = dir.path + "/missing/";
    printer_write_byte(printer_port, *vg5000.front_end, 'X');
    printer_write_byte(printer_port, *vg5000.front_end, 0x0D);
    std::filesystem::create_directory(dir.path + "/missing");
    printer_write_byte(printer_port, *vg5000.front_end, 'Y'); // every later byte tries again
    printer_write_byte(printer_port, *vg5000.front_end, 0x0D);
    EXPECT_EQ(read_file(dir.path + "/missing/tarvik-printer.txt"),
              (std::vector<uint8_t>{'Y', 0x0D}));
    EXPECT_EQ(notices, std::vector<std::string>{"The printer could not write: " + dir.path +
                                                "/missing/tarvik-printer.txt: No such file or "
                                                "directory"});
}

// A folder of the printer file's name is not written; the failure is said once for the lines
// lost one after the other, and again after a line was written in between.
TEST_F(Printer, OnlyARegularFileIsWrittenAndAFailureIsSaidOnce)
{
    std::filesystem::create_directory(file);
    for (uint8_t c : std::vector<uint8_t>{'A', 0x0D, 'B', 0x0D})
        printer_write_byte(printer_port, *vg5000.front_end, c);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], "The printer could not write: " + file + ": Is a directory");
    EXPECT_TRUE(printer_lost(printer_port));
    EXPECT_TRUE(std::filesystem::is_empty(file));

    std::filesystem::remove(file);
    printer_write_byte(printer_port, *vg5000.front_end, 'C');
    printer_write_byte(printer_port, *vg5000.front_end, 0x0D);
    EXPECT_EQ(read_file(file), (std::vector<uint8_t>{'C', 0x0D}));
    std::filesystem::remove(file);
    std::filesystem::create_directory(file);
    printer_write_byte(printer_port, *vg5000.front_end, 'D');
    printer_close(printer_port, *vg5000.front_end);
    EXPECT_EQ(notices.size(), 2u);
}

} // namespace
