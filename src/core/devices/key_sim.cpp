// The keyboard simulation: converting a text and typing it through the ROM's keyboard scan.
#include "devices/key_sim.h"

#include <cstdio>

#include "devices/display.h"
#include "machine/front_end.h"
#include "machine/machine.h"
#include "machine/scheduler.h"

KeySim key_sim = {{}, 0, 256, {}};

namespace {

// Windows-1252 bytes that have a VG5000 character code of their own.
struct Conversion {
    uint8_t source;   // Windows-1252 byte
    uint8_t code;     // VG5000 character code typed for it
};

constexpr Conversion kConversions[] = {
    {0xA3, 0x1C},   // £
    {0xBD, 0x1D},   // ½
    {0xE0, 0x17},   // à
    {0xE2, 0x18},   // â
    {0xE7, 0x15},   // ç
    {0xE8, 0x19},   // è
    {0xE9, 0x12},   // é
    {0xEA, 0x1B},   // ê
    {0xEB, 0x65},   // ë
    {0xEE, 0x11},   // î
    {0xEF, 0x14},   // ï
    {0xF4, 0x1A},   // ô
    {0xF6, 0x5F},   // ö
    {0xF9, 0x13},   // ù
    {0xFB, 0x16},   // û
};

constexpr int kBurstLine = 256;        // characters per step in "after every line" mode
constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint8_t kLastSkipped = 0x10; // bytes 0x01-0x10 (tab, line feed, ...) are not typed

uint8_t& saved_byte_cell() { return machine.ram[kKeySimSavedByte - kRamBase]; }

// Ends the typing: no text left, the RAM byte given back.
void finish(uint8_t kept)
{
    key_sim.text.clear();
    key_sim.text.shrink_to_fit();
    key_sim.next = 0;
    saved_byte_cell() = kept;
    run_state.key_sim_state = 0;
}

// Runs the machine until the ROM enters its keyboard scan, then has the scan return `code`.
// Returns false when the scan was not reached within kKeySimWaitLimit instructions.
bool type_code(uint8_t code)
{
    int32_t waited = 0;
    while (cpu.PC != kKeyScanEntry) {
        if (waited++ >= kKeySimWaitLimit)
            return false;
        run_cycles(1);
    }
    cpu.A = code;
    cpu.PC = kKeyScanReturn;
    return true;
}

} // namespace

uint8_t key_sim_convert(uint8_t b)
{
    for (const Conversion& c : kConversions)
        if (c.source == b)
            return c.code;
    return b;
}

void key_sim_from_text(const uint8_t* bytes, int32_t length)
{
    key_sim.text.clear();
    key_sim.text.shrink_to_fit();
    key_sim.next = 0;
    run_state.key_sim_state = 1;
    if (bytes == nullptr || length <= 0)
        return;
    key_sim.text.resize(static_cast<size_t>(length) + 1);
    for (int32_t i = 0; i < length; ++i) {
        uint8_t c = key_sim_convert(bytes[i]);
        // A line ended by a line feed alone (Unix text, Qt's clipboard) still ends with RETURN.
        if (bytes[i] == 0x0A && (i == 0 || bytes[i - 1] != kCarriageReturn))
            c = kCarriageReturn;
        key_sim.text[i] = c == 0 ? ' ' : c;   // a zero would end the typing
    }
    key_sim.text[length] = 0;
}

void key_sim_from_file()
{
    key_sim.text_path[sizeof key_sim.text_path - 1] = '\0';
    std::vector<uint8_t> bytes;
    bool readable = false;
    if (std::FILE* f = std::fopen(key_sim.text_path, "rb")) {
        uint8_t chunk[65536];
        size_t n;
        readable = true;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
            if (bytes.size() + n > static_cast<size_t>(kKeySimMaxFile)) {
                readable = false;
                break;
            }
            bytes.insert(bytes.end(), chunk, chunk + n);
        }
        if (std::ferror(f))   // a directory, a read error: nothing half-read is typed
            readable = false;
        std::fclose(f);
    }
    if (!readable)
        bytes.clear();
    key_sim_from_text(bytes.data(), static_cast<int32_t>(bytes.size()));
}

void key_sim_step()
{
    if (key_sim.text.empty()) {
        run_state.key_sim_state = 0;
        return;
    }
    const uint8_t kept = saved_byte_cell();
    saved_byte_cell() = 0;
    run_state.key_sim_state = 2;

    const int burst = key_sim.burst == 1 ? 1 : kBurstLine;
    int typed = 0;
    while (typed < burst) {
        const size_t at = static_cast<size_t>(key_sim.next);
        const uint8_t c = at < key_sim.text.size() ? key_sim.text[at] : 0;
        ++key_sim.next;
        if (c == 0) {
            finish(kept);
            return;
        }
        if (c <= kLastSkipped && c != kCarriageReturn)
            continue;
        if (c >= 0x80)   // negative as a signed byte: no VG5000 character
            continue;
        if (!type_code(c)) {
            screen_redraw();
            finish(kept);
            front_end.post_warning(kKeySimWarning);
            return;
        }
        ++typed;
        if (c == kCarriageReturn)
            break;
    }
    screen_redraw();
    saved_byte_cell() = kept;
    run_state.key_sim_state = 1;
}

void key_sim_stop()
{
    key_sim.text.clear();
    key_sim.text.shrink_to_fit();
    key_sim.next = 0;
    run_state.key_sim_state = 0;
}
