// The lines typed to load and start a tape's first recording: BASIC or machine code, a
// recording after other bytes, and tapes without one; from a K7 and from a sound tape whose
// header is read from its signal (both speeds, either polarity, worn recordings).
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "media/tape.h"
#include "media/tape_autorun.h"
#include "media/tape_convert.h"
#include "media/tape_decode.h"
#include "sound_tape_fixture.h"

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

using sound_test::SoundTapeTest;
using sound_test::Variant;

// The first header read from the sound of a tape of two recordings, machine code first.
TEST_F(SoundTapeTest, TheFirstHeaderIsReadFromTheSound)
{
    std::vector<uint8_t> k7 = recording('M', 0x7000);
    const std::vector<uint8_t> basic = recording(' ', 0x49FC);
    k7.insert(k7.end(), basic.begin(), basic.end());
    struct Case {
        Variant variant;
        TapeBaud baud;
    };
    // clang-format off
    const Case cases[] = {
        {{"plain"}, kBaud1200},
        {{"2400 baud"}, kBaud2400},
        {{"inverted", 0, 0, -1}, kBaud1200},
        {{"worn", 0.05, 0.1, 0.5}, kBaud1200},
        {{"5 % fast at 22050 Hz", 0, 0, 1, 1.05, 22050}, kBaud2400},
        {{"hard edges", 0, 0, 1, 1, 44100, 1, SF_FORMAT_PCM_U8, true}, kBaud1200},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant.name);
        const TapeSignal signal = k7_to_signal(k7, c.baud);
        const std::vector<uint8_t> bytes = signal_first_bytes(signal, 32);
        EXPECT_EQ(bytes, std::vector<uint8_t>(k7.begin(), k7.begin() + 32));
        ASSERT_TRUE(sound_test::write_variant(file("two.wav"), signal, c.variant));
        ASSERT_TRUE(tape_load_path(file("two.wav").c_str()));
        ASSERT_EQ(wav_tape.mounted, 1);
        EXPECT_EQ(tape_autorun_text(), "CLOADM\rCALL 28672\r");
        tape_drop_sound();
    }

    // A recording of hiss alone, or of bytes without a header: nothing to type.
    TapeSignal hiss = k7_to_signal(std::vector<uint8_t>(64, 0x55), kBaud1200);
    EXPECT_TRUE(signal_first_bytes(hiss, 32).empty());
    TapeSignal silence;
    silence.length = 3 * silence.rate;
    ASSERT_TRUE(sound_test::write_variant(file("hiss.wav"), silence, {"hiss", 0.5}));
    ASSERT_TRUE(tape_load_path(file("hiss.wav").c_str()));
    ASSERT_EQ(wav_tape.mounted, 1);
    EXPECT_EQ(tape_autorun_text(), "");
}

} // namespace
