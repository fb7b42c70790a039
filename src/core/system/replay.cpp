// The replay recorder and player.
#include "system/replay.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "machine/front_end.h"
#include "machine/machine.h"
#include "media/file_journal.h"
#include "system/machine_state.h"
#include "system/replay_input.h"
#include "system/reset.h"
#include "system/rom_images.h"
#include "system/scheduler.h"
#include "system/vg5000.h"
#include "text/messages.h"

namespace {

// Ties recording and playback to the machine's cycle clock. Checkpoints and inputs share one event
// list, so a single index keeps them in order. While a replay plays, replay_run_cycles cuts each
// run to end on the next event's cycle, and replay_poll handles that event before the machine
// moves on. Starting to record or play, or taking over, switches the other side off, so both never
// stay on after these calls.
int64_t second_cycles(int32_t khz)
{
    // A zero or negative clock counts as 1 kHz, since callers divide by the result. 4000 kHz gives
    // 4,000,000 cycles.
    return int64_t(khz > 0 ? khz : 1) * 1000;
}

int rom_in_use(const Vg5000& m)
{
    return m.machine.rom == m.machine.rom_images[1] ? 1 : 0;
}

// m restarted at power-on with `config`.
MachineStateResult power_on(Vg5000& m, const MachineConfig& config)
{
    // The new machine is built apart from m, which changes only through the restore at the end, so
    // a refusal is reported by that one call.
    const auto fresh = std::make_unique<Vg5000>();
    std::copy(&m.machine.rom_images[0][0],
              &m.machine.rom_images[0][0] + sizeof m.machine.rom_images,
              &fresh->machine.rom_images[0][0]);
    fresh->machine.rom_usable[0] = m.machine.rom_usable[0];
    fresh->machine.rom_usable[1] = m.machine.rom_usable[1];
    fresh->charsets = m.charsets;
    fresh->config = config;
    // The sound ring's place, which a new record leaves unset, as at the program's start.
    fresh->sound_out.next = 0;
    fresh->sound_out.paused_countdown = 0;
    // RAM selection is given fresh->config, so the configuration has to be in place first.
    machine_select_ram(fresh->machine, fresh->cpu, fresh->config);
    hard_reset(*fresh);
    const std::vector<uint8_t> state = machine_state_bytes(*fresh);
    return machine_state_restore(m, state.data(), state.size());
}

void note_checkpoint(Vg5000& m)
{
    ReplayRecorder& r = m.replay.recorder;
    ReplayEvent e;
    e.kind = ReplayEventKind::checkpoint;
    e.cycle = m.machine.cycle_clock;
    const MachineStateDigests d = machine_state_part_digests(m);
    std::copy(d.begin(), d.end(), e.parts);
    r.file.events.push_back(e);
    const int64_t second = second_cycles(m.config.cpu_khz);
    // The next whole second strictly after this checkpoint. At 4,000,000 cycles a second, cycle
    // 4,000,000 gives 8,000,000 and 9,500,000 gives 12,000,000, so a late checkpoint does not
    // shift the following ones.
    r.next_second = (e.cycle / second + 1) * second;
}

void diverge(Vg5000& m, int64_t cycle, MachineStatePart part)
{
    Replay& r = m.replay;
    r.player.on = false;
    r.outcome = ReplayOutcome::diverged;
    // The second is counted at the recording's clock rate: cycle 9,500,000 at 4000 kHz falls in
    // second 2.
    r.diverged_second = cycle / second_cycles(r.player.file.cpu_khz);
    r.diverged_part = int32_t(part);
}

MsgWith state_refusal(MachineStateResult r, const std::string& tape, std::string* what)
{
    if (r == MachineStateResult::tape_missing || r == MachineStateResult::tape_changed) {
        if (what != nullptr)
            *what = tape;
        return r == MachineStateResult::tape_missing ? MsgWith::replay_tape_missing
                                                     : MsgWith::replay_tape_changed;
    }
    return MsgWith::replay_state_refused; // the field stays the replay's path
}

} // namespace

bool replay_power_on(Vg5000& m)
{
    return power_on(m, m.config) == MachineStateResult::loaded;
}

bool replay_record_start(Vg5000& m, bool from_power_on)
{
    // The restart comes before the recorder and player are touched below, so a refusal returns
    // without starting a recording.
    if (from_power_on && !replay_power_on(m))
        return false;
    Replay& r = m.replay;
    r.player.on = false;
    ReplayFile& f = r.recorder.file;
    f = ReplayFile{};
    f.rom_version = m.config.rom_version;
    f.ram_expansion = m.config.ram_expansion;
    f.cpu_khz = m.config.cpu_khz;
    f.tape_audible = m.config.tape_audible;
    const int rom = rom_in_use(m);
    // Only the image in use gets a digest. The other stays empty, which replay_play_check takes as
    // not needed.
    if (m.machine.rom_usable[rom])
        f.rom_digests[rom] = kRomDigests[rom];
    // An empty start_state is what tells replay_play_start to begin from power-on.
    if (!from_power_on)
        f.start_state = machine_state_bytes(m);
    r.recorder.on = true;
    // This also sets next_second, and must follow the clearing of the file or its event would be
    // lost.
    note_checkpoint(m); // the start, compared before anything runs
    return true;
}

bool replay_record_stop(Vg5000& m, const char* path)
{
    ReplayRecorder& r = m.replay.recorder;
    if (!r.on)
        return false;
    // Taken at the same cycle as end_cycle below. replay_poll goes through the events before it
    // tests for the end, so this state is compared before a match is declared.
    note_checkpoint(m); // the end, compared last
    r.on = false;
    r.file.end_cycle = m.machine.cycle_clock;
    const bool written = replay_file_write(r.file, path);
    r.file = ReplayFile{};
    return written;
}

MsgWith replay_play_check(const Vg5000& m, const ReplayFile& f, std::string* what)
{
    for (int v = 0; v < 2; v++)
        if (!f.rom_digests[v].empty() &&
            (!m.machine.rom_usable[v] || f.rom_digests[v] != kRomDigests[v])) {
            if (what != nullptr)
                *what = std::string(kRomNames[v]) + " (MD5 " + f.rom_digests[v] + ")";
            return MsgWith::replay_rom_missing;
        }
    for (const ReplayEvent& e : f.events) {
        if (e.kind != ReplayEventKind::tape)
            continue;
        uint64_t digest = 0;
        if (what != nullptr)
            *what = e.text;
        if (!replay_file_digest(e.text.c_str(), digest))
            return MsgWith::replay_tape_missing;
        if (digest != e.digest)
            return MsgWith::replay_tape_changed;
    }
    return MsgWith(0);
}

MsgWith replay_play_start(Vg5000& m, const ReplayFile& f, std::string* what)
{
    const MsgWith checked = replay_play_check(m, f, what);
    if (checked != MsgWith(0))
        return checked;
    std::string tape;
    MachineStateResult r = MachineStateResult::loaded;
    if (f.start_state.empty()) {
        // Settings that the replay does not carry keep m's own values; only the four below are
        // replaced.
        MachineConfig config = m.config;
        config.rom_version = f.rom_version;
        config.ram_expansion = f.ram_expansion;
        config.cpu_khz = f.cpu_khz;
        config.tape_audible = f.tape_audible;
        r = power_on(m, config);
    } else
        r = machine_state_restore(m, f.start_state.data(), f.start_state.size(), &tape);
    if (r != MachineStateResult::loaded)
        return state_refusal(r, tape, what);
    Replay& p = m.replay;
    p.recorder.on = false;
    p.player.file = f;
    p.player.on = true;
    p.player.next = 0;
    p.player.seconds = 0;
    p.outcome = ReplayOutcome::playing;
    // Handles the events at the starting cycle at once, the opening checkpoint among them. A
    // difference there still returns 0, and shows in m.replay.outcome.
    replay_poll(m);
    return MsgWith(0);
}

bool replay_play_file(Vg5000& m, const char* path, FileBox* refusal)
{
    file_journal_recover(*m.front_end, path);
    ReplayFile f;
    const ReplayFileResult read = replay_file_read(path, f);
    MsgWith message = MsgWith(0);
    std::string what = path;
    if (read == ReplayFileResult::version)
        message = MsgWith::replay_version;
    else if (read != ReplayFileResult::read)
        message = MsgWith::replay_damaged;
    else
        message = replay_play_start(m, f, &what);
    if (message == MsgWith(0))
        return true;
    if (refusal != nullptr)
        *refusal = replay_refusal(message, what);
    return false;
}

void replay_poll(Vg5000& m)
{
    Replay& r = m.replay;
    const int64_t now = m.machine.cycle_clock;
    // The recorder does not cut runs at seconds, so the clock may be past next_second here. The
    // checkpoint stores the actual cycle, and playback stops on that same cycle.
    if (r.recorder.on && now >= r.recorder.next_second)
        note_checkpoint(m);
    ReplayPlayer& p = r.player;
    while (p.on && p.next < p.file.events.size()) {
        const ReplayEvent& e = p.file.events[p.next];
        if (e.cycle > now)
            return;
        if (e.cycle < now) {

            // The machine went past the cycle the input came at: its instructions differ.
            diverge(m, e.cycle, MachineStatePart::processor);
            return;
        }
        // Counted as played before it is handled, so replay_take_over keeps it in the branch.
        p.next++;
        if (e.kind == ReplayEventKind::checkpoint) {
            // Digests are taken afresh for each checkpoint, after any earlier events of the same
            // cycle have been applied.
            const MachineStateDigests d = machine_state_part_digests(m);
            for (size_t i = 0; i < kMachineStateParts; i++)
                if (d[i] != e.parts[i]) {
                    diverge(m, e.cycle, MachineStatePart(i));
                    return;
                }
            p.seconds++;
        } else
            replay_input_apply(m, e);
    }
    if (p.on && now >= p.file.end_cycle) {
        p.on = false;
        // The end must be met exactly: with end_cycle 10,000, a clock of 10,004 is a divergence.
        // diverge then fills in the second and the part.
        r.outcome = now == p.file.end_cycle ? ReplayOutcome::matched : ReplayOutcome::diverged;
        if (r.outcome == ReplayOutcome::diverged)
            diverge(m, p.file.end_cycle, MachineStatePart::processor);
    }
}

int32_t replay_run_cycles(Vg5000& m, int32_t n)
{
    Replay& r = m.replay;
    if (!r.player.on && !r.recorder.on)
        return run_cycles(m, n);
    // Events due at the current cycle go in before the machine runs at all.
    replay_poll(m);
    int32_t done = 0;
    while (done < n) {
        const int64_t to_next = replay_cycles_to_next(m);
        // With n 100 and an event 30 cycles away, the first step is 30; if the next is 500 away,
        // the second is 70. The minimum of 1 keeps the loop moving, and done < n keeps the upper
        // bound at least 1. With no player on, the step is all that remains.
        const int32_t step = int32_t(std::clamp<int64_t>(to_next, 1, n - done));
        const int32_t ran = run_cycles(m, step);
        done += ran;
        replay_poll(m);
        // A short run ends the call, but only after the poll has handled what was due at the cycle
        // reached.
        if (ran < step)
            break;
    }
    return done;
}

int32_t replay_run_sample(Vg5000& m)
{
    return replay_run_cycles(m, next_sample_cycles(m.machine, m.config.cpu_khz));
}

int64_t replay_cycles_to_next(const Vg5000& m)
{
    const ReplayPlayer& p = m.replay.player;
    if (!p.on)
        return INT64_MAX;
    // After the last event the end takes its place, so a run also stops on end_cycle. The result
    // is negative once the clock has passed the target.
    const int64_t at =
        p.next < p.file.events.size() ? p.file.events[p.next].cycle : p.file.end_cycle;
    return at - m.machine.cycle_clock;
}

void replay_take_over(Vg5000& m)
{
    Replay& r = m.replay;
    if (!r.player.on)
        return;
    r.player.on = false;
    r.outcome = ReplayOutcome::taken_over;
    r.recorder.file = std::move(r.player.file);
    // Drops the events not yet played. The start state and ROM digests stay, so the branch replays
    // from the original beginning.
    r.recorder.file.events.resize(r.player.next);
    r.recorder.file.end_cycle = 0;
    r.recorder.on = true;
    const int64_t second = second_cycles(m.config.cpu_khz);
    // Only the next checkpoint's time is set; none is noted at the takeover itself.
    r.recorder.next_second = (m.machine.cycle_clock / second + 1) * second;
    r.player.file = ReplayFile{};
}

void replay_stop(Vg5000& m)
{
    if (!m.replay.player.on)
        return;
    m.replay.player.on = false;
    m.replay.outcome = ReplayOutcome::stopped;
}

std::string replay_divergence_text(const Replay& r)
{
    // The part messages must follow replay_part_processor in the order of MachineStatePart: part 2
    // picks the second message after it.
    const Msg part =
        static_cast<Msg>(static_cast<int32_t>(Msg::replay_part_processor) + r.diverged_part);
    return std::to_string(r.diverged_second) + " (" + message_text(part) + ")";
}

FileBox replay_refusal(MsgWith message, const std::string& what)
{
    return file_box_message(Msg::warning_caption, message, what);
}
