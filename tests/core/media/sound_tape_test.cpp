// Sound tapes with the real BASIC 1.1: recording CSAVE on a new WAV and loading it back with
// CLOAD through the ROM's routines, refusals of damaged files, the snapshot of a mounted
// recording, and the run speed the front end is asked for.
#include <cstring>

#include "machine/machine.h"
#include "media/byte_order.h"
#include "media/cassette.h"
#include "media/sound_file.h"
#include "media/tape_convert.h"
#include "sound_tape_fixture.h"
#include "support/test_machine.h"
#include "system/snapshot.h"
#include "system/sound_to_k7.h"
#include "system/tape_unit.h"
#include "system/vg5000.h"

// The test program's machine (named alone: support/test_machine.h's part names would clash
// with the fixture's helpers).
extern Vg5000 vg5000;

using namespace sound_test;

namespace {

// A canonical 44-byte header of an 8-bit mono PCM WAV, then `samples` bytes.
std::vector<uint8_t> wav_bytes(uint32_t rate, uint32_t samples)
{
    TapeSignal s;
    s.rate = int32_t(rate);
    s.length = samples;
    s.peaks.resize(size_t(samples / kPeakBlock + 1));
    return sound_file_bytes(s);
}

TEST_F(SoundTapeTest, CsaveRecordsOnANewWavThatCloadReadsBack)
{
    TARVIK_LOAD_BASIC_ROM();
    boot_basic();
    ASSERT_TRUE(tape_load_path(vg5000, file("new.wav").c_str()));
    ASSERT_EQ(wav_tape.mounted, 1);
    EXPECT_TRUE(wav_tape.recordable);
    tape.write_protected = false;
    type("10 PRINT 6*7;\"Y\"\r", 300);
    type("CSAVE\"SONG\"\r", 0);
    EXPECT_TRUE(run_until([] { return tape_wants_turbo(wav_tape, cassette); },
                          2)); // the motor runs: flat out
    ASSERT_TRUE(run_until([] { return !cassette.motor; }, 20)) << screen_rows_text();
    EXPECT_GT(wav_tape_seconds(wav_tape), 3.0);
    EXPECT_TRUE(wav_tape.modified);

    // The reset writes the recording to its file and mounts it again, now a recording to read.
    boot_basic();
    EXPECT_TRUE(wav_tape.mounted);
    EXPECT_TRUE(wav_tape.recordable); // a WAV may be recorded on again
    EXPECT_EQ(wav_tape.time, 0);
    EXPECT_GT(read_file(file("new.wav")).size(), size_t(44100 * 3));
    type("CLOAD\"SONG\"\r", 0);
    // The recording is heard: the sound output follows what is played back.
    run_emulated_ms(1000);
    int changes = 0;
    for (int i = 0, level = machine.sound_level; i < 200; ++i, level = machine.sound_level) {
        run_cycles(vg5000, 100);
        changes += machine.sound_level != level;
    }
    EXPECT_GT(changes, 10);
    ASSERT_TRUE(run_until([] { return on_screen("SONG") && !cassette.motor; }, 20))
        << screen_rows_text();
    type("RUN\r", 500);
    EXPECT_TRUE(on_screen(" 42Y")) << screen_rows_text();
    EXPECT_TRUE(seen.warnings.empty());

    // Recorded on again, as a cassette: from the position to the end, the file written whole.
    const size_t before = read_file(file("new.wav")).size();
    wav_tape_set_seconds(vg5000, wav_tape_length_seconds(wav_tape));
    tape.write_protected = false;
    type("CSAVE\"OTHER\"\r", 0);
    ASSERT_TRUE(run_until([] { return cassette.motor; }, 5)) << screen_rows_text();
    ASSERT_TRUE(run_until([] { return !cassette.motor; }, 20)) << screen_rows_text();
    EXPECT_TRUE(seen.warnings.empty());
    EXPECT_TRUE(tape_flush(vg5000));
    EXPECT_GT(read_file(file("new.wav")).size(), before + 44100 * 3);
    boot_basic();
    type("CLOAD\"OTHER\"\r", 0);
    EXPECT_TRUE(run_until([] { return on_screen("OTHER") && !cassette.motor; }, 40))
        << screen_rows_text();
    EXPECT_TRUE(seen.warnings.empty());
}

// Files that are not readable recordings: said once, and the K7 in the unit stays.
TEST_F(SoundTapeTest, DamagedSoundFilesAreRefusedAndChangeNothing)
{
    const std::vector<uint8_t> good = wav_bytes(44100, 44100);
    std::vector<uint8_t> zero_hz = good;
    std::memset(zero_hz.data() + 24, 0, 8); // sample rate and byte rate 0
    std::vector<uint8_t> wrong = good;
    std::memcpy(wrong.data() + 12, "fmx ", 4); // no format chunk
    std::vector<uint8_t> low_rate = good;
    low_rate[24] = 0x40, low_rate[25] = 0x1F, low_rate[26] = 0; // 8,000 Hz
    // Cut inside the data chunk, the RIFF size made to fit what is left: the data chunk's size
    // still tells.
    std::vector<uint8_t> cut_riff_fits(good.begin(), good.begin() + 20000);
    put_le32(cut_riff_fits.data() + 4, uint32_t(cut_riff_fits.size() - 8));
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        int message;
    } cases[] = {
        {"truncated.wav", std::vector<uint8_t>(good.begin(), good.begin() + 30), 190},
        {"cut.wav", std::vector<uint8_t>(good.begin(), good.begin() + 20000), 190},
        {"cut_riff_fits.wav", cut_riff_fits, 190},
        {"wrong.wav", wrong, 190},
        {"zero.wav", zero_hz, 190},
        {"rate.wav", low_rate, 191},
        {"one.wav", wav_bytes(44100, 1), 192},
        {"k7bytes.wav", {0xD3, 0xD3, 0xD3, 0x20, 0x41}, 190},
        {"riff.k7", {'R', 'I', 'F', 'F', 1, 2, 3, 4, 'W', 'A', 'V', 'E'}, 190},
    };
    mount("kept.k7", {1, 2, 3});
    tape_set_position(vg5000, 1);
    for (const auto& c : cases) {
        seen.warnings.clear();
        write_file(file(c.name), c.bytes);
        EXPECT_TRUE(tape_load_path(vg5000, file(c.name).c_str())) << c.name;
        EXPECT_EQ(seen.warnings, std::vector<int>{c.message}) << c.name;
        EXPECT_FALSE(wav_tape.mounted) << c.name;
        EXPECT_EQ(std::string(tape.path), file("kept.k7")) << c.name;
        ASSERT_EQ(tape.length, 3) << c.name;
        EXPECT_EQ(tape.position, 1) << c.name;
        EXPECT_EQ(read_file(file(c.name)), c.bytes) << c.name;
    }
    // A good recording is mounted by its content, whatever its name; and a K7 named .k7 as K7.
    write_file(file("sound.k7"), good);
    seen.warnings.clear();
    ASSERT_TRUE(tape_load_path(vg5000, file("sound.k7").c_str()));
    EXPECT_TRUE(seen.warnings.empty());
    EXPECT_TRUE(wav_tape.mounted);
    EXPECT_EQ(tape.length, 0);
    EXPECT_DOUBLE_EQ(wav_tape_length_seconds(wav_tape), 1.0);
    EXPECT_EQ(tape_status_counter(tape, wav_tape), "0.0/1.0 s");
    ASSERT_TRUE(tape_load_path(vg5000, file("kept.k7").c_str()));
    EXPECT_FALSE(wav_tape.mounted);
    EXPECT_EQ(tape.length, 3);
    // Four bytes of a FLAC mark do not make a file named .k7 a recording: any K7 may begin so.
    write_file(file("flac.k7"), {'f', 'L', 'a', 'C', 0xD3, 0xD3});
    ASSERT_TRUE(tape_load_path(vg5000, file("flac.k7").c_str()));
    EXPECT_FALSE(wav_tape.mounted);
    EXPECT_EQ(tape.length, 6);
    EXPECT_TRUE(seen.warnings.empty());
}

TEST_F(SoundTapeTest, SnapshotNamesTheRecordingAndItsPosition)
{
    TARVIK_LOAD_BASIC_ROM();
    boot_basic(1000);
    TapeSignal s = k7_to_signal({0xD3, 0xD3, 0x55}, kBaud1200);
    ASSERT_TRUE(sound_file_write(file("tape.wav").c_str(), s));
    ASSERT_TRUE(tape_load_path(vg5000, file("tape.wav").c_str()));
    wav_tape_set_seconds(vg5000, 1.5);
    ASSERT_EQ(wav_tape_sample(wav_tape), 66150);
    ASSERT_TRUE(snapshot_save(vg5000, file("s.mrx").c_str()));
    EXPECT_EQ(read_file(file("s.mrx")).size(), size_t(kSnapshotHeaderSize)); // no bytes of it

    wav_tape_set_seconds(vg5000, 0);
    mount("other.k7", {9, 9});
    ASSERT_EQ(snapshot_load(vg5000, file("s.mrx").c_str()), kSnapshotLoaded);
    EXPECT_TRUE(wav_tape.mounted);
    EXPECT_EQ(std::string(tape.path), file("tape.wav"));
    EXPECT_EQ(wav_tape_sample(wav_tape), 66150);
    EXPECT_TRUE(seen.warnings.empty());

    // Gone: the restore says so and leaves the unit empty.
    std::filesystem::remove(file("tape.wav"));
    ASSERT_EQ(snapshot_load(vg5000, file("s.mrx").c_str()), kSnapshotLoaded);
    EXPECT_EQ(seen.warnings, std::vector<int>{195});
    EXPECT_FALSE(tape.mounted);
    EXPECT_FALSE(wav_tape.mounted);

    // A K7 snapshot restored over a mounted recording puts the K7 back.
    mount("k7.k7", {4, 5, 6});
    ASSERT_TRUE(snapshot_save(vg5000, file("k.mrx").c_str()));
    ASSERT_TRUE(sound_file_write(file("tape.wav").c_str(), s));
    ASSERT_TRUE(tape_load_path(vg5000, file("tape.wav").c_str()));
    ASSERT_EQ(snapshot_load(vg5000, file("k.mrx").c_str()), kSnapshotLoaded);
    EXPECT_FALSE(wav_tape.mounted);
    EXPECT_EQ(tape.length, 3);
}

} // namespace
