// The port map: low-byte decoding, latches, keyboard and joystick reads, sound level, the
// EF9345 protocol and the printer.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "devices/printer.h"
#include "ef9345/ef9345.h"
#include "machine/machine.h"
#include "support/machine_fixture.h"
#include "support/scratch_dir.h"
#include "support/test_machine.h"
#include "system/ports.h"
#include "system/reset.h"
#include "system/scheduler.h"
#include "system/settings_file.h"
#include "system/vg5000.h"

namespace {

TEST_F(MachineTest, EveryOutputIsLatched)
{
    port_out(vg5000, 0x1234, 0x56);
    EXPECT_EQ(machine.ports[0x34], 0x56);
    port_out(vg5000, 0xFF8F, 0x21);
    EXPECT_EQ(machine.ports[0x8F], 0x21);
}

TEST_F(MachineTest, KeyboardRowWrittenByAProgramStaysUntilProgramReset)
{
    port_out(vg5000, 0x80, 0x00);
    EXPECT_EQ(port_in(vg5000, 0x80), 0x00);
    EXPECT_EQ(port_in(vg5000, 0x7F80), 0x00); // high byte ignored
    EXPECT_EQ(port_in(vg5000, 0x81), 0xFF);
    program_reset(vg5000);
    EXPECT_EQ(port_in(vg5000, 0x80), 0xFF);
}

TEST_F(MachineTest, JoysticksReadAtTwoPortsEach)
{
    machine.ports[0x07] = 0xFE;
    machine.ports[0x08] = 0xEF;
    EXPECT_EQ(port_in(vg5000, 0x07), 0xFE);
    EXPECT_EQ(port_in(vg5000, 0x01), 0xFE);
    EXPECT_EQ(port_in(vg5000, 0x08), 0xEF);
    EXPECT_EQ(port_in(vg5000, 0x00), 0xEF);
}

TEST_F(MachineTest, OutputOnlyAndUnmappedPortsReadZero)
{
    for (uint16_t p : {0x8F, 0xAF, 0x12F, 0x02, 0x88, 0xFF}) {
        port_out(vg5000, p, 0x5A);
        EXPECT_EQ(port_in(vg5000, p), 0x00) << "port " << std::hex << p;
    }
    EXPECT_EQ(port_in(vg5000, 0x11), 0x00); // the printer port (not written here: it opens a file)
}

struct SoundCase {
    uint8_t value;
    int32_t level;
};

class SoundLevel : public MachineTest, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(SoundLevel, BitsZeroAndThreeDriveTheLevel)
{
    machine.sound_level = GetParam().level == 0;
    port_out(vg5000, 0xAF, GetParam().value);
    EXPECT_EQ(machine.sound_level, GetParam().level != 0);
}

INSTANTIATE_TEST_SUITE_P(Values, SoundLevel,
                         ::testing::Values(SoundCase{0x02, 0}, SoundCase{0x01, 1},
                                           SoundCase{0x08, 1}, SoundCase{0x09, 1},
                                           SoundCase{0xF6, 0}, SoundCase{0x00, 0}));

TEST_F(MachineTest, VideoDataPortUsesTheLatchedRegisterNumber)
{
    port_out(vg5000, 0x8F, 0x21);   // R1, no execute
    port_out(vg5000, 0x11CF, 0x9C); // decodes as 0xCF
    EXPECT_EQ(ef9345.reg[1], 0x9C);
    port_out(vg5000, 0xCF, 0x9D); // the latch keeps its value
    EXPECT_EQ(ef9345.reg[1], 0x9D);
    EXPECT_EQ(port_in(vg5000, 0xCF), 0x9D);

    port_out(vg5000, 0x8F, 0x20); // status
    ef9345.busy = 5;
    EXPECT_EQ(port_in(vg5000, 0xCF) & 0x80, 0x80);
    ef9345.busy = 0;
    EXPECT_EQ(port_in(vg5000, 0xCF) & 0x80, 0x00);
}

// A program polling the status register sees the chip free as soon as its busy time has
// passed within a run_cycles call, not only after the call.
TEST_F(MachineTest, StatusPollSeesTheBusyTimeRunOutWithinACall)
{
    poke(0x5000, {
                     0x3E, 0x20, // LD A,20h
                     0xD3, 0x8F, // OUT (8Fh),A      status register
                     0x0E, 0x00, // LD C,0
                     0x0C,       // INC C            one read more
                     0xDB, 0xCF, // IN A,(CFh)       read at cycles 40, 69, 98, 127 of the call
                     0xB7,       // OR A
                     0xFA, 0x06, 0x50, // JP M,5006h
                     0x76,             // HALT
                 });
    cpu.PC = 0x5000;
    ef9345.busy = 100;
    run_cycles(vg5000, 2000);
    EXPECT_EQ(cpu.C, 4);       // busy at 40, 69 and 98 cycles, free at 127
    EXPECT_EQ(cpu.PC, 0x500D); // on the HALT
    EXPECT_LE(ef9345.busy, 0);

    // Outside a call, an access changes nothing of the countdown.
    ef9345.busy = 7;
    port_in(vg5000, 0xCF);
    EXPECT_EQ(ef9345.busy, 7);
}

TEST_F(MachineTest, PrinterPortAppendsToThePrinterFile)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tarvik_ports_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string saved = start_dir;
    start_dir = dir.string() + "/";
    printer_close(printer_port, *vg5000.front_end);

    port_out(vg5000, 0x11, 0x41);
    port_out(vg5000, 0x11, 0x0D);
    EXPECT_EQ(read_text(dir / "tarvik-printer.txt"), "A\r");

    printer_close(printer_port, *vg5000.front_end);
    start_dir = saved;
    std::filesystem::remove_all(dir);
}

} // namespace
