// Two machines at once, each in a thread of its own: one types and runs a BASIC program that
// draws and scrolls, the other loads a tape. Each must end exactly where the same work ends
// when it runs alone, with nothing shared between the two (ThreadSanitizer runs this test in
// `make test-tsan`).
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "devices/key_sim.h"
#include "ef9345/screen_text.h"
#include "machine/config.h"
#include "support/shared_data.h"
#include "support/test_machine.h"
#include "system/key_sim_steps.h"
#include "system/reset.h"
#include "system/rom_images.h"
#include "system/scheduler.h"
#include "system/tape_unit.h"
#include "system/vg5000.h"

namespace {

// What a machine ends with: the processor's registers, RAM, video memory and registers, and
// the picture.
struct Outcome {
    std::vector<uint8_t> registers;
    std::vector<uint8_t> ram;
    std::vector<uint8_t> video;
    std::vector<uint32_t> picture;
};

Outcome outcome_of(const Vg5000& m)
{
    Outcome o;
    const auto* regs = reinterpret_cast<const uint8_t*>(&m.cpu);
    o.registers.assign(regs, regs + Z80_SNAPSHOT_BYTES);
    o.registers.push_back(static_cast<uint8_t>(m.cpu.WZ));
    o.registers.push_back(static_cast<uint8_t>(m.cpu.WZ >> 8));
    o.ram.assign(m.machine.ram, m.machine.ram + kRamSize);
    o.video.assign(m.ef9345.vram, m.ef9345.vram + kVramSize);
    o.video.insert(o.video.end(), m.ef9345.reg, m.ef9345.reg + 8);
    o.video.insert(o.video.end(),
                   {m.ef9345.tgs, m.ef9345.mat, m.ef9345.pat, m.ef9345.dor, m.ef9345.ror});
    o.picture.assign(m.screen.pixels, m.screen.pixels + kScreenWidth * kScreenHeight);
    return o;
}

// One frame of emulated time, a row step at a time.
void run_frame(Vg5000& m)
{
    for (int row = 0; row < kRowSteps; ++row)
        run_cycles(m, m.machine.line_period);
}

// A machine on BASIC 1.1, booted to its prompt.
std::unique_ptr<Vg5000> booted_machine(const std::string& roms)
{
    auto m = std::make_unique<Vg5000>();
    const RomLoadReport report = rom_load_images(*m, roms.c_str());
    EXPECT_TRUE(report.usable[1]) << report.message;
    m->config.rom_version = 1;
    hard_reset(*m);
    for (int frame = 0; frame < 150; ++frame)
        run_frame(*m);
    return m;
}

// Types `text` as the typing engine does, a frame at a time, then runs `frames` more.
void type_then_run(Vg5000& m, const std::string& text, int frames)
{
    key_sim_from_text(m.key_sim, m.run_state, reinterpret_cast<const uint8_t*>(text.data()),
                      static_cast<int32_t>(text.size()));
    while (m.run_state.key_sim_state == KeySimState::text_left) {
        key_sim_frame(m);
    }
    for (int frame = 0; frame < frames; ++frame)
        run_frame(m);
}

const char kProgram[] = "10 FOR I=1 TO 40:PRINT I;I*I;TAB(20);\"*\":NEXT\r"
                        "20 INIT 3:CURSORX 10:PRINT \"VG5000\"\r"
                        "RUN\r";

void program_work(Vg5000& m)
{
    type_then_run(m, kProgram, 200);
}

void tape_work(Vg5000& m, const std::string& tape)
{
    ASSERT_TRUE(tape_load_path(m, tape.c_str()));
    type_then_run(m, "CLOAD\r", 600);
}

TEST(MachinesInThreads, EachEndsAsTheSameWorkDoesAlone)
{
    const std::string roms = shared_path("roms");
    const std::string tape = shared_path("tapes/mabool.k7");
    TARVIK_REQUIRE_SHARED(shared_path("roms/vg5k11.bin"));
    TARVIK_REQUIRE_SHARED(tape);

    auto program_alone = booted_machine(roms);
    program_work(*program_alone);
    auto tape_alone = booted_machine(roms);
    tape_work(*tape_alone, tape);

    auto program_threaded = booted_machine(roms);
    auto tape_threaded = booted_machine(roms);
    std::thread program_thread([&] { program_work(*program_threaded); });
    std::thread tape_thread([&] { tape_work(*tape_threaded, tape); });
    program_thread.join();
    tape_thread.join();

    const Outcome a = outcome_of(*program_alone), b = outcome_of(*program_threaded);
    EXPECT_EQ(a.registers, b.registers);
    EXPECT_EQ(a.ram, b.ram);
    EXPECT_EQ(a.video, b.video);
    EXPECT_EQ(a.picture, b.picture);
    const Outcome c = outcome_of(*tape_alone), d = outcome_of(*tape_threaded);
    EXPECT_EQ(c.registers, d.registers);
    EXPECT_EQ(c.ram, d.ram);
    EXPECT_EQ(c.video, d.video);
    EXPECT_EQ(c.picture, d.picture);
    // Each work did what it is for: the program drew its last line, the tape was read.
    std::string program_screen, tape_screen;
    for (const std::string& row : screen_text_rows(program_threaded->ef9345))
        program_screen += row + "\n";
    for (const std::string& row : screen_text_rows(tape_threaded->ef9345))
        tape_screen += row + "\n";
    EXPECT_NE(program_screen.find("VG5000"), std::string::npos) << program_screen;
    EXPECT_GT(tape_threaded->tape.position, 0) << tape_screen;
    EXPECT_NE(a.ram, c.ram);
}

} // namespace
