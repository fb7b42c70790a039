// The lines typed to load and start a tape's first recording: BASIC, machine code, recordings
// that start themselves, a recording after other bytes, and tapes without one; from a K7 and
// from a sound tape whose header is read from its signal (both speeds, either polarity, worn
// recordings); and the lines typed into the real BASIC, which load machine code and run it.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "media/byte_order.h"
#include "media/sound_file.h"
#include "media/tape.h"
#include "media/tape_autorun.h"
#include "media/tape_convert.h"
#include "media/tape_decode.h"
#include "media/wav_tape.h"
#include "sound_tape_fixture.h"
#include "support/k7_recording.h"
#include "support/test_machine.h"
#include "system/tape_unit.h"
#include "system/vg5000.h"

namespace {

using k7_test::k7_recording;
using k7_test::kPrintsRan;

std::vector<uint8_t> recording(uint8_t type, uint16_t address, const char* run_line = "")
{
    return k7_recording(type, "GAME", address, std::vector<uint8_t>(16, 0x55), run_line);
}

// Whether a row of the screen shows `text` alone (after its margin column).
bool row_shows(const std::string& text)
{
    for (const std::string& row : screen_text_rows(ef9345)) {
        const size_t end = row.find_last_not_of(' ');
        if (row.size() > 1 && end != std::string::npos && row.substr(1, end) == text)
            return true;
    }
    return false;
}

std::string autorun_of(std::vector<uint8_t> bytes, bool mounted = true)
{
    TapeImage saved = tape;
    tape.mounted = mounted ? 1 : 0;
    tape.data = bytes.data();
    tape.length = static_cast<int32_t>(bytes.size());
    const std::string lines = tape_autorun_text(tape, wav_tape);
    tape = saved;
    return lines;
}

TEST(TapeAutorun, WhatToTypeFollowsTheFirstRecording)
{
    // CLOAD loads every kind; BASIC is RUN and machine code CALLed at its own address.
    EXPECT_EQ(autorun_of(recording(' ', 0x49FC)), "CLOAD\rRUN\r");
    EXPECT_EQ(autorun_of(recording('M', 0x5000)), "CLOAD\rCALL 20480\r");
    // Saved with a line number, the ROM starts it itself; a screen needs nothing more.
    EXPECT_EQ(autorun_of(recording('M', 0x5000, "10")), "CLOAD\r");
    EXPECT_EQ(autorun_of(recording(' ', 0x49FC, "100")), "CLOAD\r");
    EXPECT_EQ(autorun_of(recording('S', 0x4000)), "CLOAD\r");

    // Bytes before the recording are passed over; the first recording decides.
    std::vector<uint8_t> tape_bytes(100, 0x00);
    const std::vector<uint8_t> code = recording('M', 0x7000), basic = recording(' ', 0x49FC);
    tape_bytes.insert(tape_bytes.end(), code.begin(), code.end());
    tape_bytes.insert(tape_bytes.end(), basic.begin(), basic.end());
    EXPECT_EQ(autorun_of(tape_bytes), "CLOAD\rCALL 28672\r");

    // No recording, a cut header, or no tape in the unit: nothing to type.
    EXPECT_EQ(autorun_of(std::vector<uint8_t>(200, 0x55)), "");
    const std::vector<uint8_t> whole = recording(' ', 0);
    EXPECT_EQ(autorun_of(std::vector<uint8_t>(whole.begin(), whole.begin() + 20)), "");
    EXPECT_EQ(autorun_of(recording(' ', 0x49FC), false), "");
}

using namespace sound_test;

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
        const std::vector<SignalHeader> first = signal_headers(signal, 32, 1);
        ASSERT_EQ(first.size(), 1u);
        EXPECT_EQ(first[0].bytes, std::vector<uint8_t>(k7.begin(), k7.begin() + 32));
        ASSERT_TRUE(sound_test::write_variant(file("two.wav"), signal, c.variant));
        ASSERT_TRUE(tape_load_path(vg5000, file("two.wav").c_str()));
        ASSERT_EQ(wav_tape.mounted, 1);
        EXPECT_EQ(tape_autorun_text(tape, wav_tape), "CLOAD\rCALL 28672\r");
        tape_drop_sound(vg5000);
    }

    // A recording of hiss alone, or of bytes without a header: nothing to type.
    TapeSignal hiss = k7_to_signal(std::vector<uint8_t>(64, 0x55), kBaud1200);
    EXPECT_TRUE(signal_headers(hiss, 32).empty());
    TapeSignal silence;
    silence.length = 3 * silence.rate;
    ASSERT_TRUE(sound_test::write_variant(file("hiss.wav"), silence, {"hiss", 0.5}));
    ASSERT_TRUE(tape_load_path(vg5000, file("hiss.wav").c_str()));
    ASSERT_EQ(wav_tape.mounted, 1);
    EXPECT_EQ(tape_autorun_text(tape, wav_tape), "");
}

// The lines typed into the real BASIC load a machine-code recording at its address and run it,
// from a K7 and from a WAV whose RIFF size, as some tape tools write it, is 8 bytes more than
// the file (its data chunk being whole).
TEST_F(SoundTapeTest, TypedLinesLoadAndRunMachineCode)
{
    TARVIK_LOAD_BASIC_ROM();
    const std::vector<uint8_t> k7 = k7_recording('M', "MC", 0x6000, kPrintsRan);
    std::vector<uint8_t> wav = sound_file_bytes(k7_to_signal(k7, kBaud1200));
    put_le32(wav.data() + 4, get_le32(wav.data() + 4) + 8);
    write_file(file("mc.k7"), k7);
    write_file(file("mc.wav"), wav);
    for (const char* name : {"mc.k7", "mc.wav"}) {
        SCOPED_TRACE(name);
        boot_basic();
        ASSERT_TRUE(tape_load_path(vg5000, file(name).c_str()));
        ASSERT_EQ(tape.mounted, 1);
        EXPECT_TRUE(seen.warnings.empty());
        const std::string lines = tape_autorun_text(tape, wav_tape);
        EXPECT_EQ(lines, "CLOAD\rCALL 24576\r");
        type(lines, 500);
        EXPECT_TRUE(run_until([] { return row_shows("RAN"); }, 30)) << screen_rows_text();
        EXPECT_FALSE(on_screen("mal adapt")) << screen_rows_text();
        tape_drop_sound(vg5000);
    }
}

} // namespace
