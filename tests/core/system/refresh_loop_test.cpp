// The screen refresh loop run by its trap against the same loop run by the processor: with
// the BASIC ROM typing and scrolling, in steps of several sizes, every register (R, Q and WZ
// included), the cycle count, RAM, the video chip and the picture stay identical.
#include "system/refresh_loop.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "devices/key_sim.h"
#include "ef9345/ef9345.h"
#include "ef9345/screen_buffer.h"
#include "ef9345/screen_text.h"
#include "machine/front_end.h"
#include "machine/machine.h"
#include "support/basic_boot.h"
#include "support/test_machine.h"
#include "system/key_sim_steps.h"
#include "system/scheduler.h"
#include "system/vg5000.h"
#include "z80/z80.h"

namespace {

template <typename T>
void append(std::vector<uint8_t>& out, const T& value)
{
    const auto* p = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), p, p + sizeof value);
}

// Everything the loop can touch or that follows from it.
std::vector<uint8_t> machine_state(int64_t clock_start)
{
    std::vector<uint8_t> s;
    const Z80Cpu& z = cpu;
    for (uint16_t v : {z.AF, z.BC, z.DE, z.HL, z.IX, z.IY, z.PC, z.SP, z.WZ})
        append(s, v);
    for (uint8_t v : {z.iff, z.I, z.R, z.Q})
        append(s, v);
    append(s, machine.cycle_clock - clock_start);
    s.insert(s.end(), machine.ram, machine.ram + sizeof machine.ram);
    s.insert(s.end(), ef9345.reg, ef9345.reg + sizeof ef9345.reg);
    s.insert(s.end(), ef9345.vram, ef9345.vram + sizeof ef9345.vram);
    append(s, ef9345.busy);
    append(s, ef9345.status);
    const auto* pixels = reinterpret_cast<const uint8_t*>(screen.pixels);
    s.insert(s.end(), pixels, pixels + sizeof screen.pixels);
    return s;
}

struct Typed {
    std::vector<std::vector<uint8_t>> states; // after each typing window
    std::vector<std::string> rows;            // the screen at the end
};

// Boots BASIC, then types `text` in windows of `window` steps of `step` cycles; `trapped`
// false puts the ROM's own IN A,(CFh) back on the loop's poll.
Typed run(bool trapped, int32_t step, int window, const std::string& text)
{
    machine.blink_phase = false; // a hard reset leaves the flip-flop as it was
    boot_basic();
    uint8_t* image = machine.rom_images[1];
    EXPECT_TRUE(image[kRefreshPoll] == 0xED && image[kRefreshPoll + 1] == 0xFE);
    if (!trapped)
        std::memcpy(image + kRefreshPoll, kRefreshLoopBytes + (kRefreshPoll - kRefreshLoopStart),
                    2);
    Typed r;
    const int64_t start = machine.cycle_clock; // hard resets leave the count running
    key_sim_from_text(key_sim, run_state, reinterpret_cast<const uint8_t*>(text.data()),
                      static_cast<int32_t>(text.size()));
    for (int guard = 0; run_state.key_sim_state != KeySimState::none && guard < 200000; ++guard) {
        key_sim_begin(vg5000);
        for (int i = 0; i < window; ++i)
            run_cycles(vg5000, step);
        key_sim_end(vg5000);
        r.states.push_back(machine_state(start));
    }
    for (int i = 0; i < 50000 / step * 40; ++i) // a few frames more: the last refresh
        run_cycles(vg5000, step);
    r.states.push_back(machine_state(start));
    r.rows = screen_text_rows(ef9345);
    rom_patch(vg5000);
    return r;
}

TEST(RefreshLoop, RunsAsTheProcessorRunsIt)
{
    TARVIK_LOAD_BASIC_ROM();
    front_end = &kSilentFrontEnd;
    struct Case {
        int32_t step;     // cycles per run_cycles call
        int window;       // calls per typing window
        const char* text; // typed: the screen refreshes after every character
    };
    // clang-format off
    const Case cases[] = {
        {181, 400, "10 PRINT \"ONE\";A*1;B$\r20 PRINT \"TWO\"\rLIST\r"},
        {90, 900, "PRINT 1,2,3\r"},
        {7, 9000, "A=1\r"},
        {1, 40000, "B\r"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        const Typed native = run(true, c.step, c.window, c.text);
        const Typed processor = run(false, c.step, c.window, c.text);
        ASSERT_EQ(native.states.size(), processor.states.size());
        for (size_t i = 0; i < native.states.size(); ++i) {
            size_t at = 0;
            while (at < native.states[i].size() && native.states[i][at] == processor.states[i][at])
                ++at;
            ASSERT_TRUE(native.states[i] == processor.states[i])
                << "after window " << i << " at " << at << " " << int(native.states[i][at])
                << " vs " << int(processor.states[i][at]);
        }
        EXPECT_EQ(native.rows, processor.rows);
    }
    // The refreshes happened: the listing is on the screen.
    const Typed listed = run(true, 181, 400, "10 PRINT \"ONE\"\rLIST\r");
    bool found = false;
    for (const std::string& row : listed.rows)
        found = found || row.find("10 PRINT \"ONE\"") != std::string::npos;
    EXPECT_TRUE(found);
}

TEST(RefreshLoop, OnlyTheExpectedLoopIsTrapped)
{
    static uint8_t image[kRomSize];
    std::memcpy(image + kRefreshLoopStart, kRefreshLoopBytes, sizeof kRefreshLoopBytes);
    EXPECT_TRUE(refresh_loop_patch(image));
    EXPECT_EQ(image[kRefreshPoll], 0xED);
    EXPECT_EQ(image[kRefreshPoll + 1], 0xFE);
    EXPECT_TRUE(refresh_loop_patch(image)); // idempotent
    image[kRefreshLoopStart + 23] = 0xE9;   // another loop: left alone
    std::memcpy(image + kRefreshPoll, kRefreshLoopBytes + 4, 2);
    EXPECT_FALSE(refresh_loop_patch(image));
    EXPECT_EQ(image[kRefreshPoll], 0xDB);
}

} // namespace
