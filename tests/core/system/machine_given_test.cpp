// The system's functions work on the machine they are given: a second machine, made beside
// the process's, is read and changed while the process's stays as it was.
#include <cstring>
#include <memory>
#include <vector>

#include "support/machine_fixture.h"
#include "support/scratch_dir.h"
#include "support/test_machine.h"
#include "system/basic_entry.h"
#include "system/ports.h"
#include "system/reset.h"
#include "system/settings_file.h"
#include "system/snapshot.h"
#include "system/vg5000.h"

namespace {

constexpr uint16_t kProgramStart = 0x488E; // BASIC's pointer to the program's first line
constexpr uint16_t kProgramEnd = 0x49D8;   // its pointer past the program's end
constexpr int kSnapshotRam = 28;           // where the RAM block starts in a snapshot

class MachineGiven : public MachineTest {
protected:
    void poke_other(uint16_t address, std::vector<uint8_t> bytes)
    {
        std::memcpy(other->machine.ram + (address - kRamBase), bytes.data(), bytes.size());
    }
    std::unique_ptr<Vg5000> other = std::make_unique<Vg5000>();
};

TEST_F(MachineGiven, PortsAndTheProgramResetReachOnlyTheMachineGiven)
{
    port_out(*other, 0x80, 0x00);
    port_out(*other, 0x07, 0xFE);
    EXPECT_EQ(port_in(*other, 0x80), 0x00);
    EXPECT_EQ(port_in(*other, 0x01), 0xFE);
    EXPECT_EQ(port_in(vg5000, 0x80), 0xFF);
    EXPECT_EQ(port_in(vg5000, 0x01), 0xFF);

    other->cpu.PC = 0x5000;
    cpu.PC = 0x6000;
    program_reset(*other);
    EXPECT_EQ(other->cpu.PC, kWarmStart);
    EXPECT_EQ(other->machine.ports[0x80], 0xFF);
    EXPECT_EQ(cpu.PC, 0x6000);
}

TEST_F(MachineGiven, SettingsAreGatheredFromAndScatteredIntoTheMachineGiven)
{
    other->config.cpu_khz = 8000;
    other->debugger.breakpoint = 0x1234;
    SettingsFields f = settings_gather(*other);
    EXPECT_EQ(f.cpu_khz, 8000);
    EXPECT_EQ(f.breakpoint, 0x1234);
    EXPECT_EQ(settings_gather(vg5000).cpu_khz, 4000);

    f.ram_expansion = 2;
    std::strcpy(f.tape_path, "other.k7");
    settings_scatter(*other, f);
    EXPECT_EQ(other->config.ram_expansion, 2);
    EXPECT_STREQ(other->tape.path, "other.k7");
    EXPECT_EQ(config.ram_expansion, 0);
    EXPECT_STREQ(tape.path, "");
}

TEST_F(MachineGiven, TheProgramAndTheSnapshotAreTheMachineGivens)
{
    // A three-byte "program" between BASIC's pointers, in the other machine only.
    poke_other(kProgramStart, {0x00, 0x4A});
    poke_other(kProgramEnd, {0x03, 0x4A});
    poke_other(0x4A00, {1, 2, 3});
    EXPECT_EQ(basic_program_in_memory(*other), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(basic_program_in_memory(vg5000).empty());

    ScratchDir dir;
    ASSERT_TRUE(snapshot_save(*other, "other.mrx"));
    const std::vector<uint8_t> file = read_file("other.mrx");
    ASSERT_GE(file.size(), size_t(kSnapshotHeaderSize));
    EXPECT_EQ(file[kSnapshotRam + 0x4A00 - kRamBase + 1], 2);
    EXPECT_EQ(file[kSnapshotRam + kProgramEnd - kRamBase], 0x03);
}

} // namespace
