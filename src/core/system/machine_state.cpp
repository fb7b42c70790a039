// The machine's whole state: one list of its fields (visit_state), walked by a writer that
// appends them as little-endian bytes and by a reader that takes them back.
#include "system/machine_state.h"

#include <sys/stat.h>

#include <bit>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <type_traits>

#include "machine/front_end.h"
#include "media/digest.h"
#include "media/file_journal.h"
#include "media/file_read.h"
#include "media/file_replace.h"
#include "media/sound_file.h"
#include "system/key_sim_steps.h"
#include "system/rom_traps.h"
#include "system/slot_commands.h"
#include "system/tape_unit.h"
#include "system/vg5000.h"

namespace {

constexpr uint8_t kMagic[8] = {'T', 'A', 'R', 'V', 'I', 'K', 's', 't'};
constexpr size_t kHeadSize = 8 + 4 + 8; // magic, version, body size
constexpr size_t kDigestSize = 8;
// The largest state file read (a long text being typed, a listing being entered).
constexpr int64_t kMaxStateFile = int64_t(256) << 20;

// Where a glyph pointer of the chip's rendering state points.
enum class GlyphRegion : uint8_t { none, image, accents, vram };

// The appending side.
struct Writer {
    static constexpr bool reading = false;
    uint32_t version = kMachineStateVersion; // the layout written
    std::vector<uint8_t> out;
    // Only the emulated machine: what the program's host devices keep (the sound ring's place)
    // left out, so that two programs running the same machine give the same bytes.
    bool machine_only = false;
    // The picture's pixels left out, their place noted (the rewind ring keeps them apart).
    bool picture_apart = false;
    size_t picture_at = 0;
    template <class T>
    void scalar(const T& x)
    {
        uint64_t v = 0;
        if constexpr (std::is_enum_v<T>)
            v = uint64_t(static_cast<std::underlying_type_t<T>>(x));
        else
            v = uint64_t(x);
        uint8_t b[sizeof(T)];
        for (size_t i = 0; i < sizeof(T); i++)
            b[i] = uint8_t(v >> (8 * i));
        out.insert(out.end(), b, b + sizeof(T));
    }
    void bytes(const void* p, size_t n)
    {
        if (n == 0)
            return; // an empty container's data() may be null
        const auto* b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    }
    // A container's element count; the reader checks it against the bytes left.
    size_t count(size_t n)
    {
        scalar(uint32_t(n));
        return n;
    }
    // Where each part of the state starts (MachineStatePart order).
    std::vector<size_t> parts;
    void part() { parts.push_back(out.size()); }
};

// The reading side: ok turns false at the first byte missing or value refused, and stays so.
struct Reader {
    static constexpr bool reading = true;
    static constexpr bool machine_only = false;
    uint32_t version; // the layout read: kMachineStateVersion or an earlier one still read
    const uint8_t* at;
    const uint8_t* end;
    bool ok = true;
    template <class T>
    void scalar(T& x)
    {
        if (size_t(end - at) < sizeof(T)) {
            ok = false;
            at = end;
            x = T{};
            return;
        }
        uint64_t v = 0;
        for (size_t i = 0; i < sizeof(T); i++)
            v |= uint64_t(at[i]) << (8 * i);
        at += sizeof(T);
        if constexpr (std::is_same_v<T, bool>) {
            ok = ok && v <= 1;
            x = v != 0;
        } else if constexpr (std::is_enum_v<T>)
            x = static_cast<T>(static_cast<std::underlying_type_t<T>>(v));
        else
            x = static_cast<T>(v);
    }
    void bytes(void* p, size_t n)
    {
        if (n == 0)
            return; // an empty container's data() may be null
        if (size_t(end - at) < n) {
            ok = false;
            at = end;
            std::memset(p, 0, n);
            return;
        }
        std::memcpy(p, at, n);
        at += n;
    }
    size_t count(size_t)
    {
        uint32_t n = 0;
        scalar(n);
        // Every element takes at least one byte: a count beyond the bytes left is a lie.
        if (n > size_t(end - at)) {
            ok = false;
            return 0;
        }
        return n;
    }
    // A value read must be below `limit`.
    void check(bool good) { ok = ok && good; }
    void part() {}
};

template <class V, class T>
void field(V& v, T& x);

template <class V, class T>
void field_seq(V& v, T& c)
{
    size_t n = v.count(c.size());
    if constexpr (V::reading)
        c.resize(n);
    for (auto& e : c)
        field(v, e);
}

template <class V, class T>
void field(V& v, T& x)
{
    using U = std::remove_const_t<T>;
    static_assert(!std::is_floating_point_v<std::remove_all_extents_t<U>>,
                  "a floating-point field needs an encoding of its own");
    if constexpr (std::is_arithmetic_v<U> || std::is_enum_v<U>)
        v.scalar(x);
    else if constexpr (std::is_array_v<U>) {
        using E = std::remove_all_extents_t<U>;
        // Bytes, and on a little-endian host integers too, are their own encoding: copied
        // whole (the picture's million bytes are the bulk of every state the rewind ring takes).
        if constexpr (std::is_integral_v<E> && !std::is_same_v<E, bool> &&
                      (sizeof(E) == 1 || std::endian::native == std::endian::little))
            v.bytes(&x, sizeof(U));
        else
            for (auto& e : x)
                field(v, e);
    } else if constexpr (std::is_same_v<U, std::string>) {
        const size_t n = v.count(x.size());
        if constexpr (V::reading)
            x.resize(n);
        v.bytes(x.data(), n);
    } else if constexpr (std::is_same_v<U, std::vector<uint8_t>>) {
        const size_t n = v.count(x.size());
        if constexpr (V::reading)
            x.resize(n);
        v.bytes(x.data(), n);
    } else
        field_seq(v, x);
}

template <class V, class K>
void field_key_step(V& v, K& s)
{
    field(v, s.up);
    field(v, s.down);
    field(v, s.hold);
    field(v, s.row);
    field(v, s.lifted);
    field(v, s.kept);
    field(v, s.modifiers_up);
}

template <class V, class K>
void field_combination(V& v, K& c)
{
    field(v, c.key);
    field(v, c.shift);
    field(v, c.ctrl);
}

// A pointer into the glyph sets (or video memory) of machine `m`, as region and offset; `span`
// bytes from it must lie in its region.
template <class V, class M, class P>
void glyph_pointer(V& v, M& m, P& p, size_t span)
{
    struct Area {
        GlyphRegion region;
        const uint8_t* start;
        size_t size;
    };
    const Area areas[] = {
        {GlyphRegion::image, m.charsets.image, sizeof m.charsets.image},
        {GlyphRegion::accents, m.charsets.accent_sets, sizeof m.charsets.accent_sets},
        {GlyphRegion::vram, m.ef9345.vram, sizeof m.ef9345.vram},
    };
    GlyphRegion region = GlyphRegion::none;
    uint32_t offset = 0;
    if constexpr (!V::reading) {
        for (const Area& a : areas)
            if (p != nullptr && p >= a.start && p < a.start + a.size) {
                region = a.region;
                offset = uint32_t(p - a.start);
            }
    }
    field(v, region);
    field(v, offset);
    if constexpr (V::reading) {
        p = nullptr;
        if (region == GlyphRegion::none) {
            v.check(offset == 0);
            return;
        }
        for (const Area& a : areas)
            if (a.region == region && offset <= a.size && a.size - offset >= span)
                p = a.start + offset;
        v.check(p != nullptr);
    }
}

// Spans a glyph pointer reads from: a whole set from a set's start; from a glyph's, its 16
// lines, four bytes apart (line 0's byte to line 15's), which for the last glyphs of a set end
// at the set's last byte.
constexpr size_t kSetSpan = kGlyphSetSize;
constexpr size_t kGlyphSpan = 4 * 15 + 1;

// Every field of the machine that changes while it runs, in the order of the bytes. The tapes'
// contents are in tape_digests; the front end's pointer, the callbacks and the host's devices
// are the program's, not the machine's.
template <class V, class M>
void visit_state(V& v, M& m)
{
    // The configuration that shapes the running machine.
    v.part();
    field(v, m.config.rom_version);
    field(v, m.config.ram_expansion);
    field(v, m.config.cpu_khz);
    field(v, m.config.tape_audible);

    // The processor, its registers and the state of an instruction left in an EI's delay.
    auto& z = m.cpu;
    field(v, z.AF), field(v, z.BC), field(v, z.DE), field(v, z.HL);
    field(v, z.IX), field(v, z.IY), field(v, z.PC), field(v, z.SP);
    field(v, z.AF_alt), field(v, z.BC_alt), field(v, z.DE_alt), field(v, z.HL_alt);
    field(v, z.iff), field(v, z.I), field(v, z.R), field(v, z.WZ), field(v, z.Q);
    // Counted from the start of the processor's current call: how the time was cut into
    // calls, not where the machine is (the emulated machine alone leaves them out).
    if (!v.machine_only) {
        field(v, z.r_base), field(v, z.fetches), field(v, z.flags_clock), field(v, z.cycles);
        field(v, z.ei_saved_cycles), field(v, z.ld_air_mark);
    }
    field(v, z.pending_vector);
    field(v, z.auto_clear), field(v, z.stepping), field(v, z.delayed_request);
    field(v, z.delayed_vector);

    // The machine: the ROM image in use, RAM, port latches, the scheduler's counters.
    v.part();
    auto& k = m.machine;
    uint8_t rom = 0;
    if constexpr (!V::reading)
        rom = k.rom == k.rom_images[1] ? 1 : 0;
    field(v, rom);
    if constexpr (V::reading) {
        v.check(rom <= 1);
        k.rom = k.rom_images[rom & 1];
    }
    field(v, k.ram), field(v, k.ram_top), field(v, k.ports), field(v, k.sound_level);
    field(v, k.irq_cycles), field(v, k.irq_period), field(v, k.irq_count);
    field(v, k.line_cycles), field(v, k.line_period), field(v, k.line_number);
    field(v, k.blink_cycles), field(v, k.blink_period), field(v, k.blink_phase);
    field(v, k.cycle_clock);
    if (v.version >= 2) { // the overrun and the audio fraction: none in a state of version 1
        if (!v.machine_only)
            field(v, k.overrun), field(v, k.sample_remainder);
    } else {
        bool steps = false; // version 1: whether a sound tape stepped the scheduler
        field(v, steps);
    }

    // The run state.
    v.part();
    auto& r = m.run_state;
    field(v, r.paused), field(v, r.key_sim_state), field(v, r.debugger_open);
    if (!v.machine_only) {
        field(v, r.call.running), field(v, r.call.length), field(v, r.call.before);
        field(v, r.call.budget), field(v, r.call.video);
    }
    field(v, r.nmi_requested);
    bool typing_clock = false;
    if constexpr (!V::reading)
        typing_clock = r.typing_clock != nullptr;
    field(v, typing_clock);
    if constexpr (V::reading)
        r.typing_clock = typing_clock ? key_sim_count : nullptr;

    // The EF9345.
    v.part();
    auto& e = m.ef9345;
    field(v, e.reg), field(v, e.tgs), field(v, e.mat), field(v, e.pat), field(v, e.dor);
    field(v, e.ror), field(v, e.status), field(v, e.vram), field(v, e.busy);
    field(v, e.column_overflow), field(v, e.main_at_col39), field(v, e.aux_at_col39);
    field(v, e.outside_row_25), field(v, e.mode), field(v, e.pixel_repeat);
    field(v, e.margin_colour);
    for (auto& set : e.sets)
        glyph_pointer(v, m, set, kSetSpan);
    field(v, e.origin), field(v, e.mono_view), field(v, e.column_state), field(v, e.quadrant);
    field(v, e.serial_bg), field(v, e.serial_conceal), field(v, e.serial_insert);
    field(v, e.serial_underline);
    glyph_pointer(v, m, e.glyph, kGlyphSpan);

    // What the renderer reads and remembers of each row, and the picture.
    v.part();
    auto& rr = m.row_reads;
    field(v, rr.blink), field(v, rr.too_many), field(v, rr.set_glyph), field(v, rr.blink_on);
    field(v, rr.vram_glyphs), field(v, rr.vram_glyph_at);
    auto& t = m.render_tracking;
    field(v, t.on), field(v, t.drawing), field(v, t.wait_for_row0);
    for (auto& row : t.rows) {
        field(v, row.valid), field(v, row.reads_blink), field(v, row.set_columns);
        field(v, row.set_glyph), field(v, row.set_serial);
        auto& key = row.key;
        field(v, key.column_state), field(v, key.cells), field(v, key.tgs), field(v, key.pat);
        field(v, key.dor), field(v, key.ror), field(v, key.mat), field(v, key.mode);
        field(v, key.mono_view), field(v, key.cursor_column), field(v, key.blink);
        field(v, row.vram_glyphs), field(v, row.vram_glyph_at), field(v, row.vram_glyph_lines);
        field(v, row.column_state), field(v, row.quadrant), field(v, row.serial_bg);
        field(v, row.serial_conceal), field(v, row.serial_insert), field(v, row.serial_underline);
        glyph_pointer(v, m, row.glyph, kGlyphSpan);
    }
    field(v, t.drawn), field(v, t.presented);
    if constexpr (!V::reading) {
        if (v.picture_apart)
            v.picture_at = v.out.size();
        else
            field(v, m.screen.pixels);
    } else
        field(v, m.screen.pixels);
    field(v, m.screen.palette);

    // The keyboard, the key queue.
    v.part();
    field(v, m.key_map.delta_down);
    auto& q = m.key_queue;
    const size_t steps = v.count(q.waiting.size());
    if constexpr (V::reading)
        q.waiting.resize(steps);
    for (auto& s : q.waiting)
        field_key_step(v, s);
    field_key_step(v, q.current);
    field(v, q.playing), field(v, q.row0_reads), field(v, q.own_reads), field(v, q.irq_at);
    field(v, q.row0_read), field(v, q.row0_at), field(v, q.down);
    field_combination(v, q.typed);

    // The cassette line and the tapes (their contents by digest, in tape_digests).
    v.part();
    field(v, m.cassette.motor), field(v, m.cassette.output);
    auto& ti = m.tape;
    field(v, ti.mounted), field(v, ti.path), field(v, ti.length);
    field(v, ti.position), field(v, ti.write_protected), field(v, ti.modified);
    field(v, ti.recorded_clock), field(v, ti.refusing), field(v, ti.quiet_failed);
    field(v, m.tape_traffic.bytes_read), field(v, m.tape_traffic.bytes_written);
    field(v, m.tape_traffic.refused);
    auto& w = m.wav_tape;
    field(v, w.mounted), field(v, w.recordable), field(v, w.modified), field(v, w.recording);
    field(v, w.refused), field(v, w.time), field(v, w.synced_clock), field(v, w.cycle_rest);
    field(v, w.signal.rate), field(v, w.signal.length), field(v, w.signal.first_level);
    field(v, w.cursor.next);

    // The printer line, the sound ring's place.
    v.part();
    field(v, m.printer_port.line), field(v, m.printer_port.failing);
    field(v, m.printer_port.any_lost);
    if (!v.machine_only)
        field(v, m.sound_out.next), field(v, m.sound_out.paused_countdown);

    // The typing engine, a listing being entered, the debugger's run state.
    auto& s = m.key_sim;
    field(v, s.text), field(v, s.next), field(v, s.burst), field(v, s.text_path);
    field(v, s.quota), field(v, s.stop_at_return), field(v, s.redraw), field(v, s.kept);
    field(v, s.byte_cleared), field(v, s.clock);
    // The typing clock as it stood when the current call began: how the time was cut again.
    if (!v.machine_only)
        field(v, s.scan_mark), field(v, s.typed_mark);
    field(v, s.typed), field(v, s.total);
    auto& b = m.basic_entry;
    field(v, b.phase), field(v, b.steps), field(v, b.step_lines), field(v, b.next);
    field(v, b.run_last), field(v, b.output_seen), field(v, b.said), field(v, b.said_ended);
    field(v, b.long_line), field(v, b.after_buffer), field(v, b.too_long);
    field(v, b.output_kept), field(v, b.input_kept), field(v, b.failed_line);
    auto& d = m.debugger;
    field(v, d.mode), field(v, d.breakpoint), field(v, d.stop_address), field(v, d.next_line);
    field(v, d.dump_address), field(v, d.load_address), field(v, d.fill_byte);
    field(v, d.saved_pause), field(v, d.timer_running);
}

// The digests of the tapes' contents: a K7's bytes, a sound tape's signal.
uint64_t k7_digest(const TapeImage& tape)
{
    return digest_bytes(tape.data, tape.data != nullptr ? size_t(tape.length) : 0);
}

uint64_t signal_digest(const TapeSignal& s)
{
    uint64_t d = digest_bytes(&s.rate, sizeof s.rate);
    d = digest_bytes(&s.length, sizeof s.length, d);
    d = digest_bytes(&s.first_level, sizeof s.first_level, d);
    return digest_bytes(s.edges.data(), s.edges.size() * sizeof(int64_t), d);
}

void put_le(std::vector<uint8_t>& out, uint64_t v, size_t n)
{
    for (size_t i = 0; i < n; i++)
        out.push_back(uint8_t(v >> (8 * i)));
}

uint64_t get_le(const uint8_t* at, size_t n)
{
    uint64_t v = 0;
    for (size_t i = 0; i < n; i++)
        v |= uint64_t(at[i]) << (8 * i);
    return v;
}

// A double-size quadrant code as the renderer makes them.
bool quadrant_valid(int q)
{
    return q == 0 || q == 1 || q == 2 || q == 3 || q == 4 || q == 5 || q == 8 || q == 10 || q == 12;
}

template <size_t N>
bool quadrants_valid(const int (&column_state)[N])
{
    for (int q : column_state)
        if (!quadrant_valid(q))
            return false;
    return true;
}

bool key_step_valid(const KeyStep& s)
{
    return s.row >= -1 && s.row < 8 && s.lifted >= -1 && s.lifted < kKeyCount;
}

// Values the fields' own types do not bound, checked before anything is assigned: indexes,
// counts of arrays, codes the renderer switches on.
bool values_valid(const Vg5000& f)
{
    const auto& k = f.machine;
    const auto& e = f.ef9345;
    const bool ram = k.ram_top == kRamTopStandard || k.ram_top == kRamTopStandard + kRamTopStep ||
                     k.ram_top == kRamTopStandard + 2 * kRamTopStep;
    const bool counters = k.irq_period > 0 && k.line_period > 0 && k.blink_period > 0 &&
                          k.line_number >= 0 && k.line_number < kRowSteps;
    bool chip = int(e.mode) <= int(Ef9345Mode::col80) &&
                e.pixel_repeat == (e.mode == Ef9345Mode::col80 ? 2 : 3) && e.margin_colour >= 0 &&
                e.margin_colour < 8 && e.origin >= 0 && e.origin <= 0x7000 &&
                e.origin % 0x1000 == 0 && quadrants_valid(e.column_state) &&
                quadrant_valid(e.quadrant) && e.serial_bg >= 0 && e.serial_bg < 8 &&
                f.row_reads.vram_glyphs >= 0 && f.row_reads.vram_glyphs <= kEf9345Columns;
    for (const RowRecord& row : f.render_tracking.rows)
        chip = chip && row.vram_glyphs >= 0 && row.vram_glyphs <= kEf9345Columns &&
               quadrants_valid(row.column_state) && quadrants_valid(row.key.column_state) &&
               quadrant_valid(row.quadrant) && row.serial_bg >= 0 && row.serial_bg < 8;
    const bool tape = f.tape.length >= 0 && f.tape.length <= kTapeMaxLength &&
                      f.tape.position >= 0 && f.tape.position <= f.tape.length + 1 &&
                      (f.tape.mounted || !f.wav_tape.mounted) &&
                      (f.tape.mounted || f.tape.length == 0) &&
                      std::memchr(f.tape.path, 0, sizeof f.tape.path) != nullptr &&
                      std::memchr(f.key_sim.text_path, 0, sizeof f.key_sim.text_path) != nullptr;
    bool keys = key_step_valid(f.key_queue.current) && f.key_queue.typed.key >= -1 &&
                f.key_queue.typed.key < kKeyCount;
    for (const KeyStep& s : f.key_queue.waiting)
        keys = keys && key_step_valid(s);
    const auto& text = f.key_sim.text;
    const bool typing = (text.empty() ? f.key_sim.next == 0
                                      : text.back() == 0 && f.key_sim.next >= 0 &&
                                            size_t(f.key_sim.next) < text.size()) &&
                        int(f.run_state.key_sim_state) <= int(KeySimState::window_open) &&
                        int(f.basic_entry.phase) <= int(BasicEntryPhase::failed) &&
                        f.basic_entry.next <= f.basic_entry.steps.size() &&
                        f.basic_entry.step_lines.size() == f.basic_entry.steps.size();
    const bool rest = f.sound_out.next >= 0 && f.sound_out.next < kSoundBuffers &&
                      f.debugger.mode >= DEBUGGER_INACTIVE &&
                      f.debugger.mode <= DEBUGGER_NEXT_LINE && f.config.rom_version >= 0 &&
                      f.config.rom_version <= 1;
    return ram && counters && chip && tape && keys && typing && rest;
}

// A tape's content as the state names it, found again.
struct TapeContent {
    uint8_t* k7 = nullptr; // a K7's bytes read from its file (owned until assigned)
    bool keep = false;     // the target's own tape is the one named
    TapeSignal signal;     // a sound tape's signal read from its file
    ~TapeContent() { std::free(k7); }
};

MachineStateResult find_tape(const Vg5000& m, const Vg5000& f, uint64_t k7_wanted,
                             uint64_t signal_wanted, TapeContent& out)
{
    if (!f.tape.mounted)
        return MachineStateResult::loaded;
    const bool same_path = m.tape.mounted && std::strcmp(m.tape.path, f.tape.path) == 0;
    if (f.wav_tape.mounted) {
        if (same_path && m.wav_tape.mounted && signal_digest(m.wav_tape.signal) == signal_wanted) {
            out.keep = true;
            return MachineStateResult::loaded;
        }
        if (sound_file_read(f.tape.path, out.signal) != 0)
            return MachineStateResult::tape_missing;
        return signal_digest(out.signal) == signal_wanted ? MachineStateResult::loaded
                                                          : MachineStateResult::tape_changed;
    }
    if (same_path && !m.wav_tape.mounted && m.tape.length == f.tape.length &&
        k7_digest(m.tape) == k7_wanted) {
        out.keep = true;
        return MachineStateResult::loaded;
    }
    std::FILE* file = std::fopen(f.tape.path, "rb");
    if (file == nullptr)
        return MachineStateResult::tape_missing;
    out.k7 = static_cast<uint8_t*>(std::calloc(size_t(f.tape.length) + 1, 1));
    const bool whole =
        out.k7 != nullptr &&
        std::fread(out.k7, 1, size_t(f.tape.length), file) == size_t(f.tape.length) &&
        std::fgetc(file) == EOF;
    std::fclose(file);
    if (!whole)
        return MachineStateResult::tape_changed;
    return digest_bytes(out.k7, size_t(f.tape.length)) == k7_wanted
               ? MachineStateResult::loaded
               : MachineStateResult::tape_changed;
}

// m's tapes become the state's contents found (the fields were read already). The target's
// own tape, when it is the one named, stays with its bytes or signal, its lock and its
// write-back rule.
void assign_tape(Vg5000& m, TapeContent& content)
{
    if (content.keep)
        return;
    std::free(m.tape.data);
    tape_drop_lock(m.tape);
    m.tape.data = nullptr;
    m.tape.capacity = 0;
    m.tape.write_back = m.tape.mounted ? WriteBack::ask : WriteBack::allowed;
    m.wav_tape.signal.edges = std::move(content.signal.edges);
    m.wav_tape.signal.peaks = std::move(content.signal.peaks);
    if (m.tape.mounted && !m.wav_tape.mounted) {
        m.tape.data = content.k7;
        m.tape.capacity = m.tape.length + 1;
        content.k7 = nullptr;
    }
    // A writable tape holds its file's lock; another program holding it protects the tape.
    // Nothing is written to a file this machine did not choose before the user agrees
    // (write_back ask).
    if (m.tape.mounted && !m.tape.write_protected && !tape_take_lock(m.tape))
        m.tape.write_protected = true;
}

// Writes m's state into `out` (its memory reused), the picture apart when asked.
// Returns where the picture goes.
size_t write_state(const Vg5000& m, std::vector<uint8_t>& out, bool picture_apart)
{
    Writer w;
    w.out = std::move(out);
    w.out.clear();
    w.picture_apart = picture_apart;
    w.out.reserve(sizeof m.screen.pixels + sizeof m.machine.ram + sizeof m.ef9345.vram + 65536);
    w.bytes(kMagic, sizeof kMagic);
    w.scalar(kMachineStateVersion);
    w.scalar(uint64_t(0)); // the body's size, filled below
    visit_state(w, m);
    w.part(); // the tapes' contents, counted with the tape's part
    w.scalar(k7_digest(m.tape));
    w.scalar(m.wav_tape.mounted ? signal_digest(m.wav_tape.signal) : uint64_t(0));
    const uint64_t body = w.out.size() - kHeadSize;
    for (size_t i = 0; i < 8; i++)
        w.out[12 + i] = uint8_t(body >> (8 * i));
    put_le(w.out, picture_apart ? 0 : digest_bytes(w.out.data(), w.out.size()), kDigestSize);
    out = std::move(w.out);
    return w.picture_at;
}

} // namespace

std::vector<uint8_t> machine_state_bytes(const Vg5000& m)
{
    std::vector<uint8_t> out;
    write_state(m, out, false);
    return out;
}

size_t machine_state_write_apart(const Vg5000& m, std::vector<uint8_t>& out)
{
    return write_state(m, out, true);
}

void machine_state_join(const std::vector<uint8_t>& rest, size_t picture_at, const uint32_t* pixels,
                        std::vector<uint8_t>& out)
{
    const size_t picture = sizeof(ScreenBuffer::pixels);
    out.resize(rest.size() + picture);
    std::memcpy(out.data(), rest.data(), picture_at);
    for (size_t i = 0; i < picture / 4; i++)
        for (size_t b = 0; b < 4; b++)
            out[picture_at + 4 * i + b] = uint8_t(pixels[i] >> (8 * b));
    std::memcpy(out.data() + picture_at + picture, rest.data() + picture_at,
                rest.size() - picture_at);
    const uint64_t body = out.size() - kHeadSize - kDigestSize;
    for (size_t i = 0; i < 8; i++)
        out[12 + i] = uint8_t(body >> (8 * i));
    const uint64_t d = digest_bytes(out.data(), out.size() - kDigestSize);
    for (size_t i = 0; i < kDigestSize; i++)
        out[out.size() - kDigestSize + i] = uint8_t(d >> (8 * i));
}

MachineStateResult machine_state_restore(Vg5000& m, const uint8_t* bytes, size_t size,
                                         std::string* tape_path)
{
    if (size < sizeof kMagic || std::memcmp(bytes, kMagic, sizeof kMagic) != 0)
        return MachineStateResult::foreign;
    if (size < kHeadSize + kDigestSize)
        return MachineStateResult::damaged;
    const auto version = static_cast<uint32_t>(get_le(bytes + 8, 4));
    if (version < kMachineStateOldestVersion || version > kMachineStateVersion)
        return MachineStateResult::version;
    const uint64_t body = get_le(bytes + 12, 8);
    if (body != size - kHeadSize - kDigestSize ||
        digest_bytes(bytes, size - kDigestSize) != get_le(bytes + size - kDigestSize, 8))
        return MachineStateResult::damaged;

    // Read into a fresh machine first: m changes only once everything holds.
    const auto fresh = std::make_unique<Vg5000>();
    Vg5000& f = *fresh;
    Reader r{version, bytes + kHeadSize, bytes + size - kDigestSize};
    visit_state(r, f);
    uint64_t k7_wanted = 0;
    uint64_t signal_wanted = 0;
    r.scalar(k7_wanted);
    r.scalar(signal_wanted);
    if (!r.ok || r.at != r.end || !values_valid(f))
        return MachineStateResult::value;
    const int rom = f.machine.rom == f.machine.rom_images[1] ? 1 : 0;
    if (!m.machine.rom_usable[rom])
        return MachineStateResult::no_rom;
    TapeContent content;
    const MachineStateResult found = find_tape(m, f, k7_wanted, signal_wanted, content);
    if (found != MachineStateResult::loaded) {
        if (tape_path != nullptr)
            *tape_path = f.tape.path;
        return found;
    }

    // The tape leaving the unit takes its recordings to its file first; when that fails they
    // stay, and so does the whole machine (unless the user declined the write-back).
    if (!content.keep && m.tape.mounted && !tape_flush(m) &&
        m.tape.write_back != WriteBack::refused) {
        if (tape_path != nullptr)
            *tape_path = m.tape.path;
        return MachineStateResult::tape_unsaved;
    }

    // Everything holds: the same bytes read into m.
    Reader again{version, bytes + kHeadSize, bytes + size - kDigestSize};
    visit_state(again, m);
    m.screen.written_rows = ~0u; // the picture replaced whole
    assign_tape(m, content);
    machine_map_memory(m.machine, m.cpu);
    rom_patch(m);
    front_end_refresh(*m.front_end, FrontEndView::tape_counter);
    front_end_refresh(*m.front_end, FrontEndView::tape_files);
    front_end_refresh(*m.front_end, FrontEndView::tape_protection);
    front_end_refresh(*m.front_end, FrontEndView::tape_menu);
    front_end_refresh(*m.front_end, FrontEndView::debugger_window);
    front_end_refresh(*m.front_end, FrontEndView::pause_mark); // the state holds the pause
    front_end_status_update(*m.front_end);
    return MachineStateResult::loaded;
}

bool machine_state_save(Vg5000& m, const char* path)
{
    // The tape's file is what the state names: a recording goes there first.
    if (m.tape.mounted && (m.tape.modified || m.wav_tape.modified))
        tape_flush(m);
    const std::vector<uint8_t> bytes = machine_state_bytes(m);
    const FilePiece piece = {bytes.data(), bytes.size()};
    return file_replace(path, &piece, 1);
}

MachineStateResult machine_state_load(Vg5000& m, const char* path, std::string* tape_path)
{
    file_journal_recover(*m.front_end, path);
    std::vector<uint8_t> bytes;
    const FileRead r = file_read_whole(path, kMaxStateFile, bytes);
    if (r != FileRead::read)
        return r == FileRead::cut ? MachineStateResult::damaged : MachineStateResult::unreadable;
    return machine_state_restore(m, bytes.data(), bytes.size(), tape_path);
}

MachineStateDigests machine_state_part_digests(const Vg5000& m)
{
    Writer w;
    w.machine_only = true;
    w.out.reserve(sizeof m.screen.pixels + sizeof m.machine.ram + sizeof m.ef9345.vram + 65536);
    visit_state(w, m);
    w.part();
    w.scalar(k7_digest(m.tape));
    w.scalar(m.wav_tape.mounted ? signal_digest(m.wav_tape.signal) : uint64_t(0));
    w.part();
    MachineStateDigests d{};
    for (size_t i = 0; i < kMachineStateParts; i++)
        d[i] = digest_bytes(w.out.data() + w.parts[i], w.parts[i + 1] - w.parts[i]);
    const size_t tape = size_t(MachineStatePart::tapes);
    d[tape] = digest_bytes(w.out.data() + w.parts[kMachineStateParts],
                           w.parts[kMachineStateParts + 1] - w.parts[kMachineStateParts], d[tape]);
    return d;
}

FileBox machine_state_refusal(MachineStateResult r, const char* path, const std::string& tape_path)
{
    const bool names_tape = r == MachineStateResult::tape_missing ||
                            r == MachineStateResult::tape_changed ||
                            r == MachineStateResult::tape_unsaved;
    return file_box_message(Msg::state_error, static_cast<MsgWith>(static_cast<int32_t>(r)),
                            names_tape ? tape_path : std::string(path));
}

namespace {

bool slot_read(Vg5000& m, const char* path, FileBox* refusal)
{
    std::string tape_path;
    const MachineStateResult r = machine_state_load(m, path, &tape_path);
    if (r == MachineStateResult::loaded)
        return true;
    *refusal = machine_state_refusal(r, path, tape_path);
    return false;
}

} // namespace

// A slot saved before the slots held states holds a snapshot.
const StateSlotContent kMachineStateSlotContent = {kMachineStateExtension, machine_state_save,
                                                   slot_read, &kSnapshotSlotContent};
