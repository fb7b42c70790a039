// The machine's whole state: saved at a random moment of a game, a tape load (K7 and sound),
// typing, a running BASIC program and a debugger stop, then restored into a fresh machine, it
// continues exactly (every byte of the state and every picture over 500 frames); the same
// state gives the same bytes; a damaged or foreign state is refused and changes nothing.
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "debugger/debugger.h"
#include "devices/key_sim.h"
#include "ef9345/chargen.h"
#include "ef9345/screen_text.h"
#include "media/digest.h"
#include "media/sound_file.h"
#include "media/tape_convert.h"
#include "support/basic_boot.h"
#include "support/machine_fixture.h"
#include "support/scratch_dir.h"
#include "support/test_machine.h"
#include "system/basic_entry.h"
#include "system/debugger_commands.h"
#include "system/key_sim_steps.h"
#include "system/machine_state.h"
#include "system/rom_images.h"
#include "system/scheduler.h"
#include "system/screen_redraw.h"
#include "system/tape_unit.h"
#include "system/vg5000.h"

namespace {

constexpr int32_t kSampleCycles = 181; // one audio sample at 4000 kHz
constexpr int kFrameCycles = 80000;    // one frame at 4000 kHz

// Runs the process's machine as the desktop's tick does: audio samples, inside a typing window
// while text is left.
void run_samples(int32_t cycles)
{
    const bool typing = run_state.key_sim_state == KeySimState::text_left;
    if (typing)
        key_sim_begin(vg5000);
    for (int32_t done = 0; done < cycles; done += kSampleCycles)
        run_cycles(vg5000, kSampleCycles);
    if (typing)
        key_sim_end(vg5000);
}

// Runs `frames` frames; the digest of the picture after each.
std::vector<uint64_t> run_frames(int frames)
{
    std::vector<uint64_t> pictures;
    for (int i = 0; i < frames; i++) {
        run_samples(kFrameCycles);
        pictures.push_back(digest_bytes(screen.pixels, sizeof screen.pixels));
    }
    return pictures;
}

void type_text(const std::string& text)
{
    key_sim_from_text(key_sim, run_state, reinterpret_cast<const uint8_t*>(text.data()),
                      int32_t(text.size()));
}

bool on_screen(const char* text)
{
    for (const std::string& row : screen_text_rows(ef9345))
        if (row.find(text) != std::string::npos)
            return true;
    return false;
}

// What the machine is, read from its records directly rather than through the state's bytes.
struct Seen {
    std::vector<uint8_t> registers; // the snapshot block, then WZ and Q
    std::vector<uint8_t> ram, vram;
    std::vector<int64_t> counters; // scheduler, chip, tapes
    bool operator==(const Seen&) const = default;
};

Seen seen_now()
{
    Seen s;
    const auto* z = reinterpret_cast<const uint8_t*>(static_cast<const Z80Cpu*>(&cpu));
    s.registers.assign(z, z + Z80_SNAPSHOT_BYTES);
    s.registers.push_back(uint8_t(cpu.WZ));
    s.registers.push_back(uint8_t(cpu.WZ >> 8));
    s.registers.push_back(cpu.Q);
    s.ram.assign(machine.ram, machine.ram + kRamSize);
    s.vram.assign(ef9345.vram, ef9345.vram + kVramSize);
    s.counters = {machine.irq_cycles,   machine.line_cycles, machine.line_number,
                  machine.blink_cycles, machine.cycle_clock, ef9345.busy,
                  tape.position,        wav_tape.time,       key_sim.next};
    return s;
}

// Where two states first differ (their common length when one is a prefix of the other).
size_t first_difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        i++;
    return i;
}

class MachineState : public ::testing::Test {
protected:
    void SetUp() override
    {
        key_sim_stop(key_sim, run_state, machine);
        key_sim.burst = 256;
        tape_unload(vg5000);
    }
    void TearDown() override
    {
        if (run_state.debugger_open)
            debugger_close(vg5000, "4000", "4000", "ff");
        key_sim_stop(key_sim, run_state, machine);
        tape_unload(vg5000);
    }

    // Runs a random number of cycles in random chunks from where the scenario left the
    // machine, saves its state, runs `frames` frames; then restores the state into a fresh
    // machine and from it into the process's (the tapes taken out first, so that the files are
    // read again), runs the same frames and compares every picture and the whole state.
    // `go_on` runs between the save and the frames (a debugger's steps).
    void expect_continues(uint32_t seed, const std::function<void()>& go_on = {})
    {
        std::mt19937 random(seed);
        const int chunks = int(random() % 200);
        for (int i = 0; i < chunks; i++)
            run_samples(int32_t(1 + random() % 4000));
        const std::vector<uint8_t> saved = machine_state_bytes(vg5000);
        const Seen at_save = seen_now();
        EXPECT_EQ(machine_state_bytes(vg5000), saved) << "the same state gives the same bytes";
        if (go_on)
            go_on();
        const std::vector<uint64_t> pictures = run_frames(500);
        const std::vector<uint8_t> after = machine_state_bytes(vg5000);
        const Seen seen = seen_now();

        // The tape leaves this machine first: its lock would protect the tape in the other.
        tape_unload(vg5000);
        auto fresh = std::make_unique<Vg5000>();
        ASSERT_TRUE(rom_load_images(*fresh, shared_path("roms").c_str()).usable[1]);
        ASSERT_EQ(machine_state_restore(*fresh, saved.data(), saved.size()),
                  MachineStateResult::loaded);
        const std::vector<uint8_t> again = machine_state_bytes(*fresh);
        EXPECT_TRUE(again == saved)
            << "a fresh machine holds the state; differs at " << first_difference(again, saved);

        tape_unload(*fresh);
        config.rom_version = 1;
        hard_reset(vg5000);
        ASSERT_EQ(machine_state_restore(vg5000, again.data(), again.size()),
                  MachineStateResult::loaded);
        EXPECT_TRUE(seen_now() == at_save) << "restored as saved, seed " << seed;
        if (go_on)
            go_on();
        const std::vector<uint64_t> replayed = run_frames(500);
        for (size_t i = 0; i < pictures.size(); i++)
            ASSERT_EQ(replayed[i], pictures[i]) << "frame " << i << ", seed " << seed;
        EXPECT_TRUE(seen_now() == seen) << "seed " << seed;
        const std::vector<uint8_t> end = machine_state_bytes(vg5000);
        EXPECT_TRUE(end == after) << "seed " << seed << ", differs at "
                                  << first_difference(end, after);
    }
};

TEST_F(MachineState, ContinuesExactlyDuringAGameAndItsLoadFromAK7)
{
    TARVIK_BOOT_BASIC();
    const std::string k7 = shared_path("tapes/mabool.k7");
    TARVIK_REQUIRE_SHARED(k7);
    ScratchDir dir;
    write_file("mabool.k7", read_file(k7));
    ASSERT_TRUE(tape_load_path(vg5000, "mabool.k7"));
    type_text("CLOAD\r");
    expect_continues(1); // typing, then the load
    for (int i = 0; i < 200 && !on_screen("Ok"); i++)
        run_frames(5);
    type_text("RUN\r");
    for (int i = 0; i < 200 && !on_screen("PRESS"); i++)
        run_frames(5);
    expect_continues(2); // the game
}

TEST_F(MachineState, ContinuesExactlyDuringALoadFromASoundTape)
{
    TARVIK_BOOT_BASIC();
    const std::string k7 = shared_path("tapes/mabool.k7");
    TARVIK_REQUIRE_SHARED(k7);
    ScratchDir dir;
    ASSERT_TRUE(sound_file_write("mabool.wav", k7_to_signal(read_file(k7), kBaud1200)));
    ASSERT_TRUE(tape_load_path(vg5000, "mabool.wav"));
    ASSERT_TRUE(wav_tape.mounted);
    type_text("CLOAD\r");
    run_frames(50);
    expect_continues(3);
    EXPECT_GT(wav_tape_seconds(wav_tape), 1.0);
}

TEST_F(MachineState, ContinuesExactlyWhileTypingAndRunningAProgramAndAtADebuggerStop)
{
    TARVIK_BOOT_BASIC();
    // Typed: a program that draws, scrolls and beeps; the state is saved while it is typed.
    type_text("10 FOR I=1 TO 30:PRINT I,I*I:NEXT\r20 PRINT CHR$(7);:GOTO 10\r");
    expect_continues(4);
    // A listing entered, then run: the state is saved while it runs.
    const std::string listing = "10 A=A+1:PRINT A;\n20 IF A-INT(A/50)*50=0 THEN PRINT CHR$(7)\n"
                                "30 GOTO 10\n";
    BasicListing parsed;
    ASSERT_EQ(basic_listing_parse(reinterpret_cast<const uint8_t*>(listing.data()), listing.size(),
                                  parsed)
                  .message,
              0);
    ASSERT_EQ(basic_load(vg5000, parsed, true).message, 0);
    run_frames(20);
    expect_continues(5);
    // Stopped in the debugger; it steps on and closes after the restore as before it.
    debugger_open(vg5000);
    for (int i = 0; i < 37; i++)
        debugger_exec(vg5000, DEBUGGER_NEXT_STEP, "0000");
    expect_continues(6, [] {
        for (int i = 0; i < 11; i++)
            debugger_exec(vg5000, DEBUGGER_NEXT_STEP, "0000");
        debugger_close(vg5000, "4000", "4000", "ff");
    });
}

// Damaged, foreign and other versions' states: refused with their message, the machine
// untouched.
TEST_F(MachineState, ADamagedOrForeignStateIsRefusedAndChangesNothing)
{
    TARVIK_LOAD_BASIC_ROM();
    config.rom_version = 1;
    hard_reset(vg5000);
    std::vector<uint8_t> good;
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        MachineStateResult wanted;
    };
    const Case cases[] = {
        {"empty", [](auto& s) { s.clear(); }, MachineStateResult::foreign},
        {"snapshot",
         [](auto& s) {
             s.assign({'V', 'G', '5', 0});
         },
         MachineStateResult::foreign},
        {"version", [](auto& s) { s[8] ^= 0x40; }, MachineStateResult::version},
        {"cut", [](auto& s) { s.resize(s.size() / 2); }, MachineStateResult::damaged},
        {"longer", [](auto& s) { s.push_back(0); }, MachineStateResult::damaged},
        {"flipped", [](auto& s) { s[s.size() / 3] ^= 1; }, MachineStateResult::damaged},
    };
    cpu.PC = 0x1234;
    machine.ram[0x100] = 0x5A;
    good = machine_state_bytes(vg5000);
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        c.damage(bad);
        EXPECT_EQ(machine_state_restore(vg5000, bad.data(), bad.size()), c.wanted) << c.name;
        EXPECT_EQ(machine_state_bytes(vg5000), good) << c.name;
    }
    EXPECT_EQ(machine_state_restore(vg5000, good.data(), good.size()), MachineStateResult::loaded);
}

// A state whose digest holds but whose values are out of range, or whose tape file changed.
TEST_F(MachineState, AStateOutOfRangeOrNamingAChangedTapeIsRefused)
{
    TARVIK_LOAD_BASIC_ROM();
    config.rom_version = 1;
    hard_reset(vg5000);
    ScratchDir dir;
    write_file("t.k7", {1, 2, 3, 4});
    ASSERT_TRUE(tape_load_path(vg5000, "t.k7"));
    ASSERT_TRUE(machine_state_save(vg5000, "s.tvs"));
    const std::vector<uint8_t> good = machine_state_bytes(vg5000);
    write_file("t.k7", {1, 2, 3, 5});
    auto fresh = std::make_unique<Vg5000>();
    ASSERT_TRUE(rom_load_images(*fresh, shared_path("roms").c_str()).usable[1]);
    EXPECT_EQ(machine_state_load(*std::make_unique<Vg5000>(), "s.tvs"), MachineStateResult::no_rom);
    std::string tape_path;
    EXPECT_EQ(machine_state_load(*fresh, "s.tvs", &tape_path), MachineStateResult::tape_changed);
    EXPECT_EQ(tape_path, vg5000.tape.path);
    EXPECT_FALSE(fresh->tape.mounted);
    std::remove("t.k7");
    EXPECT_EQ(machine_state_load(*fresh, "s.tvs"), MachineStateResult::tape_missing);
    // The machine's own tape, the same one, is kept.
    EXPECT_EQ(machine_state_load(vg5000, "s.tvs"), MachineStateResult::loaded);
    EXPECT_EQ(machine_state_bytes(vg5000), good);

    // A value out of range under a good digest.
    std::vector<uint8_t> bad = good;
    const auto redigest = [](std::vector<uint8_t>& s) {
        const uint64_t d = digest_bytes(s.data(), s.size() - 8);
        for (int i = 0; i < 8; i++)
            s[s.size() - 8 + i] = uint8_t(d >> (8 * i));
    };
    bad[20] = 7; // config.rom_version's low byte, the body's first
    redigest(bad);
    EXPECT_EQ(machine_state_restore(vg5000, bad.data(), bad.size()), MachineStateResult::value);
    EXPECT_EQ(machine_state_bytes(vg5000), good);
    std::remove("s.tvs");
}

// A restore brings back the picture with the rows' records it was drawn from: the redraw
// after it must name the rows whose pixels the front end shows differently.
TEST_F(MachineState, TheRedrawAfterARestorePresentsTheRestoredPicture)
{
    TARVIK_BOOT_BASIC();
    const std::vector<uint8_t> saved = machine_state_bytes(vg5000);
    type_text("10 REM OTHER\r");
    run_frames(100);
    ASSERT_TRUE(on_screen("10 REM OTHER"));
    const std::vector<uint32_t> shown(screen.pixels, screen.pixels + kScreenWidth * kScreenHeight);
    ASSERT_EQ(machine_state_restore(vg5000, saved.data(), saved.size()),
              MachineStateResult::loaded);
    screen_redraw(vg5000);
    const uint32_t presented = ef9345_frame_changes(render_tracking);
    int differing = 0;
    for (int row = 0; row < kEf9345Rows; row++) {
        // The buffer lines of display row `row`: its cell row, and the borders of the first
        // and last rows.
        const int from = row == 0 ? 0 : (row + 1) * kCellHeight;
        const int to = row == kEf9345Rows - 1 ? kScreenHeight : (row + 2) * kCellHeight;
        const bool differs =
            !std::equal(screen.pixels + from * kScreenWidth, screen.pixels + to * kScreenWidth,
                        shown.begin() + from * kScreenWidth);
        differing += differs;
        EXPECT_TRUE(!differs || (presented >> row & 1)) << "row " << row;
    }
    EXPECT_GT(differing, 0);
}

// The renderer's glyph pointers (the chip's current glyph, a row's last) may point at any glyph,
// the last ones of the last set of a region too: such a state is restored as it was.
TEST_F(MachineState, GlyphsAtTheEndOfTheirRegionsAreRestored)
{
    TARVIK_LOAD_BASIC_ROM();
    config.rom_version = 1;
    hard_reset(vg5000);
    auto fresh = std::make_unique<Vg5000>();
    ASSERT_TRUE(rom_load_images(*fresh, shared_path("roms").c_str()).usable[1]);
    const uint8_t* const last_glyphs[] = {
        chargen + 3 * kGlyphSetSize + glyph_offset(0x7F, 0),
        accent_sets + 3 * kGlyphSetSize + glyph_offset(0x7E, 0),
        ef9345.vram + 7 * kGlyphSetSize + glyph_offset(0x7D, 0),
    };
    for (const uint8_t* glyph : last_glyphs) {
        ef9345.glyph = glyph;
        render_tracking.rows[3].glyph = glyph;
        const std::vector<uint8_t> saved = machine_state_bytes(vg5000);
        ASSERT_EQ(machine_state_restore(*fresh, saved.data(), saved.size()),
                  MachineStateResult::loaded)
            << glyph - chargen;
        EXPECT_EQ(machine_state_bytes(*fresh), saved);
    }
}

} // namespace
