// Tests that run the real BASIC 1.1 ROM from the shared data: load the images (the test is
// skipped here and fails in CI when they are missing), boot, and run emulated time in the
// sound output's steps.
//
//   TARVIK_BOOT_BASIC();           // in a test or SetUp: ROM loaded, hard reset, prompt up
//   run_emulated_ms(500);
//   EXPECT_NE(screen_text_rows(ef9345)[4].find("Ok!"), std::string::npos);
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "machine/config.h"
#include "machine/run_state.h"
#include "support/shared_data.h"
#include "system/reset.h"
#include "system/rom_images.h"
#include "system/scheduler.h"
#include "system/settings_file.h"

// The test program's machine (support/test_machine.h, which names its parts too: some tests
// use those names for helpers of their own, so this header names only the machine).
extern Vg5000 vg5000;

// Runs `ms` milliseconds of emulated time in steps of one audio sample, as the sound output does.
inline void run_emulated_ms(int ms)
{
    for (int i = 0; i < ms * 22050 / 1000; ++i)
        run_sample(vg5000);
}

// Hard reset on Basic 1.1 (already loaded) and `ms` of emulated time: enough for the prompt.
inline void boot_basic(int ms = 3000)
{
    vg5000.config.rom_version = 1;
    hard_reset(vg5000);
    run_emulated_ms(ms);
}

// Loads the shared ROM images, or skips (fails in CI) the calling test when they are missing.
#define TARVIK_LOAD_BASIC_ROM()                                                                    \
    do {                                                                                           \
        TARVIK_REQUIRE_SHARED(shared_path("roms/vg5k11.bin"));                                     \
        const RomLoadReport tarvik_roms = rom_load_images(vg5000, shared_path("roms").c_str());    \
        ASSERT_TRUE(tarvik_roms.usable[1]) << tarvik_roms.message;                                 \
    } while (0)

// Loads the ROM and boots BASIC to its prompt.
#define TARVIK_BOOT_BASIC()                                                                        \
    do {                                                                                           \
        TARVIK_LOAD_BASIC_ROM();                                                                   \
        boot_basic();                                                                              \
    } while (0)
