// The lines typed to load and start a tape's first recording: BASIC or machine code, a
// recording after other bytes, and tapes without one.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "media/tape.h"
#include "media/tape_autorun.h"

namespace {

// Ten lead-in bytes, a header of `type` whose load address is `address`, ten sync bytes.
std::vector<uint8_t> recording(uint8_t type, int address)
{
    std::vector<uint8_t> bytes(10, 0xD3);
    std::vector<uint8_t> header(22, 0x00);
    header[0] = type;
    std::memcpy(header.data() + 1, "GAME", 4);
    header[16] = static_cast<uint8_t>(address);
    header[17] = static_cast<uint8_t>(address >> 8);
    bytes.insert(bytes.end(), header.begin(), header.end());
    bytes.insert(bytes.end(), 10, 0xD6);
    bytes.insert(bytes.end(), 16, 0x55);
    return bytes;
}

std::string autorun_of(std::vector<uint8_t> bytes, bool mounted = true)
{
    TapeImage saved = tape;
    tape.mounted = mounted ? 1 : 0;
    tape.data = bytes.data();
    tape.length = static_cast<int32_t>(bytes.size());
    const std::string lines = tape_autorun_text();
    tape = saved;
    return lines;
}

TEST(TapeAutorun, BasicOrMachineCodeFromTheFirstRecording)
{
    EXPECT_EQ(autorun_of(recording(kTapeTypeBasic, 0x49FC)), "CLOAD\rRUN\r");
    EXPECT_EQ(autorun_of(recording('M', 0x5000)), "CLOADM\rCALL 20480\r");

    // Bytes before the recording are passed over; the first recording decides.
    std::vector<uint8_t> tape_bytes(100, 0x00);
    const std::vector<uint8_t> code = recording('M', 0x7000), basic = recording(' ', 0x49FC);
    tape_bytes.insert(tape_bytes.end(), code.begin(), code.end());
    tape_bytes.insert(tape_bytes.end(), basic.begin(), basic.end());
    EXPECT_EQ(autorun_of(tape_bytes), "CLOADM\rCALL 28672\r");

    // No recording, a cut header, or no tape in the unit: nothing to type.
    EXPECT_EQ(autorun_of(std::vector<uint8_t>(200, 0x55)), "");
    const std::vector<uint8_t> whole = recording(' ', 0);
    EXPECT_EQ(autorun_of(std::vector<uint8_t>(whole.begin(), whole.begin() + 20)), "");
    EXPECT_EQ(autorun_of(recording(' ', 0x49FC), false), "");
}

} // namespace
