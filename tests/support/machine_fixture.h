// A machine brought to a known state without any ROM image: both images zero, the standard
// 16 KB of RAM, 4000 kHz, the front end counting what it is asked to do. Programs are poked
// into RAM and run from there.
//
//   MachineTest: hard-resets in SetUp; poke(0x5000, {0x3E, 0x12}); cpu.PC = 0x5000;
//   run_cycles(vg5000, 1);
//   EXPECT_EQ(front_end_calls.present, 0);
#pragma once

#include <cstdint>
#include <initializer_list>

#include <gtest/gtest.h>

// How often each front-end operation was called since the last reset of the counts.
struct FrontEndCalls {
    int present;      // screen_present
    int status;       // status_update
    int pause_mark;   // refresh(pause_mark)
    int warnings;     // post_warning
    int last_warning; // number of the last warning posted
};

extern FrontEndCalls front_end_calls;

// Installs the counting front end and zeroes the counts.
void install_counting_front_end();
// Writes bytes from `address` on through the memory map.
void poke(uint16_t address, std::initializer_list<uint8_t> bytes);

class MachineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};
