// The recordings read from their headers: every field of a header, the K7 scan against bytes
// that only look like a recording, the headers of a sound tape with where each begins and its
// speed, the lines and kind the tape unit shows, and a sound tape moved to its second
// recording, which the real BASIC's CLOAD then loads.
#include <vector>

#include <gtest/gtest.h>

#include "media/sound_file.h"
#include "media/tape.h"
#include "media/tape_convert.h"
#include "media/tape_recordings.h"
#include "media/wav_tape.h"
#include "sound_tape_fixture.h"
#include "support/k7_recording.h"
#include "support/test_machine.h"
#include "system/tape_unit.h"
#include "system/vg5000.h"

namespace {

using namespace sound_test;
using k7_test::k7_recording;
using k7_test::kPrintsRan;

// A BASIC program that starts itself, 300 bytes of nothing, then machine code.
std::vector<uint8_t> two_recordings(size_t& second)
{
    std::vector<uint8_t> k7 = k7_recording(' ', "PROG", 0x49FC, {1, 2, 3, 4}, "10");
    k7.resize(k7.size() + 300, 0x00);
    second = k7.size();
    const std::vector<uint8_t> code = k7_recording('M', "MCODE1", 0x6000, kPrintsRan);
    k7.insert(k7.end(), code.begin(), code.end());
    return k7;
}

TEST_F(SoundTapeTest, HeadersOfAK7AndOfItsSound)
{
    size_t second = 0;
    const std::vector<uint8_t> k7 = two_recordings(second);
    std::vector<TapeRecording> found =
        tape_recordings_k7(k7.data(), static_cast<int32_t>(k7.size()));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].at, 0);
    EXPECT_EQ(found[0].type, kTapeTypeBasic);
    EXPECT_EQ(found[0].name, "PROG");
    EXPECT_EQ(found[0].start, 0x49FC);
    EXPECT_EQ(found[0].length, 4);
    EXPECT_EQ(found[0].run_line, "10");
    EXPECT_EQ(found[1].at, int64_t(second));
    EXPECT_EQ(found[1].type, kTapeTypeCode);
    EXPECT_EQ(found[1].name, "MCODE1"); // six characters: no 0x00 of its own
    EXPECT_EQ(found[1].start, 0x6000);
    EXPECT_EQ(found[1].length, kPrintsRan.size());
    EXPECT_EQ(found[1].run_line, "");
    EXPECT_EQ(tape_recordings_k7(k7.data(), static_cast<int32_t>(k7.size()), 1).size(), 1u);

    // Lead-in bytes alone, a header whose sync bytes are missing or lie past the end: none.
    std::vector<uint8_t> lookalike(k7.begin(), k7.begin() + 41);
    EXPECT_TRUE(tape_recordings_k7(lookalike.data(), 41).empty());
    lookalike = k7;
    lookalike[41] = 0x00;
    EXPECT_EQ(tape_recordings_k7(lookalike.data(), int32_t(lookalike.size())).size(), 1u);
    EXPECT_TRUE(tape_recordings_k7(nullptr, 0).empty());

    // The lines of the tape unit, and the kind of the tape.
    ASSERT_TRUE(tape_load_path(vg5000, file("none.k7").c_str()));
    EXPECT_EQ(tape_kind_text(tape, wav_tape), "K7");
    EXPECT_EQ(tape_recording_line(wav_tape, found[0]), "0000  PROG    BASIC  49FC     4");
    found[1].type = 0x01;
    found[1].name = "A\x01\xE9";
    EXPECT_EQ(tape_recording_line(wav_tape, found[1]), "0000  A??     01     6000    10");
    ASSERT_TRUE(tape_unload(vg5000));
    EXPECT_EQ(tape_kind_text(tape, wav_tape), "");
    EXPECT_TRUE(tape_recordings(tape, wav_tape).empty());

    // The same tape as sound, at both speeds: the same headers, each from its leader's start,
    // and the speed read from the leader.
    for (TapeBaud baud : {kBaud1200, kBaud2400}) {
        SCOPED_TRACE(baud == kBaud1200 ? "1200" : "2400");
        ASSERT_TRUE(sound_file_write(file("two.wav").c_str(), k7_to_signal(k7, baud)));
        ASSERT_TRUE(tape_load_path(vg5000, file("two.wav").c_str()));
        ASSERT_EQ(wav_tape.mounted, 1);
        const std::vector<TapeRecording> heard = tape_recordings(tape, wav_tape);
        ASSERT_EQ(heard.size(), 2u);
        EXPECT_EQ(heard[0].name, "PROG");
        EXPECT_EQ(heard[0].run_line, "10");
        EXPECT_EQ(heard[1].name, "MCODE1");
        EXPECT_EQ(heard[1].start, 0x6000);
        EXPECT_LT(heard[0].at, heard[1].at);
        const int expected = baud == kBaud1200 ? 1200 : 2400;
        EXPECT_NEAR(heard[0].baud, expected, expected / 50);
        EXPECT_EQ(tape_kind_text(tape, wav_tape),
                  baud == kBaud1200 ? "WAV  1200 bauds" : "WAV  2400 bauds");
        tape_drop_sound(vg5000);
    }
}

// Moved to where its second recording's leader begins, a sound tape gives CLOAD that one.
TEST_F(SoundTapeTest, ASoundTapeMovedToARecordingLoadsThatOne)
{
    TARVIK_LOAD_BASIC_ROM();
    size_t second = 0;
    const std::vector<uint8_t> k7 = two_recordings(second);
    ASSERT_TRUE(sound_file_write(file("two.wav").c_str(), k7_to_signal(k7, kBaud1200)));
    boot_basic();
    ASSERT_TRUE(tape_load_path(vg5000, file("two.wav").c_str()));
    const std::vector<TapeRecording> heard = tape_recordings(tape, wav_tape);
    ASSERT_EQ(heard.size(), 2u);
    tape_set_position(vg5000, static_cast<int32_t>(heard[1].at));
    type("CLOAD\r", 500);
    ASSERT_TRUE(run_until([] { return on_screen("MCODE1"); }, 30)) << screen_rows_text();
    EXPECT_FALSE(on_screen("PROG")) << screen_rows_text();
    type("CALL 24576\r", 500);
    EXPECT_TRUE(on_screen("RAN")) << screen_rows_text();
}

} // namespace
