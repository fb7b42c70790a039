// Sound tapes made by the program from the sample game's K7, loaded through the ROM's own
// routines as recorded and as a worn recording would be (hiss, offset, half amplitude, speed
// 5 % off, 16-bit stereo, 22,050 Hz), the K7 -> sound -> K7 round trip at both speeds for the
// game and for a tape written by CSAVE, the K7's sound against the ROM's own recording, and
// typing that waits for a load from a sound tape.
#include "media/cassette.h"
#include "media/sound_file.h"
#include "media/tape_convert.h"
#include "sound_tape_fixture.h"
#include "support/test_machine.h"
#include "system/sound_to_k7.h"
#include "system/tape_unit.h"
#include "system/vg5000.h"

using namespace sound_test;

namespace {

class MaboolSound : public SoundTapeTest, public ::testing::WithParamInterface<Variant> {};

TEST_P(MaboolSound, LoadsWithCloadAndShowsTheTitleScreen)
{
    TARVIK_LOAD_BASIC_ROM();
    const std::string k7 = shared_path("tapes/mabool.k7");
    TARVIK_REQUIRE_SHARED(k7);
    ASSERT_TRUE(
        write_variant(file("mabool.wav"), k7_to_signal(read_file(k7), kBaud1200), GetParam()));
    boot_basic();
    ASSERT_TRUE(tape_load_path(vg5000, file("mabool.wav").c_str()));
    ASSERT_EQ(wav_tape.mounted, 1) << seen.warnings.size();
    type("CLOAD\"MABOOL\"\r", 0);
    ASSERT_TRUE(run_until(
        [] { return on_screen("Ok!") && !cassette.motor && wav_tape_seconds(wav_tape) > 5; }, 150))
        << screen_rows_text();
    type("RUN\r", 0);
    EXPECT_TRUE(run_until(
        [] {
            return in_video_memory("PRESS FIRE") && in_video_memory("BAPTISTE BIDEAUX (c)2022.");
        },
        300))
        << screen_rows_text();
    // The keyboard simulation may give up on the last key of RUN while the program loads its
    // second part from the tape (44); nothing about the tape is said.
    for (int w : seen.warnings)
        EXPECT_EQ(w, 44);
}

INSTANTIATE_TEST_SUITE_P(
    Recordings, MaboolSound,
    ::testing::Values(Variant{"clean"}, Variant{"hiss", 0.2}, Variant{"offset", 0, 0.25},
                      Variant{"half", 0, 0, 0.5}, Variant{"fast", 0, 0, 1, 1.05},
                      Variant{"slow", 0, 0, 1, 0.95},
                      Variant{"stereo16", 0, 0, 1, 1, 44100, 2, SF_FORMAT_PCM_16},
                      Variant{"rate22050", 0, 0, 1, 1, 22050},
                      Variant{"rate11025", 0, 0, 1, 1, 11025},
                      Variant{"worn", 0.1, -0.2, 0.5, 0.95, 48000, 1, SF_FORMAT_PCM_24},
                      Variant{"float", 0, 0, 0.8, 1.03, 96000, 2, SF_FORMAT_FLOAT},
                      Variant{"hard96000", 0, 0, 1, 1, 96000, 1, SF_FORMAT_PCM_16, true}),
    [](const ::testing::TestParamInfo<Variant>& p) { return std::string(p.param.name); });

// The durations of the levels from the first rising edge on, in processor cycles at 4 MHz.
std::vector<long> cycles_between_edges(const TapeSignal& s)
{
    std::vector<long> out;
    for (size_t i = (s.first_level ? 1 : 0) + 1; i < s.edges.size(); ++i)
        out.push_back(std::lround(double(s.edges[i] - s.edges[i - 1]) * 4000000.0 /
                                  (double(s.rate) * kSignalSubSteps)));
    return out;
}

class RoundTrip : public SoundTapeTest {
protected:
    // k7 -> WAV file (as --k7-to-wav writes it) -> the ROM's routines -> bytes.
    std::vector<uint8_t> through_sound(const std::vector<uint8_t>& k7, TapeBaud baud)
    {
        EXPECT_TRUE(sound_file_write(file("trip.wav").c_str(), k7_to_signal(k7, baud)));
        std::vector<uint8_t> back;
        int resyncs = -1;
        EXPECT_EQ(wav_to_k7(vg5000, file("trip.wav").c_str(), back, nullptr, &resyncs), 0);
        EXPECT_EQ(resyncs, 0);
        return back;
    }
};

TEST_F(RoundTrip, SampleGameAtBothSpeeds)
{
    TARVIK_LOAD_BASIC_ROM();
    const std::string path = shared_path("tapes/mabool.k7");
    TARVIK_REQUIRE_SHARED(path);
    const std::vector<uint8_t> k7 = read_file(path);
    for (TapeBaud baud : {kBaud1200, kBaud2400})
        EXPECT_TRUE(through_sound(k7, baud) == k7) << baud;
}

TEST_F(RoundTrip, TapeWrittenByCsaveAndTheRomsOwnRecordingOfIt)
{
    TARVIK_LOAD_BASIC_ROM();
    boot_basic();
    mount("prog.k7", {});
    type("10 FOR I=1 TO 3\r20 PRINT I*7;\"X\"\r30 NEXT I\r", 300);
    type("CSAVE\"PROG\"\r", 2000);
    ASSERT_TRUE(tape_flush(vg5000));
    const std::vector<uint8_t> k7(tape.data, tape.data + tape.length);
    ASSERT_GT(k7.size(), 42u);
    EXPECT_TRUE(through_sound(k7, kBaud1200) == k7);
    EXPECT_TRUE(through_sound(k7, kBaud2400) == k7);

    // The same program recorded by the ROM itself on a new sound tape, at either speed (CSAVE(2)
    // takes the 2,400 baud timing bytes), has the waveform of the K7 made into sound — every
    // level lasts as long, to the cycle, from the first pulse on — and reads back as the K7.
    for (TapeBaud baud : {kBaud1200, kBaud2400}) {
        const std::string wav = file(baud == kBaud1200 ? "rom1200.wav" : "rom2400.wav");
        boot_basic();
        ASSERT_TRUE(tape_load_path(vg5000, wav.c_str()));
        tape.write_protected = false;
        type("10 FOR I=1 TO 3\r20 PRINT I*7;\"X\"\r30 NEXT I\r", 300);
        type(baud == kBaud1200 ? "CSAVE\"PROG\"\r" : "CSAVE(2)\"PROG\"\r", 0);
        ASSERT_TRUE(run_until(
            [] { return on_screen("Ok!") && !cassette.motor && wav_tape_seconds(wav_tape) > 1; },
            20));
        const std::vector<long> made = cycles_between_edges(k7_to_signal(k7, baud));
        const std::vector<long> recorded = cycles_between_edges(wav_tape.signal);
        ASSERT_EQ(made.size(), recorded.size()) << baud;
        int different = 0;
        for (size_t i = 0; i < made.size(); ++i)
            different += std::labs(made[i] - recorded[i]) > 1;
        EXPECT_EQ(different, 0) << baud;
        ASSERT_TRUE(tape_flush(vg5000));
        std::vector<uint8_t> back;
        ASSERT_EQ(wav_to_k7(vg5000, wav.c_str(), back, nullptr), 0);
        EXPECT_TRUE(back == k7) << baud;
    }
}

// Text typed after a CLOAD from a sound tape waits for the load, however long the ROM reads the
// tape without reading the keyboard: the RUN after it runs the loaded program.
TEST_F(SoundTapeTest, TypingWaitsForTheLoadOfASoundTape)
{
    TARVIK_LOAD_BASIC_ROM();
    boot_basic();
    mount("prog.k7", {});
    std::string program = "10 FOR I=1 TO 3\r20 PRINT I*7;\"X\"\r30 NEXT I\r";
    for (int line = 40; line < 100; line += 5) // long enough to take more than 10 s to load
        program += std::to_string(line) + " REM A LINE THAT MAKES THE PROGRAM LONGER\r";
    type(program, 300);
    type("CSAVE\"PROG\"\r", 2000);
    ASSERT_TRUE(tape_flush(vg5000));
    const std::vector<uint8_t> k7(tape.data, tape.data + tape.length);
    ASSERT_TRUE(sound_file_write(file("prog.wav").c_str(), k7_to_signal(k7, kBaud1200)));

    boot_basic();
    ASSERT_TRUE(tape_load_path(vg5000, file("prog.wav").c_str()));
    ASSERT_EQ(wav_tape.mounted, 1);
    seen.warnings.clear();
    type("CLOAD\rRUN\r", 500); // the load alone is longer than the typing's 10 s wait
    EXPECT_GT(wav_tape_seconds(wav_tape), 10);
    EXPECT_TRUE(on_screen(" 7X") && on_screen(" 14X") && on_screen(" 21X")) << screen_rows_text();
    EXPECT_TRUE(seen.warnings.empty());
}

} // namespace
