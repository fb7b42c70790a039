// The program reset, the hard reset in its order, the cassette patches and the trap dispatch.
#include <cstring>

#include "ef9345/ef9345.h"
#include "machine/config.h"
#include "machine/machine.h"
#include "media/tape.h"
#include "support/machine_fixture.h"
#include "support/test_machine.h"
#include "system/ports.h"
#include "system/reset.h"
#include "system/scheduler.h"
#include "system/settings_file.h"
#include "system/tape_unit.h"
#include "system/vg5000.h"

namespace {

// Puts recognisable values into the shared machine, cpu, ef9345 and config records, runs one reset
// or trap, then compares what changed and what stayed. A hard reset is expected to wipe RAM and
// rebuild the timing, while a program reset restarts at the same PC but leaves memory and the
// checked registers alone. The trap tests enter either through z80_execute or by calling rom_trap
// with PC already set.
struct PatchedByte {
    uint16_t address;
    uint8_t value;
};

// The pairs at 0x3AA9, 0x3AF3 and 0x3B48 are the two-byte trap ED FE. No value here may equal the
// 0x5A filler of the next test, or its untouched count would come out too high.
constexpr PatchedByte kPatchedBytes[] = {
    {0x3A81, 0xC9}, {0x1E00, 0xAF}, {0x1E01, 0x1F}, {0x3AA9, 0xED}, {0x3AAA, 0xFE},
    {0x3AF3, 0xED}, {0x3AF4, 0xFE}, {0x3B48, 0xED}, {0x3B49, 0xFE},
};

TEST_F(MachineTest, HardResetPatchesBothImagesAndNothingElse)
{
    for (int version : {0, 1}) {
        config.rom_version = version;
        // Refilled on each pass, since the previous reset has already patched both images.
        std::memset(machine.rom_images, 0x5A, sizeof machine.rom_images);
        hard_reset(vg5000);
        EXPECT_EQ(machine.rom, machine.rom_images[version]);
        int patched = 0;
        for (int a = 0; a < kRomSize; ++a) {
            for (const PatchedByte& p : kPatchedBytes) {
                if (p.address == a) {
                    EXPECT_EQ(mem_read(cpu, a), p.value) << std::hex << a;
                    EXPECT_EQ(machine.rom_images[1 - version][a], p.value) << std::hex << a;
                    ++patched;
                }
            }
        }
        // Nine matches prove that each table address lies inside the ROM and was really compared.
        EXPECT_EQ(patched, 9);
        int untouched = 0;
        // Image 0 is the selected one on the first pass and the other one on the second, so both
        // roles are counted.
        for (int a = 0; a < kRomSize; ++a)
            untouched += machine.rom_images[0][a] == 0x5A;
        EXPECT_EQ(untouched, kRomSize - 9);
    }
}

// The comparison can only hold if the fixture hands over images that are already patched; the call
// then writes the same bytes again.
TEST_F(MachineTest, RomPatchIsIdempotent)
{
    uint8_t before[2][kRomSize];
    std::memcpy(before, machine.rom_images, sizeof before);
    rom_patch(vg5000);
    EXPECT_EQ(std::memcmp(before, machine.rom_images, sizeof before), 0);
}

TEST_F(MachineTest, HardResetPowersOnTheMachine)
{
    std::memset(machine.ram, 0x55, sizeof machine.ram);
    std::memset(&machine.ports[0x80], 0x00, 8);
    machine.ports[0x07] = machine.ports[0x08] = 0;
    machine.irq_cycles = machine.line_cycles = machine.blink_cycles = 77;
    machine.line_number = 12;
    machine.irq_period = machine.blink_period = machine.line_period = 1;
    machine.sound_level = true;
    machine.blink_phase = true;
    ef9345.busy = 300;
    cpu.SP = 0x1234;
    cpu.iff = 0x09;
    // A clock other than the default 4000 shows that the line period is recomputed from config:
    // 8000 * 20 / 31 gives 5161 in integer division, where 4000 would give 2580.
    config.cpu_khz = 8000;

    hard_reset(vg5000);

    EXPECT_EQ(cpu.PC, 0x0033);
    EXPECT_EQ(cpu.SP, 0xF000);
    EXPECT_EQ(cpu.iff, 0);
    int nonzero = 0;
    for (uint8_t b : machine.ram)
        nonzero += b != 0;
    EXPECT_EQ(nonzero, 0);
    for (int r = 0; r < 8; ++r)
        EXPECT_EQ(port_in(vg5000, 0x80 + r), 0xFF);
    EXPECT_EQ(port_in(vg5000, 0x07), 0xFF);
    EXPECT_EQ(port_in(vg5000, 0x08), 0xFF);
    EXPECT_EQ(machine.irq_cycles, 0);
    EXPECT_EQ(machine.line_cycles, 0);
    EXPECT_EQ(machine.blink_cycles, 0);
    EXPECT_EQ(machine.line_number, 0);
    EXPECT_EQ(machine.irq_period, 80000);
    EXPECT_EQ(machine.blink_period, 2000000);
    EXPECT_EQ(machine.line_period, 5161);
    EXPECT_FALSE(machine.sound_level);
    EXPECT_TRUE(machine.blink_phase); // no reset touches the flip-flop
    EXPECT_EQ(ef9345.busy, 0);
    EXPECT_GE(front_end_calls.status, 1);
}

TEST_F(MachineTest, HardResetKeepsThePauseState)
{
    for (int32_t paused : {0, 1}) {
        run_state.paused = paused;
        // Cleared on each pass so that the count of 2 belongs to a single reset, even when the
        // machine was paused already.
        front_end_calls = {};
        hard_reset(vg5000);
        EXPECT_EQ(run_state.paused, paused);
        EXPECT_EQ(front_end_calls.pause_mark, 2); // paused during the reset, then restored
    }
}

TEST_F(MachineTest, HardResetRunsOnTheOnlyLoadedImage)
{
    machine.rom_usable[0] = false;
    machine.rom_usable[1] = true;
    config.rom_version = 0;
    hard_reset(vg5000);
    EXPECT_EQ(machine.rom, machine.rom_images[1]);
    // The fallback is written back to config, which is why the second half has to set version 0
    // again.
    EXPECT_EQ(config.rom_version, 1);

    machine.rom_usable[0] = true;
    config.rom_version = 0;
    hard_reset(vg5000);
    EXPECT_EQ(machine.rom, machine.rom_images[0]);
}

TEST_F(MachineTest, ProgramResetRestartsBasicAndKeepsMemory)
{
    mem_write(cpu, 0x4000, 0x12);
    mem_write(cpu, 0x7FFF, 0x34);
    ef9345.vram[100] = 0x56;
    cpu.SP = 0x7000;
    cpu.AF = 0xABCD;
    cpu.iff = 0x09;
    machine.irq_cycles = 500;
    machine.line_number = 7;
    machine.blink_phase = true;
    machine.sound_level = true;
    ef9345.busy = 40;
    // Port 0x83 is in the 0x80-0x87 group that a reset returns to 0xFF; 0x12 lies outside it.
    machine.ports[0x83] = 0x00;
    machine.ports[0x12] = 0x99;

    program_reset(vg5000);

    EXPECT_EQ(cpu.PC, 0x0033);
    EXPECT_EQ(cpu.SP, 0x7000);
    EXPECT_EQ(cpu.AF, 0xABCD);
    EXPECT_EQ(cpu.iff, 0x09);
    EXPECT_EQ(mem_read(cpu, 0x4000), 0x12);
    EXPECT_EQ(mem_read(cpu, 0x7FFF), 0x34);
    EXPECT_EQ(ef9345.vram[100], 0x56);
    EXPECT_EQ(machine.irq_cycles, 0);
    EXPECT_EQ(machine.line_number, 0);
    EXPECT_FALSE(machine.sound_level);
    EXPECT_TRUE(machine.blink_phase);
    // Unlike the hard reset, which clears it to 0, this one leaves the video chip's busy count
    // running.
    EXPECT_EQ(ef9345.busy, 40);
    EXPECT_EQ(machine.ports[0x83], 0xFF);
    EXPECT_EQ(machine.ports[0x12], 0x99); // other latches are kept
}

TEST_F(MachineTest, TrapOutsideTheRomRoutinesIsATwoByteNoOp)
{
    poke(0x5000, {0xED, 0xFE, 0x3E, 0x07}); // trap ; LD A,7
    cpu.PC = 0x5000;
    cpu.AF = 0x1234;
    cpu.iff = 0;
    const Vg5000Cpu before = cpu;
    // After the trap's 8 cycles one cycle of the budget is left, enough to start the load, which
    // then runs whole: PC goes 0x5000, 0x5002, 0x5004. The load changes no flags, so the F check
    // speaks for the trap.
    z80_execute(cpu, 9); // the trap (8 cycles, the chip's ED FE), then LD A,7
    EXPECT_EQ(cpu.PC, 0x5004);
    EXPECT_EQ(cpu.A, 0x07);
    EXPECT_EQ(cpu.F, before.F);
    EXPECT_EQ(cpu.SP, before.SP);
}

TEST_F(MachineTest, SyncTrapAlwaysSucceedsWithoutATape)
{
    tape_unload(vg5000);
    // Just past the trap patched in at 0x3AF3, where PC stands once its two bytes have been
    // fetched.
    cpu.PC = 0x3AF5;
    cpu.AF = 0xFFFF;
    rom_trap(cpu);
    EXPECT_EQ(cpu.PC, 0x3B47);
    EXPECT_EQ(cpu.AF, 0x0000);
}

// An unchanged PC and AF let the ROM code after the trap carry on as if it had not been there.
TEST_F(MachineTest, ByteTrapsWithoutATapeLeavePcForTheRomRoutine)
{
    tape_unload(vg5000);
    for (uint16_t pc : {kTrapWriteByte, kTrapReadByte}) {
        cpu.PC = pc;
        cpu.AF = 0x4142;
        rom_trap(cpu);
        EXPECT_EQ(cpu.PC, pc);
        EXPECT_EQ(cpu.AF, 0x4142);
    }
    EXPECT_EQ(front_end_calls.warnings, 0);
}

} // namespace
