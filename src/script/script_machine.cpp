// What a script does to the machine, in emulated time.
#include "script_machine.h"

#include <sha2.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "debugger/breakpoints.h"
#include "debugger/debugger.h"
#include "debugger/field_error.h"
#include "debugger/trace_writer.h"
#include "debugger/watching_cpu.h"
#include "devices/key_sim.h"
#include "devices/keyboard.h"
#include "devices/printer.h"
#include "ef9345/ef9345.h"
#include "ef9345/screen_buffer.h"
#include "ef9345/screen_text.h"
#include "machine/config.h"
#include "machine/machine.h"
#include "media/screenshot_png.h"
#include "media/tape.h"
#include "media/user_folders.h"
#include "media/wav_tape.h"
#include "system/basic_entry.h"
#include "system/debugger_commands.h"
#include "system/key_sim_steps.h"
#include "system/key_wiring.h"
#include "system/reset.h"
#include "system/scheduler.h"
#include "system/snapshot.h"
#include "system/tape_unit.h"
#include "system/vg5000.h"
#include "text/messages.h"

namespace {

// English names beside the keyboard mapping dialog's own ones.
struct KeyAlias {
    // Compared with the upper-cased name a script gave, so an entry here must be written in
    // capitals to be found.
    const char* name;
    int index;
};
// clang-format off
constexpr KeyAlias kKeyAliases[] = {
    {"RETURN", 55}, {"ENTER", 55}, {"SPACE", 59}, {"SHIFT", kShiftKey}, {"LSHIFT", kShiftKey},
    {"RSHIFT", 60}, {"UP", 56}, {"DOWN", 57}, {"LEFT", 61}, {"RIGHT", 62}, {"DELETE", 46},
    {"INSERT", 47}, {"CAPS", 54}, {"PRINT", 18}, {"TIMES", 32}, {"DIVIDE", 33}, {".", 15},
};
// clang-format on

// Joystick inputs in the order of their port bits.
constexpr const char* kJoystickInputs[] = {"up", "right", "down", "left", "fire", "fire2"};

// A key name as the dialog shows it, in UTF-8 (the two signs are Windows-1252 there).
std::string key_name_utf8(int index)
{
    std::string out;
    for (const char* p = kKeyNames[index]; *p != '\0'; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // Bytes from 0xA0 up have the same code in Windows-1252 and Unicode, so two UTF-8
            // bytes are enough: 0xD7 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x17 = 0x97. A name with a
            // byte in 0x80-0x9F would need a lookup table instead.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string upper(std::string s)
{
    // The cast to unsigned char matters because toupper is undefined for a negative char, which
    // bytes above 0x7F can be.
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The run in progress on this thread, whose watches the scheduler asks after every
// instruction. One per thread: each thread drives its own machine.
struct WatchedRun {
    // Borrowed from the caller of sm_run and valid only while that call lasts; null between runs.
    const SmWatches* watches = nullptr;
    // Its kind stays time_up until something hits, and sm_run's loop uses that as the sign to go
    // on.
    SmStop hit;
    // Kept because the hook is asked after the instruction, when PC already points at the next
    // one.
    uint16_t instruction_pc = 0; // where the instruction being run began
};
// The hook receives nothing but the machine, so sm_run hands it the watches, and gets the hit
// back, through this variable.
thread_local WatchedRun active;

// The trace and the debugger list's checks of the instruction that ended; true on a stop.
bool list_hits(Vg5000& m)
{
    Debugger& d = m.debugger;
    WatchingCpu& z = m.watching_cpu;
    const uint16_t pc = active.instruction_pc;
    // Moved on before any return below, so that the next call knows its own instruction's start
    // even when this one stops or finds an empty list.
    active.instruction_pc = z.PC;
    if (d.trace.file != nullptr &&
        !trace_step(d.trace, z, nullptr, m.machine.cycle_clock, m.machine.irq_count))
        // Its count is reached: the file takes its name now.
        d.view.trace_error = trace_stop(d.trace)
                                 ? std::string()
                                 : message_with(MsgWith::trace_cannot_write, d.trace.path);
    if (d.breakpoints.items.empty())
        return false;
    int32_t index = -1;
    uint16_t at = pc;
    // Memory and port accesses belong to the instruction that just ended, so they are reported at
    // pc. They are checked first, and a hit here leaves the execute check undone.
    if (z.noted.count != 0)
        index = breakpoints_check_accesses(d.breakpoints, z.noted, z, pc, nullptr, &d.log);
    // An execute line concerns the instruction about to run, hence z.PC and not pc. The mark for
    // that address is tested first, so the list is searched only where an execute line may apply.
    if (index < 0 && (d.breakpoints.memory_marks[z.PC] & kMarkExecute) != 0) {
        index = breakpoints_check_execute(d.breakpoints, z, nullptr, &d.log);
        at = z.PC;
    }
    if (index < 0)
        return false;
    // The cycle count is left at 0 here; sm_run fills it in once the loop has ended.
    active.hit = {SmStop::watch, at, index, 0};
    return true;
}

bool watch_hits(Vg5000& m)
{
    // The debugger list goes first because list_hits also feeds the trace: were a script watch
    // tested before it, the instruction that hits would be missing from the trace file. After it
    // the order is the single PC, the breakpoints, then the memory byte, and the first match is
    // the one reported.
    if (list_hits(m))
        return true;
    const SmWatches* watches = active.watches;
    SmStop& hit = active.hit;
    const uint16_t pc = m.cpu.PC;
    // PC is tested only after an instruction has run, so a run that starts on the watched address
    // does not stop there at once; it stops when PC comes back to it.
    if (watches->pc >= 0 && pc == watches->pc) {
        hit = {SmStop::pc, pc, -1, 0};
        return true;
    }
    if (std::find(watches->breakpoints.begin(), watches->breakpoints.end(), pc) !=
        watches->breakpoints.end()) {
        hit = {SmStop::breakpoint, pc, -1, 0};
        return true;
    }
    // The test is for a changed value, not for a write: with memory_was at 0x12, storing 0x12
    // again goes unnoticed and storing 0x13 stops the run. The comparison with 0 also keeps -1
    // from being read as address 0xFFFF.
    if (watches->memory >= 0 &&
        mem_read(m.cpu, static_cast<uint16_t>(watches->memory)) != watches->memory_was) {
        hit = {SmStop::memory, static_cast<uint16_t>(watches->memory), -1, 0};
        return true;
    }
    return false;
}

} // namespace

int64_t sm_frame_cycles(const Vg5000& m)
{
    // line_period is a whole number, so a frame can fall slightly short of 20 ms: at 4000 kHz it
    // is 80000 / 31 = 2580, and 31 * 2580 = 79980 cycles. The widening comes before the product.
    return int64_t(kRowSteps) * m.machine.line_period;
}

int64_t sm_cycle_clock(const Vg5000& m)
{
    return m.machine.cycle_clock;
}

SmStop sm_run(Vg5000& m, int64_t cycles, const SmWatches& watches)
{
    const BreakpointList& list = m.debugger.breakpoints;
    // A running trace needs the hook after each instruction even when there is nothing to stop on.
    const bool checking = !list.items.empty() || m.debugger.trace.file != nullptr;
    const bool watching =
        !watches.breakpoints.empty() || watches.pc >= 0 || watches.memory >= 0 || checking;
    // Starting from the current PC gives the first instruction its right address in the trace and
    // in any hit.
    active = {&watches, {}, m.cpu.PC};
    m.instruction_watch = watching ? watch_hits : nullptr;
    // The checking bus while a line watches memory or ports; without one nothing of it is in
    // the machine's path.
    if ((list.watched & (kMarkRead | kMarkWrite)) != 0 || list.ports_watched != 0) {
        // Accesses noted earlier are dropped, otherwise they would be charged to the first
        // instruction of this run.
        m.watching_cpu.list = &m.debugger.breakpoints;
        m.watching_cpu.noted.count = 0;
        m.run_state.execute = debugger_execute_watching;
    }
    int64_t done = 0;
    while (done < cycles) {
        // The last step is cut to what remains: 6000 cycles with a line_period of 2580 run as
        // 2580, 2580 and 840. The total adds what run_cycles reports, not what was asked for.
        const auto step =
            static_cast<int32_t>(std::min<int64_t>(m.machine.line_period, cycles - done));
        const int32_t ran = run_cycles(m, step);
        done += ran;
        if (active.hit.kind != SmStop::time_up)
            break;
    }
    // The hook has to go before active is cleared, since watch_hits follows the watches pointer
    // without testing it. Removing the execute override as well gives later runs the ordinary path
    // back.
    m.instruction_watch = nullptr;
    m.run_state.execute = nullptr;
    SmStop result = active.hit;
    active = {};
    result.cycles = done;
    return result;
}

int sm_key_index(const std::string& name)
{
    // Each dialog name is tried both as UTF-8 and as its raw Windows-1252 bytes, so a script saved
    // in either encoding finds the keys with signs. Dialog names win over the English aliases.
    const std::string wanted = upper(name);
    for (int i = 0; i < kMatrixKeyCount; ++i)
        if (upper(key_name_utf8(i)) == wanted || upper(kKeyNames[i]) == wanted)
            return i;
    for (const KeyAlias& a : kKeyAliases)
        if (wanted == a.name)
            return a.index;
    return -1;
}

std::vector<std::string> sm_key_names()
{
    // Only the first kMatrixKeyCount entries sit at their key index; the aliases that follow
    // repeat keys already listed.
    std::vector<std::string> names;
    for (int i = 0; i < kMatrixKeyCount; ++i)
        names.push_back(key_name_utf8(i));
    for (const KeyAlias& a : kKeyAliases)
        names.emplace_back(a.name);
    return names;
}

void sm_key(Vg5000& m, int index, bool down)
{
    // key_event takes a "released" flag, the opposite of `down`.
    key_event(key_wiring(m), index, down ? 0 : 1);
}

int sm_joystick_input(const std::string& name)
{
    // Unlike key names, these must match in lower case exactly.
    for (int i = 0; i < 6; ++i)
        if (name == kJoystickInputs[i])
            return i;
    return -1;
}

void sm_joystick(Vg5000& m, int n, unsigned inputs)
{
    // Joystick inputs follow the matrix keys, six per stick: with 63 matrix keys, fire (i = 4) on
    // joystick 2 is 63 + 6 + 4 = 73. Every input is sent on each call, so a clear bit releases
    // what an earlier call pressed. n must be 1 or 2.
    for (int i = 0; i < 6; ++i)
        key_event(key_wiring(m), kMatrixKeyCount + (n - 1) * 6 + i, (inputs >> i) & 1 ? 0 : 1);
}

int32_t sm_type(Vg5000& m, const std::string& text, int64_t& frames, int32_t& total)
{
    key_sim_from_text(m.key_sim, m.run_state, reinterpret_cast<const uint8_t*>(text.data()),
                      static_cast<int32_t>(text.size()));
    frames = 0;
    // The loop lasts as long as the engine says text is left, and each turn advances the machine
    // by a frame. The count returned can be compared with `total` to see whether everything was
    // typed.
    while (m.run_state.key_sim_state == KeySimState::text_left) {
        key_sim_frame(m);
        ++frames;
    }
    total = key_sim_total(m.key_sim);
    return key_sim_typed(m.key_sim);
}

bool sm_reset(Vg5000& m, int basic, int ram_expansion, int khz)
{
    // Tested before anything is written, so a refusal leaves the configuration as it was. `basic`
    // is used as an index and must not exceed 1.
    if (basic >= 0 && !m.machine.rom_usable[basic])
        return false;
    if (basic >= 0)
        m.config.rom_version = basic;
    if (ram_expansion >= 0) {
        // The setting is stored first because machine_select_ram works from the configuration; the
        // clock below follows the same order. The hard reset comes last, so the machine starts
        // with all the new values.
        m.config.ram_expansion = ram_expansion;
        machine_select_ram(m.machine, m.cpu, m.config);
    }
    if (khz > 0) {
        m.config.cpu_khz = khz;
        scheduler_apply_frequency(m.machine, m.config);
    }
    hard_reset(m);
    return true;
}

int sm_khz(const Vg5000& m)
{
    return m.config.cpu_khz;
}

int sm_basic(const Vg5000& m)
{
    return m.config.rom_version;
}

int sm_ram_kb(const Vg5000& m)
{
    // Expansion 0, 1 and 2 give 16, 32 and 48 KB.
    return 16 + 16 * m.config.ram_expansion;
}

namespace {

// clang-format off
constexpr const char* kRegisterNames[] = {
    "A", "F", "B", "C", "D", "E", "H", "L", "AF", "BC", "DE", "HL", "IX", "IY", "SP", "PC",
    "I", "R", "AF'", "BC'", "DE'", "HL'",
};
// clang-format on

} // namespace

std::vector<std::string> sm_register_names()
{
    return std::vector<std::string>(std::begin(kRegisterNames), std::end(kRegisterNames));
}

SmSavedWatches sm_watch_take(Vg5000& m)
{
    // The copy has to be made before the clear, which empties both the list and the log.
    SmSavedWatches saved{m.debugger.breakpoints, m.debugger.log};
    sm_watch_clear(m);
    return saved;
}

void sm_watch_restore(Vg5000& m, const SmSavedWatches& saved)
{
    // No breakpoints_changed is needed here: the marks are members of the list and come back with
    // the assignment.
    m.debugger.breakpoints = saved.list;
    m.debugger.log = saved.log;
}

bool sm_watch_add(Vg5000& m, const std::string& line, std::string& error)
{
    BreakpointParse p = breakpoint_parse_line(line, nullptr);
    if (!p.ok) {
        error = field_error_text(p.error);
        return false;
    }
    m.debugger.breakpoints.items.push_back(std::move(p.breakpoint));
    // Must follow every edit of items, because a run consults the list's marks and `watched` flags
    // and not only the lines themselves.
    breakpoints_changed(m.debugger.breakpoints);
    return true;
}

void sm_watch_remove(Vg5000& m, int index)
{
    std::vector<Breakpoint>& items = m.debugger.breakpoints.items;
    if (index < 0 || index >= static_cast<int>(items.size()))
        return;
    // Later lines move down by one, so an index kept from an earlier stop may name another line
    // afterwards.
    items.erase(items.begin() + index);
    breakpoints_changed(m.debugger.breakpoints);
}

void sm_watch_clear(Vg5000& m)
{
    m.debugger.breakpoints.items.clear();
    breakpoints_changed(m.debugger.breakpoints);
    m.debugger.log.clear();
}

std::vector<std::string> sm_watch_log(Vg5000& m)
{
    // Swapping hands the lines over and empties the log, so the next call gives only what was
    // logged since.
    std::vector<std::string> lines;
    lines.swap(m.debugger.log);
    return lines;
}

bool sm_trace_start(Vg5000& m, const std::string& path, int64_t count)
{
    // A trace still running is closed first, and how that went is not reported.
    sm_trace_stop(m);
    m.debugger.view.trace_error.clear();
    return trace_start(m.debugger.trace, path, count, m.cpu, nullptr, m.machine.cycle_clock,
                       m.machine.irq_count);
}

bool sm_trace_stop(Vg5000& m)
{
    // A trace its count ended has already been closed: how that went is kept in trace_error.
    const bool ended_well = m.debugger.view.trace_error.empty();
    m.debugger.view.trace_error.clear();
    // trace_stop stands first so that it is called even when an error was kept; with the operands
    // swapped, && would skip it.
    return trace_stop(m.debugger.trace) && ended_well;
}

bool sm_tracing(const Vg5000& m)
{
    return m.debugger.trace.file != nullptr;
}

int sm_register_index(const std::string& name)
{
    const std::string wanted = upper(name);
    for (int i = 0; i < static_cast<int>(std::size(kRegisterNames)); ++i)
        if (wanted == kRegisterNames[i])
            return i;
    return -1;
}

int sm_register(const Vg5000& m, int index)
{
    // The case numbers are positions in kRegisterNames, and sm_set_register uses the same ones
    // (AF' is 18 in all three). A register inserted in one place must be inserted in the others.
    // An unknown index, -1 included, reads as 0.
    switch (index) {
    case 0:
        return m.cpu.A;
    case 1:
        return m.cpu.F;
    case 2:
        return m.cpu.B;
    case 3:
        return m.cpu.C;
    case 4:
        return m.cpu.D;
    case 5:
        return m.cpu.E;
    case 6:
        return m.cpu.H;
    case 7:
        return m.cpu.L;
    case 8:
        return m.cpu.AF;
    case 9:
        return m.cpu.BC;
    case 10:
        return m.cpu.DE;
    case 11:
        return m.cpu.HL;
    case 12:
        return m.cpu.IX;
    case 13:
        return m.cpu.IY;
    case 14:
        return m.cpu.SP;
    case 15:
        return m.cpu.PC;
    case 16:
        return m.cpu.I;
    case 17:
        return m.cpu.R;
    case 18:
        return m.cpu.AF_alt;
    case 19:
        return m.cpu.BC_alt;
    case 20:
        return m.cpu.DE_alt;
    case 21:
        return m.cpu.HL_alt;
    default:
        return 0;
    }
}

void sm_set_register(Vg5000& m, int index, int value)
{
    // Values are cut to the register's width without complaint: 0x1FF written to A becomes 0xFF,
    // and 0x12345 written to HL becomes 0x2345.
    const auto b = static_cast<uint8_t>(value);
    const auto w = static_cast<uint16_t>(value);
    switch (index) {
    case 0:
        m.cpu.A = b;
        break;
    case 1:
        m.cpu.F = b;
        break;
    case 2:
        m.cpu.B = b;
        break;
    case 3:
        m.cpu.C = b;
        break;
    case 4:
        m.cpu.D = b;
        break;
    case 5:
        m.cpu.E = b;
        break;
    case 6:
        m.cpu.H = b;
        break;
    case 7:
        m.cpu.L = b;
        break;
    case 8:
        m.cpu.AF = w;
        break;
    case 9:
        m.cpu.BC = w;
        break;
    case 10:
        m.cpu.DE = w;
        break;
    case 11:
        m.cpu.HL = w;
        break;
    case 12:
        m.cpu.IX = w;
        break;
    case 13:
        m.cpu.IY = w;
        break;
    case 14:
        m.cpu.SP = w;
        break;
    case 15:
        m.cpu.PC = w;
        break;
    case 16:
        m.cpu.I = b;
        break;
    case 17:
        m.cpu.R = b;
        break;
    case 18:
        m.cpu.AF_alt = w;
        break;
    case 19:
        m.cpu.BC_alt = w;
        break;
    case 20:
        m.cpu.DE_alt = w;
        break;
    case 21:
        m.cpu.HL_alt = w;
        break;
    default:
        break;
    }
}

uint8_t sm_peek(const Vg5000& m, uint16_t address)
{
    return mem_read(m.cpu, address);
}

void sm_poke(Vg5000& m, uint16_t address, uint8_t value)
{
    mem_write(m.cpu, address, value);
}

uint8_t sm_port(const Vg5000& m, uint8_t port)
{
    return m.machine.ports[port];
}

std::vector<std::string> sm_screen_rows(const Vg5000& m)
{
    return screen_text_utf8_rows(m.ef9345);
}

int sm_picture_width(const Vg5000& m)
{
    return kScreenWidth / m.ef9345.pixel_repeat;
}

int sm_picture_height()
{
    return kScreenHeight;
}

uint32_t sm_pixel(const Vg5000& m, int x, int y)
{
    // Takes the first buffer pixel of each repeated group: with a repeat of 3, (10, 2) is at 2 *
    // 1008 + 30 = 2046.
    return m.screen.pixels[y * kScreenWidth + x * m.ef9345.pixel_repeat] & 0xFFFFFF;
}

std::string sm_picture_digest(const Vg5000& m)
{
    // The digest covers the colour bytes alone, not the width, and the unrepeated pixels: with a
    // repeat of 3 that is 336 * 270 * 3 = 272160 bytes.
    const int w = sm_picture_width(m);
    std::vector<uint8_t> rgb;
    rgb.reserve(static_cast<size_t>(w) * kScreenHeight * 3);
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t p = sm_pixel(m, x, y);
            rgb.push_back(static_cast<uint8_t>(p >> 16));
            rgb.push_back(static_cast<uint8_t>(p >> 8));
            rgb.push_back(static_cast<uint8_t>(p));
        }
    // Room for the 64 digits and the terminating zero that ends the returned string.
    char digest[SHA256_DIGEST_STRING_LENGTH];
    SHA256Data(rgb.data(), rgb.size(), digest);
    return digest;
}

bool sm_write_picture(Vg5000& m, const std::string& path)
{
    return screenshot_write_by_name(m.ef9345, m.screen, path.c_str());
}

bool sm_tape_mount(Vg5000& m, const std::string& path)
{
    // Mounting creates a missing file; a script only reads tapes that exist.
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // A path exactly as long as the buffer is refused too, as it would leave no place for the
    // terminating zero. The length is tested before the load is tried.
    if (path.size() >= sizeof m.tape.path || !tape_load_path(m, path.c_str()) || !m.tape.mounted)
        return false;
    m.tape.write_protected = true;
    return true;
}

int64_t sm_tape_position(const Vg5000& m)
{
    if (!m.tape.mounted)
        return -1;
    // A sound tape's time is counted in fractions of a sample, so it is divided to match the unit
    // of sm_tape_length.
    return m.wav_tape.mounted ? m.wav_tape.time / kSignalSubSteps : m.tape.position;
}

int64_t sm_tape_length(const Vg5000& m)
{
    if (!m.tape.mounted)
        return -1;
    return m.wav_tape.mounted ? static_cast<int64_t>(m.wav_tape.signal.length) : m.tape.length;
}

std::string sm_snapshot_load(Vg5000& m, const std::string& path)
{
    const SnapshotResult result = snapshot_load(m, path.c_str());
    if (result == kSnapshotLoaded)
        return {};
    if (result == kSnapshotUnreadable)
        return message_with(MsgWith::script_cannot_load_snapshot, path);
    std::string refusal = message_with(snapshot_refusal_message(result), path);
    // Line breaks in the message become spaces, so the reason fits on one line.
    std::replace(refusal.begin(), refusal.end(), '\n', ' ');
    return refusal;
}

bool sm_snapshot_save(Vg5000& m, const std::string& path)
{
    return snapshot_save(m, path.c_str());
}

std::string sm_basic_load(Vg5000& m, const char* text, size_t size, bool run)
{
    BasicListing listing;
    // The whole text is parsed before the machine is touched, so a listing that does not read
    // changes nothing. Only the missing-prompt refusal earns a warm start, and only once: a second
    // refusal is returned.
    BasicRefusal r = basic_listing_parse(reinterpret_cast<const uint8_t*>(text), size, listing);
    if (r.message == 0) {
        r = basic_load(m, listing, run);
        if (r.message == static_cast<int32_t>(Msg::basic_no_prompt)) {
            program_reset(m);
            r = basic_load(m, listing, run);
        }
    }
    return r.message == 0 ? std::string() : basic_refusal_text(r);
}

std::string sm_basic_listing(const Vg5000& m, bool& known)
{
    known = basic_entry_rom_known(m);
    return known ? basic_listing_from_memory(m) : std::string(message_text(Msg::basic_rom_unknown));
}

int64_t sm_printer_mark(Vg5000& m)
{
    printer_close(m.printer_port, *m.front_end); // the bytes written so far on disk
    std::FILE* f = std::fopen(data_file(kPrinterFileName).c_str(), "rb");
    // No file yet counts as length 0, so a later sm_printer_output with this mark returns
    // everything printed from the start.
    if (f == nullptr)
        return 0;
    std::fseek(f, 0, SEEK_END);
    const long length = std::ftell(f);
    std::fclose(f);
    return length < 0 ? 0 : length;
}

std::string sm_printer_output(Vg5000& m, int64_t mark)
{
    // Closing first puts the bytes still held by the printer on disk, where the read below can see
    // them.
    printer_close(m.printer_port, *m.front_end);
    std::string out;
    std::FILE* f = std::fopen(data_file(kPrinterFileName).c_str(), "rb");
    if (f == nullptr)
        return out;
    if (std::fseek(f, static_cast<long>(mark), SEEK_SET) == 0) {
        char buffer[4096];
        size_t n;
        // Appending by count keeps zero bytes. From mark 100 in a file of 5000 bytes, 4900 are
        // read, as 4096 and then 804; a mark at the end gives an empty string.
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            out.append(buffer, n);
    }
    std::fclose(f);
    return out;
}
