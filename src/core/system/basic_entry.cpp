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

uint16_t read16(uint16_t a)
{
    return static_cast<uint16_t>(mem_read(cpu, a) |
                                 (mem_read(cpu, static_cast<uint16_t>(a + 1)) << 8));
}

std::vector<uint8_t> text_of(const char* s)
{
    return std::vector<uint8_t>(s, s + std::strlen(s));
}

// Gives the main loop step `vg5000.basic_entry.next` as if its line had just been read: the text in
// the input buffer, HL before it, the stack as the main loop had it before its input call.
void give_step(Z80Cpu& z, uint16_t main_loop_sp)
{
    const std::vector<uint8_t>& text = vg5000.basic_entry.steps[vg5000.basic_entry.next];
    // A line the buffer holds is given there, as typed; a longer one (a listed line) from free
    // memory, the tokeniser writing its tokens into the buffer all the same.
    uint16_t at = kInputBuffer;
    vg5000.basic_entry.long_line = text.size() > size_t(kBasicLineMax);
    if (vg5000.basic_entry.long_line) {
        at = static_cast<uint16_t>(main_loop_sp - kLongLineGap - text.size() - 1);
        if (at < read16(kStorageEnd) + kLongLineGap || at > main_loop_sp) {
            vg5000.basic_entry.failed_line = vg5000.basic_entry.step_lines[vg5000.basic_entry.next];
            vg5000.basic_entry.said = "memory";
            vg5000.basic_entry.phase = BasicEntryPhase::failed;
            z.PC = kInputHook;
            return;
        }
        for (int i = 0; i < kBasicEntryAfterBuffer; ++i)
            vg5000.basic_entry.after_buffer[i] =
                mem_read(cpu, static_cast<uint16_t>(kAfterBuffer + i));
    }
    for (size_t i = 0; i < text.size(); ++i)
        mem_write(cpu, static_cast<uint16_t>(at + i), text[i]);
    mem_write(cpu, static_cast<uint16_t>(at + text.size()), 0);
    ++vg5000.basic_entry.next;
    vg5000.basic_entry.output_seen = false;
    vg5000.basic_entry.said.clear();
    vg5000.basic_entry.said_ended = false;
    z.HL = static_cast<uint16_t>(at - 1);
    z.SP = main_loop_sp;
    z.PC = kLineEntry;
}

// Puts the trap ED FE on a hook, keeping its bytes.
void set_trap(uint16_t hook, uint8_t kept[2])
{
    kept[0] = mem_read(cpu, hook);
    kept[1] = mem_read(cpu, static_cast<uint16_t>(hook + 1));
    mem_write(cpu, hook, 0xED);
    mem_write(cpu, static_cast<uint16_t>(hook + 1), 0xFE);
}

void give_hooks_back()
{
    mem_write(cpu, kOutputHook, vg5000.basic_entry.output_kept[0]);
    mem_write(cpu, kOutputHook + 1, vg5000.basic_entry.output_kept[1]);
    mem_write(cpu, kInputHook, vg5000.basic_entry.input_kept[0]);
    mem_write(cpu, kInputHook + 1, vg5000.basic_entry.input_kept[1]);
}

// Runs the entry set up in `entry` to its end. Returns the refusal; on one, the RAM and the
// processor are put back.
BasicRefusal run_entry()
{
    BasicRefusal r;
    if (!basic_entry_rom_known()) {
        r.message = static_cast<int32_t>(Msg::basic_rom_unknown);
        return r;
    }
    std::vector<uint8_t> ram_kept(machine.ram, machine.ram + kRamSize);
    const Vg5000Cpu cpu_kept = cpu;
    // The relinking after each line, run natively while the listing goes in.
    uint8_t* image = machine.rom_images[machine.rom == machine.rom_images[1] ? 1 : 0];
    const bool relink_native = relink_loop_patch(image);
    vg5000.basic_entry.phase = BasicEntryPhase::waiting;
    vg5000.basic_entry.next = 0;
    vg5000.basic_entry.failed_line = 0;
    vg5000.basic_entry.too_long = false;
    const int64_t cycles_per_second = int64_t(config.cpu_khz) * 1000;
    const int64_t prompt_chunks = kPromptSeconds * cycles_per_second / kChunkCycles;
    const int64_t entry_chunks = kEntrySeconds * cycles_per_second / kChunkCycles;
    for (int64_t chunk = 0; vg5000.basic_entry.phase == BasicEntryPhase::waiting ||
                            vg5000.basic_entry.phase == BasicEntryPhase::feeding;
         ++chunk) {
        if ((vg5000.basic_entry.phase == BasicEntryPhase::waiting && chunk > prompt_chunks) ||
            chunk > entry_chunks)
            break;
        run_cycles(vg5000, kChunkCycles);
    }
    const BasicEntryPhase ended = vg5000.basic_entry.phase;
    vg5000.basic_entry.phase = BasicEntryPhase::idle;
    if (relink_native)
        relink_loop_unpatch(image);
    if (ended == BasicEntryPhase::done)
        return r;
    std::memcpy(machine.ram, ram_kept.data(), kRamSize);
    cpu = cpu_kept;
    if (ended == BasicEntryPhase::failed && vg5000.basic_entry.too_long) {
        r.message = static_cast<int32_t>(Msg::basic_line_too_long);
        r.line = vg5000.basic_entry.failed_line;
        r.detail = std::to_string(kBasicLineMax);
    } else if (ended == BasicEntryPhase::failed) {
        r.message = static_cast<int32_t>(Msg::basic_rom_refused);
        r.line = vg5000.basic_entry.failed_line;
        r.detail = vg5000.basic_entry.said;
        // The prompt BASIC prints after its error message is no part of it.
        std::string prompt;
        for (uint16_t a = kPromptText; machine.rom[a] >= 0x20 && machine.rom[a] < 0x7F; ++a)
            prompt += static_cast<char>(machine.rom[a]);
        if (!prompt.empty() && r.detail.size() > prompt.size() &&
            r.detail.compare(r.detail.size() - prompt.size(), prompt.size(), prompt) == 0)
            r.detail.resize(r.detail.size() - prompt.size());
    } else {
        r.message = static_cast<int32_t>(Msg::basic_no_prompt);
    }
    return r;
}

void set_steps(const BasicListing& listing)
{
    vg5000.basic_entry.steps.clear();
    vg5000.basic_entry.step_lines.clear();
    vg5000.basic_entry.steps.push_back(text_of("NEW"));
    vg5000.basic_entry.step_lines.push_back(0);
    for (const BasicLine& line : listing.lines) {
        vg5000.basic_entry.steps.push_back(line.text);
        vg5000.basic_entry.step_lines.push_back(line.source_line);
    }
    vg5000.basic_entry.run_last = false;
}

} // namespace

bool basic_entry_rom_known()
{
    for (const RomCode& c : kRomCode)
        if (std::memcmp(machine.rom + c.address, c.bytes, c.length) != 0)
            return false;
    return basic_keyword_table(machine.rom) >= 0;
}

void basic_entry_scan(Z80Cpu& z)
{
    if (vg5000.basic_entry.phase != BasicEntryPhase::waiting || read16(z.SP) != kKeyReadReturn)
        return;
    // The prompt: the line editor waits for a key. The main loop gets the first step instead.
    set_trap(kOutputHook, vg5000.basic_entry.output_kept);
    set_trap(kInputHook, vg5000.basic_entry.input_kept);
    vg5000.basic_entry.phase = BasicEntryPhase::feeding;
    give_step(z, read16(kStackTopPointer));
}

void basic_entry_input(Z80Cpu& z)
{
    if (vg5000.basic_entry.phase != BasicEntryPhase::feeding || read16(z.SP) != kInputReturn ||
        read16(static_cast<uint16_t>(z.SP + 2)) != kMainLoopInput) {
        // Refused (or a line asked for by anything but the main loop, which nothing given
        // does): the processor waits here until the memory is put back.
        if (vg5000.basic_entry.phase == BasicEntryPhase::feeding)
            vg5000.basic_entry.phase = BasicEntryPhase::failed;
        z.PC = kInputHook;
        return;
    }
    // The main loop is back for its next line.
    const size_t done = vg5000.basic_entry.next - 1;
    if (vg5000.basic_entry.step_lines[done] != 0 && vg5000.basic_entry.output_seen) {
        vg5000.basic_entry.failed_line = vg5000.basic_entry.step_lines[done];
        vg5000.basic_entry.phase = BasicEntryPhase::failed;
        z.PC = kInputHook;
        return;
    }
    bool spilled = false;
    for (int i = 0; vg5000.basic_entry.long_line && i < kBasicEntryAfterBuffer; ++i)
        spilled = spilled || mem_read(cpu, static_cast<uint16_t>(kAfterBuffer + i)) !=
                                 vg5000.basic_entry.after_buffer[i];
    if (spilled) { // its tokens did not fit the buffer: it could never have been typed
        vg5000.basic_entry.failed_line = vg5000.basic_entry.step_lines[done];
        vg5000.basic_entry.too_long = true;
        vg5000.basic_entry.phase = BasicEntryPhase::failed;
        z.PC = kInputHook;
        return;
    }
    if (vg5000.basic_entry.next == vg5000.basic_entry.steps.size()) {
        give_hooks_back();
        vg5000.basic_entry.phase = BasicEntryPhase::done;
        z.PC = kInputHook; // the hook as BASIC has it, then the line input as after typing
        return;
    }
    if (vg5000.basic_entry.run_last &&
        vg5000.basic_entry.next + 1 == vg5000.basic_entry.steps.size()) {
        give_hooks_back();
        vg5000.basic_entry.phase = BasicEntryPhase::done;
    }
    give_step(z, static_cast<uint16_t>(z.SP + 4));
}

void basic_entry_output(Z80Cpu& z)
{
    if (vg5000.basic_entry.phase != BasicEntryPhase::feeding) {
        z.PC = kOutputHook; // refused: the processor waits here until the memory is put back
        return;
    }
    // What BASIC prints while the listing goes in is kept from the screen.
    // The first line of it is kept for the refusal (BASIC's error message, accents as UTF-8).
    if (!vg5000.basic_entry.said_ended && vg5000.basic_entry.said.size() < kSaidMost) {
        const bool character = (z.A >= 0x20 && z.A < 0x7F) || screen_text_accented(z.A) != nullptr;
        if (character)
            vg5000.basic_entry.said += basic_code_text(z.A);
        else if (vg5000.basic_entry.output_seen)
            vg5000.basic_entry.said_ended = true;
    }
    vg5000.basic_entry.output_seen = true;
    z.PC = read16(static_cast<uint16_t>(z.SP + 2));
    z.SP = static_cast<uint16_t>(z.SP + 4);
}

BasicRefusal basic_load(const BasicListing& listing, bool run)
{
    set_steps(listing);
    if (run) {
        vg5000.basic_entry.steps.push_back(text_of("RUN"));
        vg5000.basic_entry.step_lines.push_back(0);
        vg5000.basic_entry.run_last = true;
    }
    return run_entry();
}

BasicRefusal basic_to_k7(const BasicListing& listing, const std::string& name,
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
    hard_reset();
    set_steps(listing);
    vg5000.basic_entry.steps.push_back(text_of(("CSAVE\"" + name + "\"").c_str()));
    vg5000.basic_entry.step_lines.push_back(0);
    // CSAVE writes to a tape held here, through the tape traps, as fast as they go.
    const TapeImage tape_kept = tape;
    const int32_t audible_kept = config.tape_audible;
    tape = TapeImage{};
    tape.mounted = 1;
    tape.modified = 1;
    config.tape_audible = 0;
    r = run_entry();
    if (r.message == 0)
        k7.assign(tape.data, tape.data + tape.length);
    std::free(tape.data);
    tape = tape_kept;
    config.tape_audible = audible_kept;
    return r;
}

std::vector<uint8_t> basic_program_in_memory()
{
    const uint16_t start = read16(kProgramStart);
    const uint16_t end = read16(kProgramEnd);
    std::vector<uint8_t> program;
    for (uint32_t a = start; a < end; ++a)
        program.push_back(mem_read(cpu, static_cast<uint16_t>(a)));
    return program;
}

std::string basic_listing_from_memory()
{
    const std::vector<uint8_t> program = basic_program_in_memory();
    return basic_program_text(machine.rom, program.data(), program.size());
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
