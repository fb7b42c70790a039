// The settings file, the key file and a snapshot are written byte for byte as the first
// release wrote them: fixtures/ holds the three files that release wrote from the state set
// here, and the current writers must give the same bytes — but for the snapshot's digest,
// which lies in spare bytes the first release wrote as zeros and never read.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "debugger/debugger.h"
#include "devices/display.h"
#include "devices/key_sim.h"
#include "devices/keyboard.h"
#include "devices/sound_out.h"
#include "ef9345/ef9345.h"
#include "ef9345/render_tracking.h"
#include "ef9345/screen_buffer.h"
#include "machine/config.h"
#include "machine/machine.h"
#include "media/tape.h"
#include "support/scratch_dir.h"
#include "support/test_machine.h"
#include "system/settings_file.h"
#include "system/snapshot.h"
#include "system/vg5000.h"
#include "text/messages.h"
#include "z80/z80.h"

namespace {

namespace fs = std::filesystem;

// The digest's mark and value, in the spare bytes after the palette.
constexpr size_t kSpareDigest = 65605 + 64;

// The state the fixtures were written from.
void set_state()
{
    settings_defaults(vg5000);
    palette_build(screen, render_tracking);
    keymap_load(key_map, key_queue, machine, *vg5000.front_end);
    for (int i = 0; i < kRamSize; ++i)
        machine.ram[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
    for (int i = 0; i < 256; ++i)
        machine.ports[i] = static_cast<uint8_t>(255 - i);
    machine.irq_cycles = 1234;
    machine.line_cycles = 567;
    machine.line_number = 12;
    machine.blink_cycles = 99999;
    machine.blink_phase = true;
    machine.sound_level = true;
    // The fields set below over a cleared processor block and status: a test run before this
    // one leaves its own values in the others.
    std::memset(static_cast<Z80Cpu*>(&cpu), 0, Z80_SNAPSHOT_BYTES);
    ef9345.status = 0;
    cpu.PC = 0x1234;
    cpu.SP = 0x7FF0;
    cpu.A = 0x5A;
    cpu.F = 0xC3;
    cpu.B = 1;
    cpu.C = 2;
    cpu.D = 3;
    cpu.E = 4;
    cpu.H = 0x40;
    cpu.L = 0x10;
    cpu.IX = 0x4567;
    cpu.IY = 0x89AB;
    cpu.I = 0x3F;
    cpu.R = 0x55;
    for (int i = 0; i < kVramSize; ++i)
        ef9345.vram[i] = static_cast<uint8_t>(i ^ (i >> 5));
    for (int i = 0; i < 8; ++i)
        ef9345.reg[i] = static_cast<uint8_t>(0x11 * i);
    ef9345.tgs = 0x10;
    ef9345.mat = 0x08;
    ef9345.pat = 0x67;
    ef9345.dor = 0x13;
    ef9345.ror = 0x08;
    key_map.codes[1] = 0x3B;
    key_map.codes[5] = 0x148;
    key_map.codes[70] = 0x1C;

    text_language = 1;
    config = {0, 2, 8000, 0};
    display.full_screen = false;
    display.zoom_width = 300;
    display.zoom_height = 150;
    sound_out.volume = 7;
    tape.write_protected = false;
    std::strcpy(tape.path, "/home/user/game.k7");
    std::strcpy(key_sim.text_path, "/home/user/listing.txt");
    debugger.breakpoint = 0x2A7;
    debugger.dump_address = 0x4000;
    debugger.load_address = 0x5000;
    debugger.fill_byte = 0x3C;
    machine_select_ram(machine, cpu, config);
}

TEST(FormatIdentity, SettingsKeyFileAndSnapshotAreWrittenAsBefore)
{
    ScratchDir dir; // also the current directory, where the key file goes
    start_dir = dir.path + "/";
    set_state();
    ASSERT_TRUE(settings_save(vg5000));
    ASSERT_EQ(keymap_save(key_map), 1);
    ASSERT_TRUE(snapshot_save(vg5000, (start_dir + "machine.mrx").c_str()));

    const fs::path fixtures = TARVIK_FIXTURES_DIR;
    for (const char* name : {"tarvik.ini", "tarvik.key", "machine.mrx"}) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> want = read_file(fixtures / name);
        ASSERT_FALSE(want.empty());
        std::vector<uint8_t> got = read_file(fs::path(start_dir) / name);
        if (std::strcmp(name, "machine.mrx") == 0 && got.size() == want.size()) {
            EXPECT_EQ(std::string(got.begin() + kSpareDigest, got.begin() + kSpareDigest + 4),
                      "SUM1");
            EXPECT_EQ(
                std::vector<uint8_t>(want.begin() + kSpareDigest, want.begin() + kSpareDigest + 12),
                std::vector<uint8_t>(12, 0));
            std::fill(got.begin() + kSpareDigest, got.begin() + kSpareDigest + 12, 0);
        }
        EXPECT_TRUE(got == want);
    }

    // Read back, the files give the same state: saved again, the same bytes.
    settings_defaults(vg5000);
    ASSERT_TRUE(settings_load(vg5000));
    EXPECT_EQ(config.cpu_khz, 8000);
    EXPECT_EQ(display.zoom_width, 300);
    EXPECT_EQ(sound_out.volume, 7);
    ASSERT_TRUE(settings_save(vg5000));
    EXPECT_TRUE(read_file(fs::path(start_dir) / "tarvik.ini") ==
                read_file(fixtures / "tarvik.ini"));
}

} // namespace
