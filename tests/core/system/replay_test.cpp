// Replays: a session recorded from power-on (text typed in the front end's typing windows,
// keys by position and by character, a joystick, a tape mounted) plays back on another
// machine to the same state, with every checkpoint equal, twice over; a machine that parts
// from the recording is told at which second and in which part; taking over records a branch
// that plays back too; a replay whose ROM or tape is missing or changed, or whose file is
// damaged, is refused and leaves the machine as it was.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "media/replay_file.h"
#include "support/basic_boot.h"
#include "support/scratch_dir.h"
#include "support/test_machine.h"
#include "system/machine_state.h"
#include "system/replay.h"
#include "system/replay_input.h"
#include "system/rom_images.h"
#include "system/tape_unit.h"

namespace {

constexpr int32_t kSampleCycles = 181; // one audio sample at 4000 kHz
constexpr int kTickSamples = 441;      // the desktop's tick: 10 ms

// One tick as the desktop runs it: a typing window while text is left, the samples, the key
// steps nothing read.
void tick(Vg5000& m)
{
    const bool typing = m.run_state.key_sim_state == KeySimState::text_left;
    if (typing)
        input_typing_begin(m);
    for (int i = 0; i < kTickSamples; i++)
        replay_run_cycles(m, kSampleCycles);
    if (typing)
        input_typing_end(m);
    input_key_queue_update(m);
}

void ticks(Vg5000& m, int n)
{
    for (int i = 0; i < n; i++)
        tick(m);
}

// A machine with the shared ROM images.
std::unique_ptr<Vg5000> machine_with_roms()
{
    auto m = std::make_unique<Vg5000>();
    rom_load_images(*m, shared_path("roms").c_str());
    return m;
}

// Records about 8 s from power-on into "session.tvr", a tape "game.k7" mounted on the way.
// Returns the digests of the machine's state at the end (what the processor and the scheduler
// count from the start of their call left out: the player cuts the time where its inputs come).
MachineStateDigests record_session(Vg5000& m)
{
    write_file("game.k7", std::vector<uint8_t>(300, 0xD3));
    EXPECT_TRUE(replay_record_start(m, true));
    ticks(m, 300);
    input_text(m, "10 PRINT I;:I=I+1:IF INKEY$=\"\" THEN 10\r");
    ticks(m, 150);
    EXPECT_TRUE(input_tape(m, "game.k7"));
    input_character(m, KeyCombination{22, false, false}, 0); // characters into the queue
    ticks(m, 3);
    input_character(m, KeyCombination{22, false, false}, 1);
    ticks(m, 20);
    input_text(m, "RUN\r");
    ticks(m, 100);
    input_key(m, 22, 0); // a key by position: the program's INKEY$ ends it
    ticks(m, 5);
    input_key(m, 22, 1);
    input_joystick_byte(m, 0, 0xFE);
    ticks(m, 50);
    input_joystick_byte(m, 0, 0xFF);
    ticks(m, 100);
    EXPECT_TRUE(replay_record_stop(m, "session.tvr"));
    return machine_state_part_digests(m);
}

// Plays the file at `path` on m to its end as tarvik-cli does; the checkpoints' digests met.
ReplayOutcome play(Vg5000& m, const char* path)
{
    FileBox refusal;
    EXPECT_TRUE(replay_play_file(m, path, &refusal)) << refusal.detail;
    while (m.replay.player.on)
        replay_run_cycles(m, kSampleCycles);
    return m.replay.outcome;
}

class Replays : public ::testing::Test {
protected:
    void SetUp() override
    {
        TARVIK_LOAD_BASIC_ROM();
        tape_unload(vg5000);
        vg5000.replay = Replay{};
        config = kMachineConfigDefaults;
        config.rom_version = 1;
        machine_select_ram(machine, cpu, config);
        hard_reset(vg5000);
    }
    void TearDown() override
    {
        vg5000.replay = Replay{};
        tape_unload(vg5000);
    }
    ScratchDir dir;
};

TEST_F(Replays, PlayBackToTheRecordedStateWithEveryCheckpointEqual)
{
    const MachineStateDigests recorded = record_session(vg5000);
    tape_unload(vg5000);
    ReplayFile f;
    ASSERT_EQ(replay_file_read("session.tvr", f), ReplayFileResult::read);
    EXPECT_TRUE(f.start_state.empty()) << "from power-on";
    size_t checkpoints = 0;
    for (const ReplayEvent& e : f.events)
        checkpoints += e.kind == ReplayEventKind::checkpoint;
    EXPECT_GE(checkpoints, 8u);

    for (int round = 0; round < 2; round++) {
        auto other = machine_with_roms();
        ASSERT_EQ(play(*other, "session.tvr"), ReplayOutcome::matched)
            << "round " << round << ": " << replay_divergence_text(other->replay);
        EXPECT_EQ(other->replay.player.seconds, int64_t(checkpoints));
        EXPECT_TRUE(machine_state_part_digests(*other) == recorded) << "round " << round;
        tape_unload(*other);
    }
}

TEST_F(Replays, APlaybackThatPartsFromItsRecordingSaysWhereAndStops)
{
    record_session(vg5000);
    tape_unload(vg5000);
    auto other = machine_with_roms();
    FileBox refusal;
    ASSERT_TRUE(replay_play_file(*other, "session.tvr", &refusal));
    while (other->machine.cycle_clock < 3 * 4000000 + 100)
        replay_run_cycles(*other, kSampleCycles);
    other->machine.ram[0x7000 - 0x4000] ^= 0x55; // a byte the recording never had
    while (other->replay.player.on)
        replay_run_cycles(*other, kSampleCycles);
    EXPECT_EQ(other->replay.outcome, ReplayOutcome::diverged);
    EXPECT_EQ(other->replay.diverged_second, 4);
    EXPECT_EQ(other->replay.diverged_part, int32_t(MachineStatePart::memory));
    EXPECT_EQ(replay_divergence_text(other->replay).rfind("4 (", 0), 0u);
    tape_unload(*other);
}

TEST_F(Replays, TakingOverRecordsABranchThatPlaysBack)
{
    record_session(vg5000);
    tape_unload(vg5000);
    auto other = machine_with_roms();
    FileBox refusal;
    ASSERT_TRUE(replay_play_file(*other, "session.tvr", &refusal));
    ticks(*other, 500);
    const size_t played = other->replay.player.next;
    replay_take_over(*other);
    EXPECT_EQ(other->replay.outcome, ReplayOutcome::taken_over);
    input_text(*other, "PRINT 42\r");
    ticks(*other, 200);
    ASSERT_TRUE(replay_record_stop(*other, "branch.tvr"));
    const MachineStateDigests branch_end = machine_state_part_digests(*other);
    tape_unload(*other);

    ReplayFile original, branch;
    ASSERT_EQ(replay_file_read("session.tvr", original), ReplayFileResult::read);
    ASSERT_EQ(replay_file_read("branch.tvr", branch), ReplayFileResult::read);
    ASSERT_GT(branch.events.size(), played);
    for (size_t i = 0; i < played; i++)
        EXPECT_EQ(branch.events[i].cycle, original.events[i].cycle) << "event " << i;

    auto third = machine_with_roms();
    ASSERT_EQ(play(*third, "branch.tvr"), ReplayOutcome::matched);
    EXPECT_TRUE(machine_state_part_digests(*third) == branch_end);
    tape_unload(*third);
}

TEST_F(Replays, AMissingOrChangedRomOrTapeOrADamagedFileIsRefusedAndChangesNothing)
{
    record_session(vg5000);
    tape_unload(vg5000);
    const std::vector<uint8_t> good = read_file("session.tvr");
    std::vector<uint8_t> flipped = good;
    flipped[flipped.size() / 2] ^= 1;
    const std::vector<uint8_t> cut(good.begin(), good.end() - 9);

    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        std::vector<uint8_t> tape; // the tape's file (empty: removed)
        bool rom;                  // the ROM images loaded
        MsgWith message;
        std::string names; // the start of what the refusal names
    };
    const std::vector<uint8_t> tape = read_file("game.k7");
    std::vector<uint8_t> other_tape = tape;
    other_tape[10] ^= 1;
    const Case cases[] = {
        {"no ROM", good, tape, false, MsgWith::replay_rom_missing, "Basic 1.1"},
        {"tape missing", good, {}, true, MsgWith::replay_tape_missing, "game.k7"},
        {"tape changed", good, other_tape, true, MsgWith::replay_tape_changed, "game.k7"},
        {"a byte flipped", flipped, tape, true, MsgWith::replay_damaged, "session.tvr"},
        {"cut", cut, tape, true, MsgWith::replay_damaged, "session.tvr"},
    };
    for (const Case& c : cases) {
        write_file("session.tvr", c.file);
        std::remove("game.k7");
        if (!c.tape.empty())
            write_file("game.k7", c.tape);
        auto other = std::make_unique<Vg5000>();
        if (c.rom)
            rom_load_images(*other, shared_path("roms").c_str());
        const std::vector<uint8_t> before = machine_state_bytes(*other);
        FileBox refusal;
        EXPECT_FALSE(replay_play_file(*other, "session.tvr", &refusal)) << c.name;
        EXPECT_EQ(refusal.text, msg_plain(c.message)) << c.name;
        EXPECT_NE(refusal.detail.find(c.names), std::string::npos)
            << c.name << ": " << refusal.detail;
        EXPECT_TRUE(machine_state_bytes(*other) == before) << c.name;
        EXPECT_FALSE(other->replay.player.on) << c.name;
    }
}

} // namespace
