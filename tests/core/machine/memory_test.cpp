// The memory map: ROM below 0x4000, RAM up to ram_top, 0x00 above it.
#include <cstring>

#include "machine/config.h"
#include "machine/machine.h"
#include "support/machine_fixture.h"
#include "support/test_machine.h"
#include "system/reset.h"
#include "system/settings_file.h"
#include "system/vg5000.h"

namespace {

struct RamCase {
    int32_t expansion; // MachineConfig.ram_expansion
    int32_t top;       // expected ram_top
    uint16_t last_ram; // highest address that must behave as RAM
};

class MemoryMap : public MachineTest, public ::testing::WithParamInterface<RamCase> {};

TEST_P(MemoryMap, RamAnswersUpToTopAndNothingAbove)
{
    const RamCase c = GetParam();
    config.ram_expansion = c.expansion;
    // The new setting takes effect through this call, which sets ram_top without a hard reset, so
    // it has to precede the checks below.
    machine_select_ram(machine, cpu, config);
    ASSERT_EQ(machine.ram_top, c.top);

    mem_write(cpu, 0x4000, 0x11);
    // Array index is address minus 0x4000, so the first RAM address lands in element 0.
    EXPECT_EQ(machine.ram[0], 0x11);
    mem_write(cpu, c.last_ram, 0x22);
    EXPECT_EQ(mem_read(cpu, c.last_ram), 0x22);
    EXPECT_EQ(machine.ram[c.last_ram - 0x4000], 0x22);

    // With last_ram at 0xFFFF, adding 1 would wrap to 0 in uint16_t and above - 0x4000 would be a
    // negative index.
    if (c.last_ram != 0xFFFF) {
        const uint16_t above = c.last_ram + 1;
        machine.ram[above - 0x4000] = 0x33; // present in the array, not reachable
        EXPECT_EQ(mem_read(cpu, above), 0x00);
        // 0x44 differs from the 0x33 already stored, so a write that got through would show in the
        // array.
        mem_write(cpu, above, 0x44);
        EXPECT_EQ(machine.ram[above - 0x4000], 0x33);
        EXPECT_EQ(mem_read(cpu, 0xFFFF), 0x00);
    }
}

// For expansion 1 the last RAM byte is ram[0x7FFF], and the probe above it uses address 0xC000,
// ram[0x8000].
INSTANTIATE_TEST_SUITE_P(Expansions, MemoryMap,
                         ::testing::Values(RamCase{0, 0x7FFF, 0x7FFF}, RamCase{1, 0xBFFF, 0xBFFF},
                                           RamCase{2, 0xFFFF, 0xFFFF},
                                           // a value outside the setting's range: standard RAM
                                           RamCase{3, 0x7FFF, 0x7FFF},
                                           RamCase{-1, 0x7FFF, 0x7FFF}));

TEST_F(MachineTest, RomIsReadOnlyAndShowsItsPatches)
{
    // Stored straight into the image, because mem_write leaves addresses below 0x4000 unchanged.
    machine.rom_images[1][0x0100] = 0x5A;
    EXPECT_EQ(mem_read(cpu, 0x0100), 0x5A);
    mem_write(cpu, 0x0100, 0x00);
    mem_write(cpu, 0x3FFF, 0x77);
    EXPECT_EQ(machine.rom_images[1][0x0100], 0x5A);
    EXPECT_EQ(machine.rom_images[1][0x3FFF], 0x00);
    EXPECT_EQ(mem_read(cpu, 0x3A81), 0xC9); // patched by the hard reset
}

TEST_F(MachineTest, RomChoiceWaitsForTheNextHardReset)
{
    // A different byte in each image tells which one answers the read.
    machine.rom_images[0][0x0004] = 0x10;
    machine.rom_images[1][0x0004] = 0x11;
    config.rom_version = 0;
    EXPECT_EQ(mem_read(cpu, 0x0004), 0x11);
    hard_reset(vg5000);
    EXPECT_EQ(mem_read(cpu, 0x0004), 0x10);
}

} // namespace
