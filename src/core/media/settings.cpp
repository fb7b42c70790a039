// The settings record, its defaults and the file "tarvik.ini".
#include "media/settings.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "debugger/debugger.h"
#include "devices/key_sim.h"
#include "machine/machine.h"
#include "media/file_replace.h"
#include "media/tape.h"
#include "system/user_folders.h"

Settings settings = {0, 1, 0, 4000, 1, 200, 200, 4};
std::string start_dir;

namespace {

// Offsets of the header fields.
constexpr int kAtMark = 0;
constexpr int kAtLanguage = 1;
constexpr int kAtRomVersion = 2;
constexpr int kAtRamExpansion = 3;
constexpr int kAtCpuKhz = 4;
constexpr int kAtTapeFlags = 6;
constexpr int kAtZoomWidth = 7;
constexpr int kAtZoomHeight = 9;
constexpr int kAtVolume = 11;
constexpr int kAtBreakpoint = 16;
constexpr int kAtDumpAddress = 18;
constexpr int kAtLoadAddress = 20;
constexpr int kAtFillByte = 22;

// Bits of the tape flags byte.
constexpr uint8_t kFlagWriteProtected = 0x01;
constexpr uint8_t kFlagTapeAudible = 0x02;

// Largest file settings_save writes: the header and two paths of 259 characters.
constexpr int kSettingsMaxSize = kSettingsHeaderSize + 2 * kSettingsPathSize;

int32_t get16(const uint8_t* p) { return (p[0] << 8) | p[1]; }

void put16(uint8_t* p, int32_t value)
{
    p[0] = static_cast<uint8_t>(value >> 8);
    p[1] = static_cast<uint8_t>(value);
}

// A record value that does not fit its field is written as all ones, which no ranged field
// accepts: the next start then gives the default, instead of some wrapped-around value.
int32_t fit16(int32_t value) { return value < 0 || value > 0xFFFF ? 0xFFFF : value; }
uint8_t fit8(int32_t value) { return static_cast<uint8_t>(value < 0 || value > 0xFF ? 0xFF : value); }

// Stores value in field when it lies in min..max.
void take(int32_t& field, int32_t value, int32_t min, int32_t max)
{
    if (value >= min && value <= max)
        field = value;
}

// Reads one zero-terminated path into out (kSettingsPathSize bytes). The end of the file ends
// the path as well. Returns false, leaving out untouched, when no terminator comes within
// kSettingsPathSize bytes; the rest of that path is then skipped, so that whatever follows is
// still found in its place.
bool read_path(std::FILE* f, char* out)
{
    char buffer[kSettingsPathSize];
    int n = 0;
    for (;;) {
        int c = std::fgetc(f);
        if (c == EOF || c == 0)
            break;
        if (n == kSettingsPathSize - 1) {
            while (c != EOF && c != 0)
                c = std::fgetc(f);
            return false;
        }
        buffer[n++] = static_cast<char>(c);
    }
    buffer[n] = 0;
    std::memcpy(out, buffer, n + 1);
    return true;
}

// Appends path (at most kSettingsPathSize - 1 characters) and its terminator at out; returns
// the bytes written.
int put_path(uint8_t* out, const char* path)
{
    size_t n = strnlen(path, kSettingsPathSize - 1);
    std::memcpy(out, path, n);
    out[n] = 0;
    return static_cast<int>(n) + 1;
}

}  // namespace

void settings_defaults()
{
    settings.language = 0;
    settings.rom_version = 1;
    settings.ram_expansion = 0;
    settings.cpu_khz = 4000;
    settings.tape_audible = 1;
    settings.zoom_width = 200;
    settings.zoom_height = 200;
    settings.volume = 4;
    tape.write_protected = 1;
    tape.path[0] = 0;
    key_sim.text_path[0] = 0;
    debugger.breakpoint = 0;
    debugger.dump_address = 0;
    debugger.load_address = 0x4000;
    debugger.fill_byte = 0xFF;
}

bool settings_load()
{
    std::string path = config_file(kSettingsFileName);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return false;
    uint8_t h[kSettingsHeaderSize];
    if (std::fread(h, 1, sizeof h, f) != sizeof h || h[kAtMark] != kSettingsFormatMark) {
        std::fclose(f);
        return false;
    }

    take(settings.language, h[kAtLanguage], 0, 1);
    take(settings.rom_version, h[kAtRomVersion], 0, 1);
    take(settings.ram_expansion, h[kAtRamExpansion], 0, 2);
    take(settings.cpu_khz, get16(h + kAtCpuKhz), kCpuKhzMin, kCpuKhzMax);
    tape.write_protected = (h[kAtTapeFlags] & kFlagWriteProtected) ? 1 : 0;
    settings.tape_audible = (h[kAtTapeFlags] & kFlagTapeAudible) ? 1 : 0;
    take(settings.zoom_width, get16(h + kAtZoomWidth), kZoomMin, kZoomMax);
    take(settings.zoom_height, get16(h + kAtZoomHeight), kZoomMin, kZoomMax);
    take(settings.volume, h[kAtVolume], 0, kVolumeMax);
    debugger.breakpoint = get16(h + kAtBreakpoint);
    debugger.dump_address = get16(h + kAtDumpAddress);
    debugger.load_address = get16(h + kAtLoadAddress);
    debugger.fill_byte = h[kAtFillByte];

    read_path(f, tape.path);
    read_path(f, key_sim.text_path);
    std::fclose(f);
    return true;
}

bool settings_save()
{
    uint8_t bytes[kSettingsMaxSize] = {};
    uint8_t* h = bytes;
    h[kAtMark] = kSettingsFormatMark;
    h[kAtLanguage] = fit8(settings.language);
    h[kAtRomVersion] = fit8(settings.rom_version);
    h[kAtRamExpansion] = fit8(settings.ram_expansion);
    put16(h + kAtCpuKhz, fit16(settings.cpu_khz));
    h[kAtTapeFlags] = static_cast<uint8_t>((tape.write_protected ? kFlagWriteProtected : 0) |
                                           (settings.tape_audible ? kFlagTapeAudible : 0));
    put16(h + kAtZoomWidth, fit16(settings.zoom_width));
    put16(h + kAtZoomHeight, fit16(settings.zoom_height));
    h[kAtVolume] = fit8(settings.volume);
    // Addresses and the fill byte are taken modulo their field, as the debugger wraps them.
    put16(h + kAtBreakpoint, debugger.breakpoint & 0xFFFF);
    put16(h + kAtDumpAddress, debugger.dump_address & 0xFFFF);
    put16(h + kAtLoadAddress, debugger.load_address & 0xFFFF);
    h[kAtFillByte] = static_cast<uint8_t>(debugger.fill_byte & 0xFF);

    int size = kSettingsHeaderSize;
    size += put_path(bytes + size, tape.path);
    size += put_path(bytes + size, key_sim.text_path);
    const FilePiece content[] = {{bytes, static_cast<size_t>(size)}};
    return file_replace(config_file(kSettingsFileName).c_str(), content, 1);
}

bool settings_startup()
{
    std::error_code error;
    std::string dir = std::filesystem::current_path(error).string();
    if (error || dir.empty())
        dir = ".";
    if (dir.back() != kPathSeparator)
        dir += kPathSeparator;
    start_dir = dir;

    settings_defaults();
    bool read = settings_load();
    machine.line_period = settings.cpu_khz * 20 / 31;
    machine_select_ram();
    return read;
}

namespace {

int32_t clamp_zoom(int64_t zoom)
{
    return static_cast<int32_t>(zoom < kZoomMin ? kZoomMin : zoom > kZoomMax ? kZoomMax : zoom);
}

}  // namespace

void zoom_from_window(int picture_width, int picture_height)
{
    if (picture_width <= 0 || picture_height <= 0)
        return;
    settings.zoom_width =
        clamp_zoom((100 * int64_t{picture_width} + kZoomBaseWidth / 2) / kZoomBaseWidth);
    settings.zoom_height =
        clamp_zoom((100 * int64_t{picture_height} + kZoomBaseHeight / 2) / kZoomBaseHeight);
}

void zoom_picture_size(int* picture_width, int* picture_height)
{
    *picture_width = (clamp_zoom(settings.zoom_width) * kZoomBaseWidth + 50) / 100;
    *picture_height = (clamp_zoom(settings.zoom_height) * kZoomBaseHeight + 50) / 100;
}
