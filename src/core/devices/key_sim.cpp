// The keyboard simulation: converting a text and typing it through the ROM's keyboard scan.
#include "devices/key_sim.h"

#include <cstdio>
#include <cstring>

#include <sys/stat.h>

#include "devices/display.h"
#include "machine/front_end.h"
#include "machine/machine.h"
#include "machine/run_state.h"
#include "media/wav_tape.h"
#include "z80/z80.h"

namespace {

// Windows-1252 bytes that have a VG5000 character code of their own.
struct Conversion {
    uint8_t source; // Windows-1252 byte
    uint8_t code;   // VG5000 character code typed for it
};

constexpr Conversion kConversions[] = {
    {0xA3, 0x1C}, // £
    {0xBD, 0x1D}, // ½
    {0xE0, 0x17}, // à
    {0xE2, 0x18}, // â
    {0xE7, 0x15}, // ç
    {0xE8, 0x19}, // è
    {0xE9, 0x12}, // é
    {0xEA, 0x1B}, // ê
    {0xEB, 0x65}, // ë
    {0xEE, 0x11}, // î
    {0xEF, 0x14}, // ï
    {0xF4, 0x1A}, // ô
    {0xF6, 0x5F}, // ö
    {0xF9, 0x13}, // ù
    {0xFB, 0x16}, // û
};

constexpr uint8_t kCarriageReturn = kKeySimReturn;
constexpr uint8_t kLastSkipped = 0x10; // bytes 0x01-0x10 (tab, line feed, ...) are not typed

// The scan's first instruction, LD BC,0787h, which the trap replaces and does itself.
constexpr uint8_t kScanFirst[3] = {0x01, 0x87, 0x07};
constexpr uint8_t kTrapBytes[2] = {0xED, 0xFE};
constexpr uint16_t kScanAfterFirst = 0x02AA; // the instruction after LD BC,0787h
constexpr int32_t kScanFirstCycles = 10;
// The line editor's key read calls the scan here (CALL 02A7h); the call returns to 0x32BB.
constexpr uint16_t kKeyReadCall = 0x32B8;
constexpr uint8_t kKeyReadCallBytes[3] = {0xCD, 0xA7, 0x02};

uint8_t& saved_byte_cell(Machine& machine)
{
    return machine.ram[kKeySimSavedByte - kRamBase];
}

// Whether the scan running now was called by the line editor's key read. In an image that has
// no such call where BASIC 1.1 has it, every caller counts.
bool called_by_key_read(const Machine& machine, const Vg5000Cpu& z)
{
    const uint8_t* rom = machine.rom;
    if (std::memcmp(rom + kKeyReadCall, kKeyReadCallBytes, sizeof kKeyReadCallBytes) != 0)
        return true;
    const uint16_t back =
        static_cast<uint16_t>(mem_read(z, z.SP) | mem_read(z, uint16_t(z.SP + 1)) << 8);
    return back == kKeyReadReturn;
}

} // namespace

bool key_sim_types(uint8_t c)
{
    return !((c <= kLastSkipped && c != kCarriageReturn) || c >= 0x80);
}

uint8_t key_sim_peek(KeySim& key_sim)
{
    for (;;) {
        const size_t at = static_cast<size_t>(key_sim.next);
        const uint8_t c = at < key_sim.text.size() ? key_sim.text[at] : 0;
        if (c == 0 || key_sim_types(c))
            return c;
        ++key_sim.next;
    }
}

void key_sim_clear_byte(KeySim& key_sim, Machine& machine)
{
    if (key_sim.byte_cleared)
        return;
    key_sim.kept = saved_byte_cell(machine);
    saved_byte_cell(machine) = 0;
    key_sim.byte_cleared = true;
}

void key_sim_give_back_byte(KeySim& key_sim, Machine& machine)
{
    if (key_sim.byte_cleared)
        saved_byte_cell(machine) = key_sim.kept;
    key_sim.byte_cleared = false;
}

void key_sim_finish(KeySim& key_sim, RunState& run_state, Machine& machine)
{
    key_sim.text.clear();
    key_sim.text.shrink_to_fit();
    key_sim.next = 0;
    key_sim.quota = 0;
    key_sim_give_back_byte(key_sim, machine);
    run_state.key_sim_state = KeySimState::none;
}

bool key_sim_scan_trapped(const Machine& machine)
{
    return machine.rom != nullptr && machine.rom[kKeyScanEntry] == kTrapBytes[0] &&
           machine.rom[kKeyScanEntry + 1] == kTrapBytes[1];
}

uint8_t key_sim_convert(uint8_t b)
{
    for (const Conversion& c : kConversions)
        if (c.source == b)
            return c.code;
    return b;
}

void key_sim_from_text(KeySim& key_sim, RunState& run_state, const uint8_t* bytes, int32_t length)
{
    key_sim.text.clear();
    key_sim.text.shrink_to_fit();
    key_sim.next = 0;
    key_sim.quota = 0;
    key_sim.scan_mark = key_sim.clock;
    key_sim.typed_mark = key_sim.clock;
    key_sim.typed = 0;
    key_sim.total = 0;
    run_state.key_sim_state = KeySimState::text_left;
    if (bytes == nullptr || length <= 0)
        return;
    key_sim.text.resize(static_cast<size_t>(length) + 1);
    for (int32_t i = 0; i < length; ++i) {
        uint8_t c = key_sim_convert(bytes[i]);
        // A line ended by a line feed alone (Unix text, Qt's clipboard) still ends with RETURN.
        if (bytes[i] == 0x0A && (i == 0 || bytes[i - 1] != kCarriageReturn))
            c = kCarriageReturn;
        c = c == 0 ? ' ' : c; // a zero would end the typing
        key_sim.text[i] = c;
        key_sim.total += key_sim_types(c) ? 1 : 0;
    }
    key_sim.text[length] = 0;
}

KeySimFile key_sim_from_file(KeySim& key_sim, RunState& run_state)
{
    constexpr size_t kChunk = 65536;
    key_sim.text_path[sizeof key_sim.text_path - 1] = '\0';
    std::vector<uint8_t> bytes;
    KeySimFile result = KeySimFile::unreadable;
    if (std::FILE* f = std::fopen(key_sim.text_path, "rb")) {
        size_t used = 0;
        result = KeySimFile::read;
        // A regular file says its size: one too large is refused before a byte is read (a
        // pipe or a device is read up to the limit).
        struct stat st {};
        if (fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > kKeySimMaxFile)
            result = KeySimFile::too_large;
        while (result == KeySimFile::read) {
            bytes.resize(used + kChunk);
            const size_t n = std::fread(bytes.data() + used, 1, kChunk, f);
            used += n;
            if (used > static_cast<size_t>(kKeySimMaxFile))
                result = KeySimFile::too_large;
            else if (n < kChunk)
                break;
        }
        bytes.resize(used);
        if (result == KeySimFile::read && std::ferror(f)) // a directory, a read error
            result = KeySimFile::unreadable;
        std::fclose(f);
    }
    if (result != KeySimFile::read)
        bytes.clear(); // nothing half-read is typed
    key_sim_from_text(key_sim, run_state, bytes.data(), static_cast<int32_t>(bytes.size()));
    return result;
}

void key_sim_stop(KeySim& key_sim, RunState& run_state, Machine& machine)
{
    if (run_state.key_sim_state == KeySimState::window_open)
        key_sim_give_back_byte(key_sim, machine);
    key_sim.text.clear();
    key_sim.text.shrink_to_fit();
    key_sim.next = 0;
    key_sim.quota = 0;
    run_state.key_sim_state = KeySimState::none;
}

bool key_sim_patch(uint8_t* image)
{
    if (std::memcmp(image + kKeyScanEntry, kTrapBytes, sizeof kTrapBytes) == 0 &&
        image[kKeyScanEntry + 2] == kScanFirst[2])
        return true;
    if (std::memcmp(image + kKeyScanEntry, kScanFirst, sizeof kScanFirst) != 0)
        return false;
    std::memcpy(image + kKeyScanEntry, kTrapBytes, sizeof kTrapBytes);
    return true;
}

void key_sim_trap(KeySim& key_sim, RunState& run_state, Machine& machine, Vg5000Cpu& z)
{
    if (run_state.key_sim_state == KeySimState::window_open) {
        key_sim.scan_mark = key_sim.clock; // the ROM still reads the keyboard
        if (key_sim.quota > 0 && called_by_key_read(machine, z)) {
            const uint8_t c = key_sim_peek(key_sim);
            if (c != 0) {
                key_sim_clear_byte(key_sim, machine);
                ++key_sim.next;
                ++key_sim.typed;
                key_sim.typed_mark = key_sim.clock;
                key_sim.quota =
                    key_sim.stop_at_return && c == kCarriageReturn ? 0 : key_sim.quota - 1;
                z.A = c;
                z.PC = kKeyScanReturn;
                return;
            }
        }
    }
    z.BC = 0x0787;
    z.PC = kScanAfterFirst;
    z.cycles -= kScanFirstCycles;
}
