// Fuzz target: settings_load on an arbitrary "tarvik.ini".
//
// Every input starts from the defaults. A file refused (shorter than the header, or not
// starting with the format mark 4) changes nothing. A file taken gives each header field its
// value when in range and its default otherwise, exactly as a model of the format says, and
// the paths as read; saving and loading again gives the same record.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "debugger/debugger.h"
#include "devices/display.h"
#include "devices/key_sim.h"
#include "devices/sound_out.h"
#include "fuzz/fuzz_support.h"
#include "machine/config.h"
#include "media/tape.h"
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

    // Saved, it reads back the same; the file is the header and the two paths.
    FUZZ_CHECK(settings_save(vg5000));
    FUZZ_CHECK(read_file(ini).size() ==
               34 + std::strlen(loaded.tape_path) + std::strlen(loaded.text_path));
    settings_defaults(vg5000);
    FUZZ_CHECK(settings_load(vg5000));
    FUZZ_CHECK(current() == loaded);
    return 0;
}
