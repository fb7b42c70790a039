// Fuzz target: settings_load on an arbitrary "tarvik.ini".
//
// Every input starts from the defaults. A file refused (shorter than the header, or not
// starting with the format mark 4) changes nothing. A file taken gives each header field its
// value when in range and its default otherwise, exactly as a model of the format says, and
// the paths as read, and the breakpoint list after them: the lines of the block that read, in
// their order, each other line (blanks and comments aside) left out with a notice. Saving and
// loading again gives the same record and list; a save writes this program's list whole,
// whatever list the file held.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "debugger/breakpoints.h"
#include "debugger/debugger.h"
#include "devices/display.h"
#include "devices/key_sim.h"
#include "devices/sound_out.h"
#include "fuzz/fuzz_support.h"
#include "machine/config.h"
#include "machine/front_end.h"
#include "media/tape.h"
#include "support/notice_recorder.h"
#include "support/test_machine.h"
#include "system/settings_file.h"
#include "system/vg5000.h"
#include "text/messages.h"

namespace {

// Everything settings_load may set.
struct Fields {
    SettingsFields settings;
    int32_t write_protected;
    char tape_path[260];
    char text_path[260];
    int32_t breakpoint, dump_address, load_address, fill_byte;

    bool operator==(const Fields& o) const
    {
        return std::memcmp(&settings, &o.settings, sizeof settings) == 0 &&
               write_protected == o.write_protected && std::strcmp(tape_path, o.tape_path) == 0 &&
               std::strcmp(text_path, o.text_path) == 0 && breakpoint == o.breakpoint &&
               dump_address == o.dump_address && load_address == o.load_address &&
               fill_byte == o.fill_byte;
    }
};

Fields current()
{
    Fields f;
    std::memset(&f, 0, sizeof f);
    f.settings = settings_gather(vg5000);
    f.write_protected = tape.write_protected;
    FUZZ_CHECK(std::memchr(tape.path, 0, sizeof tape.path) != nullptr);
    FUZZ_CHECK(std::memchr(key_sim.text_path, 0, sizeof key_sim.text_path) != nullptr);
    std::strcpy(f.tape_path, tape.path);
    std::strcpy(f.text_path, key_sim.text_path);
    f.breakpoint = debugger.breakpoint;
    f.dump_address = debugger.dump_address;
    f.load_address = debugger.load_address;
    f.fill_byte = debugger.fill_byte;
    return f;
}

int32_t ranged(int32_t value, int32_t min, int32_t max, int32_t fallback)
{
    return value >= min && value <= max ? value : fallback;
}

// Reads one path as the format says: up to its zero or the end of the file, refused (the
// field keeps its value, the rest of the path skipped) without a zero within 260 bytes.
size_t model_path(const uint8_t* data, size_t size, size_t at, char* out)
{
    size_t n = 0;
    while (at + n < size && data[at + n] != 0)
        n++;
    if (n <= 259) {
        std::memcpy(out, data + at, n);
        out[n] = 0;
    }
    return at + n + 1; // past the zero (or past the end)
}

// The list a block gives: the block runs from `at` to its zero, the end of the file or 65535
// bytes; each line, its white space (kSpaces) trimmed, is blank, a comment (#), a breakpoint that
// reads (kept, as its line) or one that does not (left out, noticed).
struct ListModel {
    std::string text;                 // the lines kept, as breakpoints_text writes them
    std::vector<std::string> dropped; // the lines left out
};

constexpr const char kSpaces[] = " \t\r\v\f";

ListModel model_list(const uint8_t* data, size_t size, size_t at)
{
    std::string block;
    while (at < size && data[at] != 0 && block.size() < 65535)
        block += static_cast<char>(data[at++]);
    ListModel list;
    size_t start = 0;
    while (start < block.size()) {
        size_t end = block.find('\n', start);
        if (end == std::string::npos)
            end = block.size();
        std::string_view line(block.data() + start, end - start);
        start = end + 1;
        while (!line.empty() && std::strchr(kSpaces, line.front()) != nullptr)
            line.remove_prefix(1);
        while (!line.empty() && std::strchr(kSpaces, line.back()) != nullptr)
            line.remove_suffix(1);
        if (line.empty() || line[0] == '#')
            continue;
        const BreakpointParse p = breakpoint_parse_line(line, nullptr);
        if (p.ok)
            list.text += breakpoint_line(p.breakpoint) + "\n";
        else
            list.dropped.emplace_back(line);
    }
    return list;
}

// Where the block starts: past the header and the two paths.
size_t block_start(const uint8_t* d, size_t size)
{
    char path[260];
    return model_path(d, size, model_path(d, size, 32, path), path);
}

Fields model(const uint8_t* d, size_t size, const Fields& defaults)
{
    Fields f = defaults;
    SettingsFields& g = f.settings;
    g.language = ranged(d[1], 0, 1, g.language);
    g.rom_version = ranged(d[2], 0, 1, g.rom_version);
    g.ram_expansion = ranged(d[3], 0, 2, g.ram_expansion);
    g.cpu_khz = ranged(d[4] << 8 | d[5], 400, 40000, g.cpu_khz);
    g.write_protected = f.write_protected = d[6] & 1;
    g.tape_audible = (d[6] >> 1) & 1;
    g.zoom_width = ranged(d[7] << 8 | d[8], 1, 999, g.zoom_width);
    g.zoom_height = ranged(d[9] << 8 | d[10], 1, 999, g.zoom_height);
    g.volume = ranged(d[11], 0, 8, g.volume);
    g.breakpoint = f.breakpoint = d[16] << 8 | d[17];
    g.dump_address = f.dump_address = d[18] << 8 | d[19];
    g.load_address = f.load_address = d[20] << 8 | d[21];
    g.fill_byte = f.fill_byte = d[22];
    const size_t next = model_path(d, size, 32, f.tape_path);
    model_path(d, size, next, f.text_path);
    std::memcpy(g.tape_path, f.tape_path, sizeof g.tape_path);
    std::memcpy(g.text_path, f.text_path, sizeof g.text_path);
    return f;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    start_dir = fuzz_scratch_dir() + "/";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string ini = start_dir + kSettingsFileName;
    fuzz_write_file(ini, data, size);
    vg5000.front_end = &kNoticeRecorder;
    recorded_notices.clear();
    settings_defaults(vg5000);
    const Fields defaults = current();
    const bool taken = settings_load(vg5000);
    const Fields loaded = current();
    FUZZ_CHECK(taken == (size >= 32 && data[0] == 4));
    if (!taken) {
        FUZZ_CHECK(loaded == defaults);
        return 0;
    }
    FUZZ_CHECK(loaded == model(data, size, defaults));
    const ListModel list = model_list(data, size, block_start(data, size));
    const std::string list_text = breakpoints_text(debugger.breakpoints);
    FUZZ_CHECK(list_text == list.text);
    FUZZ_CHECK(notices_of(MsgWith::settings_breakpoint_dropped) == list.dropped);

    // Saved, it reads back the same; the file is the header, the two paths and the list
    // (nothing when it is empty).
    const size_t paths = 34 + std::strlen(loaded.tape_path) + std::strlen(loaded.text_path);
    FUZZ_CHECK(settings_save(vg5000));
    FUZZ_CHECK(read_file(ini).size() == paths + (list_text.empty() ? 0 : list_text.size() + 1));
    recorded_notices.clear();
    settings_defaults(vg5000);
    FUZZ_CHECK(settings_load(vg5000));
    FUZZ_CHECK(current() == loaded);
    FUZZ_CHECK(breakpoints_text(debugger.breakpoints) == list_text);
    FUZZ_CHECK(recorded_notices.empty());

    // The file written again as it came, by another program: a save with this program's list
    // emptied writes no list, whatever the file held.
    fuzz_write_file(ini, data, size);
    debugger.breakpoints.items.clear();
    breakpoints_changed(debugger.breakpoints);
    FUZZ_CHECK(settings_save(vg5000));
    FUZZ_CHECK(read_file(ini).size() == paths);
    vg5000.front_end = &kSilentFrontEnd;
    return 0;
}
