// Fuzz target: the replay file's reader, then its playback. An input whose first byte is even
// is read whole; otherwise its bytes are (offset, value) triples laid over a valid replay (a
// starting state and every kind of input), whose digest is then made right again, so that the
// reader's own checks and the player meet wrong values rather than only the digest.
//
// A file read must give the same bytes back when written. A replay refused must leave the
// machine exactly as it was; one accepted plays for a while without fault.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "fuzz/fuzz_machine.h"
#include "fuzz/fuzz_support.h"
#include "machine/front_end.h"
#include "media/replay_file.h"
#include "system/machine_state.h"
#include "system/replay.h"
#include "system/reset.h"
#include "system/settings_file.h"
#include "system/vg5000.h"

namespace {

std::vector<uint8_t> template_file; // a valid replay, the base of laid inputs
std::vector<uint8_t> start_state;   // the machine's state before each input
std::unique_ptr<Vg5000> machine;

ReplayEvent event(int64_t cycle, ReplayEventKind kind, int32_t a = 0, int32_t b = 0)
{
    ReplayEvent e;
    e.cycle = cycle;
    e.kind = kind;
    e.a = a;
    e.b = b;
    return e;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_scratch_dir();
    machine = std::make_unique<Vg5000>();
    fuzz_prepare_machine(*machine);
    start_state = machine_state_bytes(*machine);
    ReplayFile f;
    f.start_state = start_state;
    const int64_t at = machine->machine.cycle_clock;
    ReplayEvent check = event(at, ReplayEventKind::checkpoint);
    const MachineStateDigests d = machine_state_part_digests(*machine);
    std::copy(d.begin(), d.end(), check.parts);
    f.events = {check,
                event(at + 100, ReplayEventKind::key, 22, 0),
                event(at + 200, ReplayEventKind::character, 23, 1),
                event(at + 300, ReplayEventKind::key_event, 24, 0),
                event(at + 400, ReplayEventKind::joystick, 0, 0xFE),
                event(at + 500, ReplayEventKind::release_all),
                event(at + 600, ReplayEventKind::text),
                event(at + 700, ReplayEventKind::typing_begin),
                event(at + 800, ReplayEventKind::typing_end),
                event(at + 900, ReplayEventKind::queue_update),
                event(at + 1000, ReplayEventKind::reset)};
    f.events[6].text = "PRINT 1\r";
    f.end_cycle = at + 2000;
    template_file = replay_file_bytes(f);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    machine->replay = Replay{};
    FUZZ_CHECK(machine_state_restore(*machine, start_state.data(), start_state.size()) ==
               MachineStateResult::loaded);
    const std::vector<uint8_t> file = fuzz_file_input(data, size, template_file);
    ReplayFile f;
    if (replay_file_parse(file.data(), file.size(), f) != ReplayFileResult::read)
        return 0;
    FUZZ_CHECK(replay_file_bytes(f) == file);
    std::string what;
    if (replay_play_start(*machine, f, &what) != MsgWith(0)) {
        FUZZ_CHECK(machine_state_bytes(*machine) == start_state);
        FUZZ_CHECK(!machine->replay.player.on);
        return 0;
    }
    for (int i = 0; i < 40 && machine->replay.player.on; i++)
        replay_run_cycles(*machine, 181);
    return 0;
}
