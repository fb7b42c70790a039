// The recorded inputs: noted with their cycle, then given as the plain functions give them.
#include "system/replay_input.h"

#include <cstdio>
#include <vector>

#include "devices/key_queue.h"
#include "devices/key_sim.h"
#include "devices/keyboard.h"
#include "ef9345/ef9345.h"
#include "media/digest.h"
#include "system/key_sim_steps.h"
#include "system/key_wiring.h"
#include "system/reset.h"
#include "system/tape_unit.h"
#include "system/vg5000.h"

namespace {

// Stamps each input with the machine's cycle clock, adds it to the recorder's event list and then
// carries it out on the machine. Playback goes through replay_input_apply, which runs the same
// actions with `replay.applying` set, so nothing played back is recorded a second time. Where the
// event depends on what the action did (joystick bytes, a mounted tape, a queue update), the
// action runs first and the event is made from its result.
void note(Vg5000& m, ReplayEvent e)
{
    if (!m.replay.recorder.on || m.replay.applying)
        return;
    e.cycle = m.machine.cycle_clock;
    m.replay.recorder.file.events.push_back(std::move(e));
}

ReplayEvent event(ReplayEventKind kind, int32_t a = 0, int32_t b = 0, int32_t c = 0, int32_t d = 0)
{
    ReplayEvent e;
    e.kind = kind;
    e.a = a, e.b = b, e.c = c, e.d = d;
    return e;
}

void note_joystick(Vg5000& m, int n)
{
    // Sticks are numbered 1 and 2 here, but the event holds 0 or 1, the numbering
    // input_joystick_byte takes at playback.
    if (n < 1 || n > 2)
        return;
    // The port is read after the change, so the event carries the resulting byte: stick 2 gives a
    // = 1 and the byte at kPortJoystick0 + 1.
    note(m, event(ReplayEventKind::joystick, n - 1, m.machine.ports[kPortJoystick0 + n - 1]));
}

} // namespace

void input_key(Vg5000& m, int index, int released)
{
    note(m, event(ReplayEventKind::key, index, released));
    key_queue_key(m.key_queue, key_wiring(m), index, released);
}

void input_character(Vg5000& m, const KeyCombination& c, int released)
{
    note(m, event(ReplayEventKind::character, c.key, c.shift, c.ctrl, released));
    key_queue_combination(m.key_queue, key_wiring(m), c, released);
}

void input_key_event(Vg5000& m, int index, int released)
{
    note(m, event(ReplayEventKind::key_event, index, released));
    key_event(key_wiring(m), index, released);
}

void input_release_all(Vg5000& m)
{
    note(m, event(ReplayEventKind::release_all));
    key_queue_release_all(m.key_queue, key_wiring(m));
}

void input_joystick_move(Vg5000& m, int n, unsigned x, unsigned y)
{
    const uint8_t before = n >= 1 && n <= 2 ? m.machine.ports[kPortJoystick0 + n - 1] : 0;
    joystick_move(m.machine, n, x, y);
    // A move that leaves the byte as it was adds no event, so repeated reports of a still stick do
    // not fill the recording.
    if (n >= 1 && n <= 2 && m.machine.ports[kPortJoystick0 + n - 1] != before)
        note_joystick(m, n);
}

void input_joystick_button(Vg5000& m, int n, int released)
{
    const uint8_t before = n >= 1 && n <= 2 ? m.machine.ports[kPortJoystick0 + n - 1] : 0;
    joystick_button(m.machine, n, released);
    if (n >= 1 && n <= 2 && m.machine.ports[kPortJoystick0 + n - 1] != before)
        note_joystick(m, n);
}

void input_joystick_byte(Vg5000& m, int n, uint8_t bits)
{
    if (n < 0 || n > 1)
        return;
    m.machine.ports[kPortJoystick0 + n] = bits;
    // Unlike the move and button functions, this notes the byte even when it equals the old one.
    note_joystick(m, n + 1);
}

void input_text(Vg5000& m, const std::string& text, int32_t burst)
{
    // The burst is stored as given: 0 stays 0, so playback also leaves `key_sim.burst` as it finds
    // it.
    ReplayEvent e = event(ReplayEventKind::text, burst);
    e.text = text;
    note(m, std::move(e));
    if (burst > 0)
        m.key_sim.burst = burst;
    key_sim_from_text(m.key_sim, m.run_state, reinterpret_cast<const uint8_t*>(text.data()),
                      int32_t(text.size()));
}

bool input_tape(Vg5000& m, const char* path)
{
    ReplayEvent e = event(ReplayEventKind::tape);
    // The digest means reading the whole file, so it is worked out only when an event will be
    // kept.
    const bool recording = m.replay.recorder.on && !m.replay.applying;
    if (!tape_load_path(m, path))
        return false;
    // The file as mounted (one that was missing is there now, empty): the player mounts only
    // a file that exists with these bytes.
    if (recording && replay_file_digest(m.tape.path, e.digest)) {
        // The path comes from the mounted tape, not from the argument, so that it names the file
        // the digest was taken of.
        e.text = m.tape.path;
        e.cycle = m.machine.cycle_clock;
        m.replay.recorder.file.events.push_back(std::move(e));
    }
    return true;
}

void input_reset(Vg5000& m)
{
    note(m, event(ReplayEventKind::reset));
    hard_reset(m);
}

void input_typing_begin(Vg5000& m)
{
    // Calls made in any other state add no event, though key_sim_begin still runs.
    if (m.run_state.key_sim_state == KeySimState::text_left)
        note(m, event(ReplayEventKind::typing_begin));
    key_sim_begin(m);
}

void input_typing_end(Vg5000& m)
{
    if (m.run_state.key_sim_state == KeySimState::window_open)
        note(m, event(ReplayEventKind::typing_end));
    key_sim_end(m);
}

void input_key_queue_update(Vg5000& m)
{
    // `q` is a reference and shows the queue after the update; the values below are copies from
    // before it.
    const KeyQueue& q = m.key_queue;
    const size_t waiting = q.waiting.size();
    const bool playing = q.playing;
    const uint32_t at = q.irq_at;
    const KeySet down = q.current.down, up = q.current.up;
    key_queue_update(m.key_queue, key_wiring(m));
    if (q.waiting.size() != waiting || q.playing != playing || q.irq_at != at ||
        q.current.down != down || q.current.up != up)
        note(m, event(ReplayEventKind::queue_update));
}

void input_drawing(Vg5000& m, bool on)
{
    note(m, event(ReplayEventKind::drawing, on ? 1 : 0));
    ef9345_set_drawing(m.render_tracking, on);
}

void replay_input_apply(Vg5000& m, const ReplayEvent& e)
{
    // Makes note() and input_tape skip recording until the switch is done; no case returns early,
    // so the flag is cleared again below.
    m.replay.applying = true;
    switch (e.kind) {
    case ReplayEventKind::key:
        input_key(m, e.a, e.b);
        break;
    case ReplayEventKind::character:
        input_character(m, KeyCombination{int8_t(e.a), e.b != 0, e.c != 0}, e.d);
        break;
    case ReplayEventKind::key_event:
        input_key_event(m, e.a, e.b);
        break;
    case ReplayEventKind::joystick:
        // `e.a` is already 0 or 1, so it goes to the byte function unchanged.
        input_joystick_byte(m, e.a, uint8_t(e.b));
        break;
    case ReplayEventKind::release_all:
        input_release_all(m);
        break;
    case ReplayEventKind::text:
        input_text(m, e.text, e.a);
        break;
    case ReplayEventKind::tape:
        input_tape(m, e.text.c_str());
        break;
    case ReplayEventKind::reset:
        input_reset(m);
        break;
    case ReplayEventKind::typing_begin:
        key_sim_begin(m);
        break;
    case ReplayEventKind::typing_end:
        key_sim_end(m);
        break;
    case ReplayEventKind::queue_update:
        key_queue_update(m.key_queue, key_wiring(m));
        break;
    case ReplayEventKind::drawing:
        input_drawing(m, e.a != 0);
        break;
    case ReplayEventKind::checkpoint:
        break;
    }
    m.replay.applying = false;
}

bool replay_file_digest(const char* path, uint64_t& digest)
{
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return false;
    // Each block's digest is the start value for the next: a file of 100000 bytes is taken as
    // 65536 and then 34464. An empty file gives kDigestStart and true.
    digest = kDigestStart;
    std::vector<uint8_t> block(65536);
    size_t n = 0;
    while ((n = std::fread(block.data(), 1, block.size(), file)) > 0)
        digest = digest_bytes(block.data(), n, digest);
    // fread returns 0 both at the end and on an error, so ferror tells them apart, and it must be
    // asked before the file is closed. After a read error `digest` holds only a partial value.
    const bool good = std::ferror(file) == 0;
    std::fclose(file);
    return good;
}
