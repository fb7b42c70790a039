// A listing entered by the ROM's own line editor, driven from its output hook.
#include "system/basic_entry.h"

#include <cstdlib>
#include <cstring>

#include "devices/key_sim.h"
#include "ef9345/screen_text.h"
#include "machine/config.h"
#include "machine/machine.h"
#include "media/tape.h"
#include "media/wav_tape.h"
#include "system/relink_loop.h"
#include "system/reset.h"
#include "system/scheduler.h"
#include "system/vg5000.h"
#include "text/messages.h"

namespace {

// Where BASIC 1.1 keeps what the entry uses.
constexpr uint16_t kOutputHook = 0x47E2;      // CALLed by the output routine before it prints
constexpr uint16_t kInputHook = 0x47E8;       // CALLed by the line input routine first
constexpr uint16_t kInputReturn = 0x3CA5;     // the line input routine, after that call
constexpr uint16_t kMainLoopInput = 0x22B1;   // the main loop, after its call of the line input
constexpr uint16_t kLineEntry = 0x22B3;       // the main loop, the line read (HL before it)
constexpr uint16_t kInputBuffer = 0x4898;     // the line editor's buffer, 128 bytes
constexpr uint16_t kStackTopPointer = 0x4895; // the stack BASIC starts its main loop with
constexpr uint16_t kProgramStart = 0x488E;    // pointer to the program's first line
constexpr uint16_t kProgramEnd = 0x49D8;      // pointer past the program's end
constexpr uint16_t kPromptText = 0x2214;      // "Ok!", which the main loop prints
// The system variables after the buffer that tokens spilling out of it would reach first
// (the string space's top among them); the first few bytes after it are the tokeniser's own.
constexpr uint16_t kAfterBuffer = 0x491D;
// A line longer than the buffer is given from free memory this far below the stack.
constexpr int32_t kLongLineGap = 256;
constexpr uint16_t kStorageEnd = 0x49DC; // pointer past the variables and arrays

// The ROM code the entry relies on, checked before it starts: the main loop's input, the
// output routine's hook call, RST 18h, the line editor's buffer and the program pointers.
struct RomCode {
    uint16_t address;
    uint8_t length;
    uint8_t bytes[9];
};
// clang-format off
constexpr RomCode kRomCode[] = {
    {0x22AE, 6, {0xCD, 0xA2, 0x3C, 0x38, 0xFB, 0xD7}}, // CALL 3CA2h; JR C,22AEh; RST 10h
    {0x3BD0, 3, {0xCD, 0xE2, 0x47}},                   // CALL 47E2h
    {0x3CA2, 3, {0xCD, 0xE8, 0x47}},                   // CALL 47E8h
    {0x0018, 3, {0xC3, 0xD0, 0x3B}},                                     // JP 3BD0h
    {0x3CA5, 3, {0x21, 0x98, 0x48}},                                     // LD HL,4898h
    {0x2ED9, 3, {0x2A, 0x8E, 0x48}},                                     // LD HL,(488Eh)
    {0x2EE1, 3, {0x22, 0xD8, 0x49}},                                     // LD (49D8h),HL
    {0x2EFF, 3, {0x2A, 0x95, 0x48}},                                     // LD HL,(4895h)
};
// clang-format on

// Emulated time the entry may take: to reach the prompt, and in all (a 40 KB listing takes
// well under a second).
constexpr int64_t kPromptSeconds = 20;
constexpr int64_t kEntrySeconds = 120;
constexpr int32_t kChunkCycles = 20000;
constexpr size_t kSaidMost = 40; // characters kept of what BASIC printed for a refused line

uint16_t read16(const Vg5000& m, uint16_t a)
{
    return static_cast<uint16_t>(mem_read(m.cpu, a) |
                                 (mem_read(m.cpu, static_cast<uint16_t>(a + 1)) << 8));
}

std::vector<uint8_t> text_of(const char* s)
{
    return std::vector<uint8_t>(s, s + std::strlen(s));
}

// Gives the main loop step `basic_entry.next` as if its line had just been read: the text in
// the input buffer, HL before it, the stack as the main loop had it before its input call.
void give_step(Vg5000& m, uint16_t main_loop_sp)
{
    Vg5000Cpu& z = m.cpu;
    const std::vector<uint8_t>& text = m.basic_entry.steps[m.basic_entry.next];
    // A line the buffer holds is given there, as typed; a longer one (a listed line) from free
    // memory, the tokeniser writing its tokens into the buffer all the same.
    uint16_t at = kInputBuffer;
    m.basic_entry.long_line = text.size() > size_t(kBasicLineMax);
    if (m.basic_entry.long_line) {
        at = static_cast<uint16_t>(main_loop_sp - kLongLineGap - text.size() - 1);
        if (at < read16(m, kStorageEnd) + kLongLineGap || at > main_loop_sp) {
            m.basic_entry.failed_line = m.basic_entry.step_lines[m.basic_entry.next];
            m.basic_entry.said = "memory";
            m.basic_entry.phase = BasicEntryPhase::failed;
            z.PC = kInputHook;
            return;
        }
        for (int i = 0; i < kBasicEntryAfterBuffer; ++i)
            m.basic_entry.after_buffer[i] =
                mem_read(m.cpu, static_cast<uint16_t>(kAfterBuffer + i));
    }
    for (size_t i = 0; i < text.size(); ++i)
        mem_write(m.cpu, static_cast<uint16_t>(at + i), text[i]);
    mem_write(m.cpu, static_cast<uint16_t>(at + text.size()), 0);
    ++m.basic_entry.next;
    m.basic_entry.output_seen = false;
    m.basic_entry.said.clear();
    m.basic_entry.said_ended = false;
    z.HL = static_cast<uint16_t>(at - 1);
    z.SP = main_loop_sp;
    z.PC = kLineEntry;
}

// Puts the trap ED FE on a hook, keeping its bytes.
void set_trap(Vg5000& m, uint16_t hook, uint8_t kept[2])
{
    kept[0] = mem_read(m.cpu, hook);
    kept[1] = mem_read(m.cpu, static_cast<uint16_t>(hook + 1));
    mem_write(m.cpu, hook, 0xED);
    mem_write(m.cpu, static_cast<uint16_t>(hook + 1), 0xFE);
}

void give_hooks_back(Vg5000& m)
{
    mem_write(m.cpu, kOutputHook, m.basic_entry.output_kept[0]);
    mem_write(m.cpu, kOutputHook + 1, m.basic_entry.output_kept[1]);
    mem_write(m.cpu, kInputHook, m.basic_entry.input_kept[0]);
    mem_write(m.cpu, kInputHook + 1, m.basic_entry.input_kept[1]);
}

// Runs the entry set up in `entry` to its end. Returns the refusal; on one, the RAM and the
// processor are put back.
BasicRefusal run_entry(Vg5000& m)
{
    BasicRefusal r;
    if (!basic_entry_rom_known(m)) {
        r.message = static_cast<int32_t>(Msg::basic_rom_unknown);
        return r;
    }
    std::vector<uint8_t> ram_kept(m.machine.ram, m.machine.ram + kRamSize);
    const Vg5000Cpu cpu_kept = m.cpu;
    // The relinking after each line, run natively while the listing goes in.
    uint8_t* image = m.machine.rom_images[m.machine.rom == m.machine.rom_images[1] ? 1 : 0];
    const bool relink_native = relink_loop_patch(image);
    m.basic_entry.phase = BasicEntryPhase::waiting;
    m.basic_entry.next = 0;
    m.basic_entry.failed_line = 0;
    m.basic_entry.too_long = false;
    const int64_t cycles_per_second = int64_t(m.config.cpu_khz) * 1000;
    const int64_t prompt_chunks = kPromptSeconds * cycles_per_second / kChunkCycles;
    const int64_t entry_chunks = kEntrySeconds * cycles_per_second / kChunkCycles;
    for (int64_t chunk = 0; m.basic_entry.phase == BasicEntryPhase::waiting ||
                            m.basic_entry.phase == BasicEntryPhase::feeding;
         ++chunk) {
        if ((m.basic_entry.phase == BasicEntryPhase::waiting && chunk > prompt_chunks) ||
            chunk > entry_chunks)
            break;
        run_cycles(m, kChunkCycles);
    }
    const BasicEntryPhase ended = m.basic_entry.phase;
    m.basic_entry.phase = BasicEntryPhase::idle;
    if (relink_native)
        relink_loop_unpatch(image);
    if (ended == BasicEntryPhase::done)
        return r;
    std::memcpy(m.machine.ram, ram_kept.data(), kRamSize);
    m.cpu = cpu_kept;
    if (ended == BasicEntryPhase::failed && m.basic_entry.too_long) {
        r.message = static_cast<int32_t>(Msg::basic_line_too_long);
        r.line = m.basic_entry.failed_line;
        r.detail = std::to_string(kBasicLineMax);
    } else if (ended == BasicEntryPhase::failed) {
        r.message = static_cast<int32_t>(Msg::basic_rom_refused);
        r.line = m.basic_entry.failed_line;
        r.detail = m.basic_entry.said;
        // The prompt BASIC prints after its error message is no part of it.
        std::string prompt;
        for (uint16_t a = kPromptText; m.machine.rom[a] >= 0x20 && m.machine.rom[a] < 0x7F; ++a)
            prompt += static_cast<char>(m.machine.rom[a]);
        if (!prompt.empty() && r.detail.size() > prompt.size() &&
            r.detail.compare(r.detail.size() - prompt.size(), prompt.size(), prompt) == 0)
            r.detail.resize(r.detail.size() - prompt.size());
    } else {
        r.message = static_cast<int32_t>(Msg::basic_no_prompt);
    }
    return r;
}

void set_steps(Vg5000& m, const BasicListing& listing)
{
    m.basic_entry.steps.clear();
    m.basic_entry.step_lines.clear();
    m.basic_entry.steps.push_back(text_of("NEW"));
    m.basic_entry.step_lines.push_back(0);
    for (const BasicLine& line : listing.lines) {
        m.basic_entry.steps.push_back(line.text);
        m.basic_entry.step_lines.push_back(line.source_line);
    }
    m.basic_entry.run_last = false;
}

} // namespace

bool basic_entry_rom_known(const Vg5000& m)
{
    for (const RomCode& c : kRomCode)
        if (std::memcmp(m.machine.rom + c.address, c.bytes, c.length) != 0)
            return false;
    return basic_keyword_table(m.machine.rom) >= 0;
}

void basic_entry_scan(Vg5000& m)
{
    Vg5000Cpu& z = m.cpu;
    if (m.basic_entry.phase != BasicEntryPhase::waiting || read16(m, z.SP) != kKeyReadReturn)
        return;
    // The prompt: the line editor waits for a key. The main loop gets the first step instead.
    set_trap(m, kOutputHook, m.basic_entry.output_kept);
    set_trap(m, kInputHook, m.basic_entry.input_kept);
    m.basic_entry.phase = BasicEntryPhase::feeding;
    give_step(m, read16(m, kStackTopPointer));
}

void basic_entry_input(Vg5000& m)
{
    Vg5000Cpu& z = m.cpu;
    if (m.basic_entry.phase != BasicEntryPhase::feeding || read16(m, z.SP) != kInputReturn ||
        read16(m, static_cast<uint16_t>(z.SP + 2)) != kMainLoopInput) {
        // Refused (or a line asked for by anything but the main loop, which nothing given
        // does): the processor waits here until the memory is put back.
        if (m.basic_entry.phase == BasicEntryPhase::feeding)
            m.basic_entry.phase = BasicEntryPhase::failed;
        z.PC = kInputHook;
        return;
    }
    // The main loop is back for its next line.
    const size_t done = m.basic_entry.next - 1;
    if (m.basic_entry.step_lines[done] != 0 && m.basic_entry.output_seen) {
        m.basic_entry.failed_line = m.basic_entry.step_lines[done];
        m.basic_entry.phase = BasicEntryPhase::failed;
        z.PC = kInputHook;
        return;
    }
    bool spilled = false;
    for (int i = 0; m.basic_entry.long_line && i < kBasicEntryAfterBuffer; ++i)
        spilled = spilled || mem_read(m.cpu, static_cast<uint16_t>(kAfterBuffer + i)) !=
                                 m.basic_entry.after_buffer[i];
    if (spilled) { // its tokens did not fit the buffer: it could never have been typed
        m.basic_entry.failed_line = m.basic_entry.step_lines[done];
        m.basic_entry.too_long = true;
        m.basic_entry.phase = BasicEntryPhase::failed;
        z.PC = kInputHook;
        return;
    }
    if (m.basic_entry.next == m.basic_entry.steps.size()) {
        give_hooks_back(m);
        m.basic_entry.phase = BasicEntryPhase::done;
        z.PC = kInputHook; // the hook as BASIC has it, then the line input as after typing
        return;
    }
    if (m.basic_entry.run_last && m.basic_entry.next + 1 == m.basic_entry.steps.size()) {
        give_hooks_back(m);
        m.basic_entry.phase = BasicEntryPhase::done;
    }
    give_step(m, static_cast<uint16_t>(z.SP + 4));
}

void basic_entry_output(Vg5000& m)
{
    Vg5000Cpu& z = m.cpu;
    if (m.basic_entry.phase != BasicEntryPhase::feeding) {
        z.PC = kOutputHook; // refused: the processor waits here until the memory is put back
        return;
    }
    // What BASIC prints while the listing goes in is kept from the screen.
    // The first line of it is kept for the refusal (BASIC's error message, accents as UTF-8).
    if (!m.basic_entry.said_ended && m.basic_entry.said.size() < kSaidMost) {
        const bool character = (z.A >= 0x20 && z.A < 0x7F) || screen_text_accented(z.A) != nullptr;
        if (character)
            m.basic_entry.said += basic_code_text(z.A);
        else if (m.basic_entry.output_seen)
            m.basic_entry.said_ended = true;
    }
    m.basic_entry.output_seen = true;
    z.PC = read16(m, static_cast<uint16_t>(z.SP + 2));
    z.SP = static_cast<uint16_t>(z.SP + 4);
}

BasicRefusal basic_load(Vg5000& m, const BasicListing& listing, bool run)
{
    set_steps(m, listing);
    if (run) {
        m.basic_entry.steps.push_back(text_of("RUN"));
        m.basic_entry.step_lines.push_back(0);
        m.basic_entry.run_last = true;
    }
    return run_entry(m);
}

BasicRefusal basic_to_k7(Vg5000& m, const BasicListing& listing, const std::string& name,
                         std::vector<uint8_t>& k7)
{
    BasicRefusal r;
    bool name_ok = name.size() <= 6;
    for (const char c : name)
        name_ok = name_ok && c >= 0x20 && c <= 0x7E && c != '"';
    if (!name_ok) {
        r.message = static_cast<int32_t>(Msg::basic_bad_name);
        r.detail = name;
        return r;
    }
    hard_reset(m);
    set_steps(m, listing);
    m.basic_entry.steps.push_back(text_of(("CSAVE\"" + name + "\"").c_str()));
    m.basic_entry.step_lines.push_back(0);
    // CSAVE writes to a tape held here, through the tape traps, as fast as they go.
    const TapeImage tape_kept = m.tape;
    const bool audible_kept = m.config.tape_audible;
    m.tape = TapeImage{};
    m.tape.mounted = true;
    m.tape.modified = true;
    m.config.tape_audible = false;
    r = run_entry(m);
    if (r.message == 0)
        k7.assign(m.tape.data, m.tape.data + m.tape.length);
    std::free(m.tape.data);
    m.tape = tape_kept;
    m.config.tape_audible = audible_kept;
    return r;
}

std::vector<uint8_t> basic_program_in_memory(const Vg5000& m)
{
    const uint16_t start = read16(m, kProgramStart);
    const uint16_t end = read16(m, kProgramEnd);
    std::vector<uint8_t> program;
    for (uint32_t a = start; a < end; ++a)
        program.push_back(mem_read(m.cpu, static_cast<uint16_t>(a)));
    return program;
}

std::string basic_listing_from_memory(const Vg5000& m)
{
    const std::vector<uint8_t> program = basic_program_in_memory(m);
    return basic_program_text(m.machine.rom, program.data(), program.size());
}

std::string basic_refusal_text(const BasicRefusal& r)
{
    const Msg m = static_cast<Msg>(r.message);
    const std::string line = std::to_string(r.line);
    switch (m) {
    case Msg::basic_no_number:
    case Msg::basic_number_too_high:
        return message_fields(m, {line});
    case Msg::basic_line_too_long:
    case Msg::basic_bad_character:
    case Msg::basic_rom_refused:
        return message_fields(m, {line, r.detail});
    case Msg::basic_bad_name:
        return message_fields(m, {r.detail});
    default:
        return message_text(r.message);
    }
}
