// Printer output: bytes appended unchanged, the file closed after each carriage return and
// opened again by the next byte, bytes dropped while it cannot be opened.
#include "devices/printer.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "machine/machine.h"
#include "support/scratch_dir.h"
#include "system/ports.h"
#include "system/settings_file.h"

namespace {

class Printer : public ::testing::Test {
protected:
    ScratchDir dir;
    std::string file;
    void SetUp() override
    {
        start_dir = dir.path + "/";
        file = start_dir + "tarvik-printer.txt";
    }
    void TearDown() override
    {
        printer_close();
        start_dir.clear();
    }
};

TEST_F(Printer, AppendsAndClosesAfterEachCarriageReturn)
{
    write_file(file, {'o', 'l', 'd', 0x0D});
    port_out(0x11, 'A');    // through the port map, as the ROM prints
    port_out(0x0111, 0x0D); // only the low address byte selects the printer
    EXPECT_EQ(read_file(file), (std::vector<uint8_t>{'o', 'l', 'd', 0x0D, 'A', 0x0D}));

    // Closed after the 0x0D: deleting the file between two lines makes the next byte create it.
    std::filesystem::remove(file);
    printer_write_byte(0x0A);
    printer_write_byte(0xE9); // no translation of any byte
    printer_close();          // a line without carriage return reaches the file at exit
    EXPECT_EQ(read_file(file), (std::vector<uint8_t>{0x0A, 0xE9}));
    printer_close(); // closing twice is harmless
}

TEST_F(Printer, BytesAreDroppedWhileTheFileCannotBeOpened)
{
    start_dir = dir.path + "/missing/";
    printer_write_byte('X');
    printer_write_byte(0x0D);
    std::filesystem::create_directory(dir.path + "/missing");
    printer_write_byte('Y'); // every later byte tries again
    printer_write_byte(0x0D);
    EXPECT_EQ(read_file(dir.path + "/missing/tarvik-printer.txt"),
              (std::vector<uint8_t>{'Y', 0x0D}));
}

} // namespace
