// The web page's machine: everything the page does to the core goes through here.
#include "web_machine.h"

#include <emscripten/emscripten.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "devices/display.h"
#include "devices/key_chars.h"
#include "devices/key_queue.h"
#include "devices/key_sim.h"
#include "devices/keyboard.h"
#include "devices/sound_out.h"
#include "ef9345/ef9345.h"
#include "ef9345/render_tracking.h"
#include "ef9345/screen_buffer.h"
#include "ef9345/screen_text.h"
#include "machine/config.h"
#include "machine/front_end.h"
#include "machine/machine.h"
#include "media/basic_listing.h"
#include "media/cassette.h"
#include "media/file_box.h"
#include "media/k7_recordings.h"
#include "media/open_kind.h"
#include "media/sound_file.h"
#include "media/start_dir.h"
#include "media/tape.h"
#include "media/tape_autorun.h"
#include "media/wav_tape.h"
#include "system/basic_entry.h"
#include "system/key_sim_steps.h"
#include "system/key_wiring.h"
#include "system/machine_state.h"
#include "system/reset.h"
#include "system/rom_images.h"
#include "system/scheduler.h"
#include "system/screen_redraw.h"
#include "system/snapshot.h"
#include "system/sound_tick.h"
#include "system/tape_unit.h"
#include "system/vg5000.h"
#include "text/messages.h"

namespace {

// The page's machine: made on first use, kept as long as the page.
Vg5000& page_machine()
{
    static Vg5000 machine;
    return machine;
}

constexpr int kTypeBurst = 256;    // characters a typing step: whole lines, as the desktop
constexpr int kRefillsPerTick = 3; // sound buffers (23 ms each) one 10 ms tick may refill
constexpr int kStartUpMs = 1000;   // emulated time the ROM's start-up is given before a sound tape
constexpr int kFastMs = 12;        // host time a fast-forward tick runs the machine
constexpr size_t kListingMost = 4 << 20;             // larger files are no listing
constexpr int64_t kWriteBackCheck = kSoundRate / 10; // samples between two write-back looks
constexpr int kPendingMost = 16; // warnings kept for the page, oldest dropped first

// What the page holds of the front end (no emulation state: the machine is the core's).
struct WebPage {
    bool rom_ready = false;              // a BASIC image is usable and the machine was reset
    int frames = 0;                      // pictures presented that differ from the one before
    int frames_seen = 0;                 // ... when wm_tick last looked
    int tape_written = 0;                // recordings written back to the tape's file
    int64_t reset_clock = 0;             // Machine.cycle_clock at the last hard reset
    std::deque<std::string> pending;     // warnings and notices not yet shown
    std::map<int, KeyCombination> typed; // host key id -> character it typed (characters)
    std::vector<uint8_t> rgba;           // the picture as the canvas takes it
    std::string text;                    // the last text returned to the page
};

WebPage page;

const char* give(std::string s)
{
    page.text = std::move(s);
    return page.text.c_str();
}

void post(std::string s)
{
    if (page.pending.size() >= kPendingMost)
        page.pending.pop_front();
    page.pending.push_back(std::move(s));
}

// Only a picture that changed is counted: the page draws nothing for the others.
void on_present(void*)
{
    Vg5000& m = page_machine();
    if (ef9345_frame_changes(m.render_tracking) != 0)
        ++page.frames;
}

void on_warning(void*, Msg m)
{
    post(message_text(m));
}

void on_notice(void*, MsgWith m, const char* detail)
{
    post(message_with(m, detail != nullptr ? detail : ""));
}

bool is_file(const char* path)
{
    struct stat st {};
    return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

std::vector<uint8_t> file_bytes(const char* path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)),
                                std::istreambuf_iterator<char>());
}

// The listing in the file; false with `refusal` set when the file is none.
bool read_listing(const char* path, BasicListing& listing, BasicRefusal& refusal)
{
    const std::vector<uint8_t> bytes = file_bytes(path);
    if (bytes.size() > kListingMost) {
        refusal.message = static_cast<int32_t>(Msg::basic_file_too_large);
        return false;
    }
    refusal = basic_listing_parse(bytes.data(), bytes.size(), listing);
    return refusal.message == 0;
}

std::string refusal_text(const BasicRefusal& r)
{
    if (r.message == static_cast<int32_t>(Msg::basic_file_too_large))
        return message_with(MsgWith::basic_file_too_large, std::to_string(kListingMost));
    return basic_refusal_text(r);
}

// Enters the listing at BASIC's prompt (a busy machine given a warm start first) and runs it.
std::string load_listing(const char* path, const BasicListing& listing)
{
    Vg5000& m = page_machine();
    BasicRefusal r = basic_load(m, listing, true);
    if (r.message == static_cast<int32_t>(Msg::basic_no_prompt)) {
        program_reset(m);
        r = basic_load(m, listing, true);
    }
    if (r.message == 0)
        return std::string();
    return message_with(MsgWith::basic_not_loaded, std::string(path) + ": " + refusal_text(r));
}

void type_text(const std::string& text)
{
    Vg5000& m = page_machine();
    m.key_sim.burst = kTypeBurst;
    key_sim_from_text(m.key_sim, m.run_state, reinterpret_cast<const uint8_t*>(text.data()),
                      static_cast<int32_t>(text.size()));
}

// A sound tape mounted while the BASIC ROM is still starting up (its first half second) leaves
// it with less memory than it has: a tape opened that early waits until the start-up is over,
// the machine run meanwhile.
void finish_start_up()
{
    Vg5000& m = page_machine();
    const int64_t start_up = int64_t(m.config.cpu_khz) * 1000 * kStartUpMs / 1000;
    while (m.machine.cycle_clock - page.reset_clock < start_up)
        run_sample(m);
}

void note_write_back()
{
    Vg5000& m = page_machine();
    if (tape_write_back_when_quiet(m, m.machine.cycle_clock))
        ++page.tape_written;
}

} // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void wm_init(int english)
{
    Vg5000& m = page_machine();
    text_language = english != 0 ? 1 : 0;
    // The page's front end: pictures counted, warnings and notices queued for the page.
    static FrontEnd page_front_end = kSilentFrontEnd;
    page_front_end.screen_present = on_present;
    page_front_end.post_warning = on_warning;
    page_front_end.post_notice = on_notice;
    m.front_end = &page_front_end;
    rom_data_dirs = {"/data"};
    start_dir = "/files/";
    sound_init(m.sound_out, false);
}

EMSCRIPTEN_KEEPALIVE const char* wm_message(int n)
{
    return give(message_text(static_cast<Msg>(n)));
}

EMSCRIPTEN_KEEPALIVE const char* wm_message_with(int n, const char* detail)
{
    return give(message_with(static_cast<MsgWith>(n), detail));
}

EMSCRIPTEN_KEEPALIVE const char* wm_rom_load()
{
    Vg5000& m = page_machine();
    const RomLoadReport report = rom_load_images(m, nullptr);
    if (!report.usable[0] && !report.usable[1]) {
        page.rom_ready = false;
        return give(report.message);
    }
    m.config.rom_version = report.usable[1] ? 1 : 0;
    machine_select_ram(m.machine, m.cpu, m.config);
    scheduler_apply_frequency(m.machine, m.config);
    hard_reset(m);
    page.reset_clock = m.machine.cycle_clock;
    page.rom_ready = true;
    return give(std::string());
}

EMSCRIPTEN_KEEPALIVE const char* wm_rom_install(const char* path, int* index)
{
    std::string message;
    *index = rom_install(path, message);
    if (*index < 0)
        return give(message);
    const std::string loaded = wm_rom_load();
    return give(loaded.empty() ? message : loaded);
}

EMSCRIPTEN_KEEPALIVE int wm_tick(int fast_ms)
{
    Vg5000& m = page_machine();
    if (!page.rom_ready || m.run_state.paused)
        return 0;
    const bool typing = m.run_state.key_sim_state == KeySimState::text_left;
    // As the desktop does by default: fast forward while text is typed or a sound tape plays.
    if (fast_ms <= 0 && (m.run_state.key_sim_state != KeySimState::none ||
                         tape_wants_turbo(m.wav_tape, m.cassette)))
        fast_ms = kFastMs;
    if (typing)
        key_sim_begin(m);
    if (fast_ms > 0) {
        const double until = emscripten_get_now() + fast_ms;
        do {
            for (int i = 0; i < kSoundBufferSize; ++i)
                run_sample(m);
        } while (emscripten_get_now() < until && !m.run_state.paused);
    } else {
        for (int i = 0; i < kRefillsPerTick; ++i)
            sound_tick(m);
    }
    if (typing)
        key_sim_end(m);
    key_queue_update(m.key_queue, key_wiring(m));
    note_write_back();
    const bool presented = page.frames != page.frames_seen;
    page.frames_seen = page.frames;
    return presented ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE double wm_run_seconds(double seconds)
{
    Vg5000& m = page_machine();
    const double start = emscripten_get_now();
    if (!page.rom_ready)
        return 0;
    ef9345_set_drawing(m.render_tracking, false);
    while (m.run_state.key_sim_state == KeySimState::text_left) {
        key_sim_frame(m);
    }
    ef9345_set_drawing(m.render_tracking, true);
    const auto samples = static_cast<int64_t>(seconds * kSoundRate + 0.5);
    for (int64_t done = 0; done < samples; ++done) {
        run_sample(m);
        if (done % kWriteBackCheck == 0)
            note_write_back();
    }
    key_queue_update(m.key_queue, key_wiring(m));
    return emscripten_get_now() - start;
}

EMSCRIPTEN_KEEPALIVE const uint8_t* wm_frame_rgba()
{
    Vg5000& m = page_machine();
    page.rgba.resize(size_t(kScreenWidth) * kScreenHeight * 4);
    uint8_t* out = page.rgba.data();
    for (const uint32_t p : m.screen.pixels) {
        *out++ = static_cast<uint8_t>(p >> 16);
        *out++ = static_cast<uint8_t>(p >> 8);
        *out++ = static_cast<uint8_t>(p);
        *out++ = 0xFF;
    }
    return page.rgba.data();
}

EMSCRIPTEN_KEEPALIVE int wm_frame_count()
{
    return page.frames;
}

EMSCRIPTEN_KEEPALIVE void wm_sound_start(int on)
{
    Vg5000& m = page_machine();
    sound_init(m.sound_out, on != 0);
}

EMSCRIPTEN_KEEPALIVE void wm_sound_fill(float* out, int n)
{
    Vg5000& m = page_machine();
    std::vector<uint8_t> samples(static_cast<size_t>(n));
    sound_device_fill(m.sound_out, samples.data(), n);
    for (int i = 0; i < n; ++i)
        out[i] = (float(samples[size_t(i)]) - float(kSoundSilence)) / 128.0f;
}

EMSCRIPTEN_KEEPALIVE int wm_sound_rate()
{
    return kSoundRate;
}

EMSCRIPTEN_KEEPALIVE int wm_key_position(unsigned pc_code, int released, int positions)
{
    Vg5000& m = page_machine();
    const int index = keymap_index(m.key_map, pc_code);
    if (index < 0 || (positions == 0 && index < kMatrixKeyCount))
        return 0;
    key_queue_key(m.key_queue, key_wiring(m), index, released);
    return 1;
}

EMSCRIPTEN_KEEPALIVE int wm_key_char(int id, unsigned c, int fixed_key, int shift, int ctrl)
{
    Vg5000& m = page_machine();
    KeyCombination k{};
    if (fixed_key >= 0) {
        k = {static_cast<int8_t>(fixed_key), shift != 0, ctrl != 0};
    } else if (ctrl != 0) {
        // With CTRL the key's own letter or digit counts (its BASIC keyword).
        const unsigned lower = c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
        const bool letter_or_digit = (lower >= 'a' && lower <= 'z') || (c >= '0' && c <= '9');
        if (!letter_or_digit || !key_combination_for_code(static_cast<uint8_t>(lower), &k))
            return 0;
        k.shift = false;
        k.ctrl = true;
    } else if (!key_combination_for_char(c, &k)) {
        return 0;
    }
    page.typed[id] = k;
    key_queue_combination(m.key_queue, key_wiring(m), k, 0);
    return 1;
}

EMSCRIPTEN_KEEPALIVE void wm_key_char_up(int id)
{
    Vg5000& m = page_machine();
    if (auto it = page.typed.find(id); it != page.typed.end()) {
        key_queue_combination(m.key_queue, key_wiring(m), it->second, 1);
        page.typed.erase(it);
    }
}

EMSCRIPTEN_KEEPALIVE void wm_release_all()
{
    Vg5000& m = page_machine();
    page.typed.clear();
    key_queue_release_all(m.key_queue, key_wiring(m));
}

EMSCRIPTEN_KEEPALIVE void wm_joystick(int n, unsigned inputs)
{
    Vg5000& m = page_machine();
    constexpr int kInputs = 6; // up, right, down, left, fire, fire 2
    if (n < 0 || n > 1)
        return;
    for (int i = 0; i < kInputs; ++i)
        key_event(key_wiring(m), kMatrixKeyCount + n * kInputs + i, (inputs >> i) & 1 ? 0 : 1);
}

EMSCRIPTEN_KEEPALIVE const char* wm_open(const char* path)
{
    Vg5000& m = page_machine();
    if (!is_file(path))
        return give(message_with(MsgWith::file_not_found, path));
    if (!page.rom_ready)
        return give(message_text(Msg::web_rom_first));
    switch (open_kind(path)) {
    case OpenKind::tape: {
        // A K7 with no recording on it is refused before the tape in the unit goes; an empty
        // one is a new tape to record on.
        const SoundKind sound = sound_file_kind(*m.front_end, path);
        if (sound == SoundKind::not_sound) {
            const std::vector<uint8_t> bytes = file_bytes(path);
            if (!bytes.empty() && k7_recordings(bytes).empty())
                return give(message_with(MsgWith::web_tape_nothing, path));
        }
        if (sound != SoundKind::not_sound)
            finish_start_up();
        page.pending.clear();
        if (!tape_load_path(m, path))
            return give(message_with(MsgWith::file_write_error, m.tape.path));
        if (!m.tape.mounted || std::strcmp(m.tape.path, path) != 0)
            return give(!page.pending.empty() ? wm_take_warning()
                                              : message_with(MsgWith::file_not_found, path));
        type_text(tape_autorun_text(m.tape, m.wav_tape));
        break;
    }
    case OpenKind::snapshot: {
        const FileBox box = snapshot_open_path(m, path);
        screen_redraw(m);
        if (!box.show)
            return give(message_with(MsgWith::file_unreadable, path));
        if (!box.detail_alone)
            return give(file_box_text(box));
        break;
    }
    case OpenKind::state: {
        std::string tape_path;
        const MachineStateResult r = machine_state_load(m, path, &tape_path);
        screen_redraw(m);
        if (r != MachineStateResult::loaded)
            return give(file_box_text(machine_state_refusal(r, path, tape_path)));
        break;
    }
    case OpenKind::listing:
    case OpenKind::text: {
        BasicListing listing;
        BasicRefusal refusal;
        if (read_listing(path, listing, refusal) && !listing.lines.empty())
            return give(load_listing(path, listing));
        if (open_kind(path) == OpenKind::listing)
            return give(message_with(MsgWith::basic_not_loaded,
                                     std::string(path) + ": " + refusal_text(refusal)));
        std::snprintf(m.key_sim.text_path, sizeof m.key_sim.text_path, "%s", path);
        m.key_sim.burst = kTypeBurst;
        if (key_sim_from_file(m.key_sim, m.run_state) == KeySimFile::too_large)
            return give(message_text(Msg::typing_file_too_large));
        break;
    }
    case OpenKind::unknown:
        return give(message_with(MsgWith::open_unknown_kind, path));
    }
    return give(std::string());
}

EMSCRIPTEN_KEEPALIVE const char* wm_new_tape(const char* path)
{
    Vg5000& m = page_machine();
    if (!tape_load_path(m, path))
        return give(message_with(MsgWith::file_write_error, m.tape.path));
    if (!m.tape.mounted)
        return give(message_with(MsgWith::file_not_found, path));
    return give(std::string());
}

EMSCRIPTEN_KEEPALIVE const char* wm_tape_path()
{
    Vg5000& m = page_machine();
    return give(m.tape.mounted ? m.tape.path : "");
}

EMSCRIPTEN_KEEPALIVE int wm_tape_written()
{
    return page.tape_written;
}

EMSCRIPTEN_KEEPALIVE int wm_snapshot_save(const char* path)
{
    Vg5000& m = page_machine();
    return snapshot_save(m, path) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void wm_pause(int on)
{
    Vg5000& m = page_machine();
    set_pause(m.run_state, *m.front_end, on != 0);
}

EMSCRIPTEN_KEEPALIVE int wm_paused()
{
    Vg5000& m = page_machine();
    return m.run_state.paused ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void wm_reset()
{
    Vg5000& m = page_machine();
    if (page.rom_ready) {
        hard_reset(m);
        page.reset_clock = m.machine.cycle_clock;
    }
}

EMSCRIPTEN_KEEPALIVE const char* wm_status()
{
    Vg5000& m = page_machine();
    std::string s;
    if (m.tape.mounted)
        s = tape_status_name(m.tape) + " " + tape_status_counter(m.tape, m.wav_tape);
    if (m.run_state.key_sim_state != KeySimState::none && key_sim_total(m.key_sim) > 0) {
        if (!s.empty())
            s += "   ";
        s += message_count_of(Msg::typing_progress, key_sim_typed(m.key_sim),
                              key_sim_total(m.key_sim));
    }
    return give(s);
}

EMSCRIPTEN_KEEPALIVE const char* wm_screen_text()
{
    Vg5000& m = page_machine();
    std::string s;
    for (const std::string& row : screen_text_utf8_rows(m.ef9345))
        s += row + "\n";
    return give(s);
}

EMSCRIPTEN_KEEPALIVE const char* wm_take_warning()
{
    if (page.pending.empty())
        return give(std::string());
    std::string s = std::move(page.pending.front());
    page.pending.pop_front();
    return give(s);
}
}
