// The settings file "tarvik.ini": its defaults, reading and writing.
#include "system/settings_file.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "debugger/breakpoints.h"
#include "debugger/debugger.h"
#include "devices/display.h"
#include "devices/key_sim.h"
#include "devices/sound_out.h"
#include "machine/config.h"
#include "machine/front_end.h"
#include "machine/machine.h"
#include "media/byte_order.h"
#include "media/file_journal.h"
#include "media/file_replace.h"
#include "media/tape.h"
#include "media/user_folders.h"
#include "system/vg5000.h"
#include "text/messages.h"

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

// A record value that does not fit its field is written as all ones, which no ranged field
// accepts: the next start then gives the default, instead of some wrapped-around value.
int32_t fit16(int32_t value)
{
    return value < 0 || value > 0xFFFF ? 0xFFFF : value;
}
uint8_t fit8(int32_t value)
{
    return static_cast<uint8_t>(value < 0 || value > 0xFF ? 0xFF : value);
}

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

// The breakpoint block after the paths: up to its zero, the end of the file or
// kSettingsBreakpointsMax - 1 bytes.
std::string read_block(std::FILE* f)
{
    std::string block;
    for (int c = std::fgetc(f); c != EOF && c != 0; c = std::fgetc(f)) {
        if (static_cast<int>(block.size()) == kSettingsBreakpointsMax - 1)
            break;
        block += static_cast<char>(c);
    }
    return block;
}

// The list's text as the block holds it: its whole lines that fit.
std::string list_block(const BreakpointList& list)
{
    std::string text = breakpoints_text(list);
    while (text.size() > kSettingsBreakpointsMax - 1) {
        const size_t end = text.rfind('\n', text.size() - 2);
        text.resize(end == std::string::npos ? 0 : end + 1);
    }
    return text;
}

// Reads the settings file at `path` over `f`, and its breakpoint block into *block when block
// is not null. False, `f` unchanged, when the file cannot be opened, is shorter than its
// header or does not begin with the format mark.
bool read_fields(const std::string& path, SettingsFields& out, std::string* block = nullptr)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    uint8_t h[kSettingsHeaderSize];
    if (std::fread(h, 1, sizeof h, file) != sizeof h || h[kAtMark] != kSettingsFormatMark) {
        std::fclose(file);
        return false;
    }

    SettingsFields f = out;
    take(f.language, h[kAtLanguage], 0, 1);
    take(f.rom_version, h[kAtRomVersion], 0, 1);
    take(f.ram_expansion, h[kAtRamExpansion], 0, 2);
    take(f.cpu_khz, get_be16(h + kAtCpuKhz), kCpuKhzMin, kCpuKhzMax);
    f.write_protected = (h[kAtTapeFlags] & kFlagWriteProtected) ? 1 : 0;
    f.tape_audible = (h[kAtTapeFlags] & kFlagTapeAudible) ? 1 : 0;
    take(f.zoom_width, get_be16(h + kAtZoomWidth), kZoomMin, kZoomMax);
    take(f.zoom_height, get_be16(h + kAtZoomHeight), kZoomMin, kZoomMax);
    take(f.volume, h[kAtVolume], 0, kVolumeMax);
    f.breakpoint = get_be16(h + kAtBreakpoint);
    f.dump_address = get_be16(h + kAtDumpAddress);
    f.load_address = get_be16(h + kAtLoadAddress);
    f.fill_byte = h[kAtFillByte];

    read_path(file, f.tape_path);
    read_path(file, f.text_path);
    if (block != nullptr)
        *block = read_block(file);
    std::fclose(file);
    out = f;
    return true;
}

// The fields as the file stores them: the tape's protection set while its write-back has not
// been agreed to.
SettingsFields stored_fields(const Vg5000& m)
{
    SettingsFields f = settings_gather(m);
    // A tape whose file the user has not agreed to write (one restored from a snapshot) is
    // remembered as protected: the next start must not write to that file without a question.
    f.write_protected = f.write_protected != 0 || m.tape.write_back != WriteBack::allowed ? 1 : 0;
    return f;
}

// The fields as this program last read or wrote them, when it has (another program sharing the
// file may have written it since: only what differs from these is this program's change). Per
// process, like the file: whichever of the program's machines saves, the file is the one.
SettingsFields settings_synced = {};
bool settings_synced_valid = false;

// `mine` over `theirs`, field by field, where `mine` differs from `before`.
SettingsFields merge_fields(const SettingsFields& mine, const SettingsFields& before,
                            SettingsFields theirs)
{
    for (int32_t SettingsFields::*field :
         {&SettingsFields::language, &SettingsFields::rom_version, &SettingsFields::ram_expansion,
          &SettingsFields::cpu_khz, &SettingsFields::tape_audible, &SettingsFields::zoom_width,
          &SettingsFields::zoom_height, &SettingsFields::volume, &SettingsFields::write_protected,
          &SettingsFields::breakpoint, &SettingsFields::dump_address, &SettingsFields::load_address,
          &SettingsFields::fill_byte})
        if (mine.*field != before.*field)
            theirs.*field = mine.*field;
    for (char(SettingsFields::*path)[kSettingsPathSize] :
         {&SettingsFields::tape_path, &SettingsFields::text_path})
        if (std::strncmp(mine.*path, before.*path, kSettingsPathSize) != 0)
            std::memcpy(theirs.*path, mine.*path, kSettingsPathSize);
    return theirs;
}

} // namespace

SettingsFields settings_gather(const Vg5000& m)
{
    SettingsFields f = {};
    f.language = text_language;
    f.rom_version = m.config.rom_version;
    f.ram_expansion = m.config.ram_expansion;
    f.cpu_khz = m.config.cpu_khz;
    f.tape_audible = m.config.tape_audible;
    f.zoom_width = m.display.zoom_width;
    f.zoom_height = m.display.zoom_height;
    f.volume = m.sound_out.volume;
    f.write_protected = m.tape.write_protected;
    f.breakpoint = m.debugger.breakpoint;
    f.dump_address = m.debugger.dump_address;
    f.load_address = m.debugger.load_address;
    f.fill_byte = m.debugger.fill_byte;
    std::memcpy(f.tape_path, m.tape.path, sizeof f.tape_path);
    std::memcpy(f.text_path, m.key_sim.text_path, sizeof f.text_path);
    return f;
}

void settings_scatter(Vg5000& m, const SettingsFields& f)
{
    text_language = f.language;
    m.config.rom_version = f.rom_version;
    m.config.ram_expansion = f.ram_expansion;
    m.config.cpu_khz = f.cpu_khz;
    m.config.tape_audible = f.tape_audible;
    m.display.zoom_width = f.zoom_width;
    m.display.zoom_height = f.zoom_height;
    m.sound_out.volume = f.volume;
    m.tape.write_protected = f.write_protected;
    m.debugger.breakpoint = f.breakpoint;
    m.debugger.dump_address = f.dump_address;
    m.debugger.load_address = f.load_address;
    m.debugger.fill_byte = f.fill_byte;
    std::memcpy(m.tape.path, f.tape_path, sizeof f.tape_path);
    std::memcpy(m.key_sim.text_path, f.text_path, sizeof f.text_path);
}

void settings_defaults(Vg5000& m)
{
    settings_scatter(m, kSettingsDefaults);
    m.debugger.breakpoints.items.clear();
    breakpoints_changed(m.debugger.breakpoints);
    settings_synced_valid = false; // a fresh start: the next save writes these values whole
}

bool settings_load(Vg5000& m)
{
    const std::string path = config_file(kSettingsFileName);
    file_journal_recover(*m.front_end, path.c_str());
    SettingsFields f = settings_gather(m);
    std::string block;
    if (!read_fields(path, f, &block))
        return false;
    settings_scatter(m, f);
    std::vector<std::string> dropped;
    breakpoints_read_readable(block, &m.debugger.symbols, m.debugger.breakpoints, &dropped);
    for (const std::string& line : dropped)
        front_end_post_notice(*m.front_end, MsgWith::settings_breakpoint_dropped, line.c_str());
    // A settings file taken over from the start folder may name any file as its tape: it is
    // mounted protected and written only once the user has agreed, as a snapshot's tape.
    for (const std::string& name : user_folders_taken_over)
        if (name == kSettingsFileName && m.tape.path[0] != '\0') {
            m.tape.write_protected = true;
            m.tape.write_back = WriteBack::ask;
        }
    settings_synced = stored_fields(m);
    settings_synced_valid = true;
    return true;
}

bool settings_save(Vg5000& m)
{
    const std::string path = config_file(kSettingsFileName);
    const SettingsFields mine = stored_fields(m);
    // Another program may have written the file since this one read it: its values stay where
    // this program changed nothing.
    SettingsFields theirs = settings_synced;
    const SettingsFields f = settings_synced_valid && read_fields(path, theirs)
                                 ? merge_fields(mine, settings_synced, theirs)
                                 : mine;
    // The list is not merged: this program's list replaces the file's whole.
    const std::string list = list_block(m.debugger.breakpoints);
    std::vector<uint8_t> bytes(kSettingsMaxSize + list.size() + 1);
    uint8_t* h = bytes.data();
    h[kAtMark] = kSettingsFormatMark;
    h[kAtLanguage] = fit8(f.language);
    h[kAtRomVersion] = fit8(f.rom_version);
    h[kAtRamExpansion] = fit8(f.ram_expansion);
    put_be16(h + kAtCpuKhz, fit16(f.cpu_khz));
    h[kAtTapeFlags] = static_cast<uint8_t>((f.write_protected ? kFlagWriteProtected : 0) |
                                           (f.tape_audible ? kFlagTapeAudible : 0));
    put_be16(h + kAtZoomWidth, fit16(f.zoom_width));
    put_be16(h + kAtZoomHeight, fit16(f.zoom_height));
    h[kAtVolume] = fit8(f.volume);
    // Addresses and the fill byte are taken modulo their field, as the debugger wraps them.
    put_be16(h + kAtBreakpoint, f.breakpoint & 0xFFFF);
    put_be16(h + kAtDumpAddress, f.dump_address & 0xFFFF);
    put_be16(h + kAtLoadAddress, f.load_address & 0xFFFF);
    h[kAtFillByte] = static_cast<uint8_t>(f.fill_byte & 0xFF);

    int size = kSettingsHeaderSize;
    size += put_path(h + size, f.tape_path);
    size += put_path(h + size, f.text_path);
    // Nothing after the paths when the list is empty: such a file is as it always was.
    if (!list.empty()) {
        std::memcpy(h + size, list.data(), list.size());
        size += static_cast<int>(list.size()) + 1;
    }
    const FilePiece content[] = {{h, static_cast<size_t>(size)}};
    const FileReplaced result = file_replace_result(path.c_str(), content, 1);
    if (result == FileReplaced::read_only)
        front_end_post_warning(*m.front_end, Msg::settings_read_only);
    const bool written = result == FileReplaced::replaced || result == FileReplaced::in_place;
    if (written) {
        settings_synced = mine;
        settings_synced_valid = true;
    }
    return written;
}
bool settings_startup(Vg5000& m)
{
    std::error_code error;
    std::string dir = std::filesystem::current_path(error).string();
    if (error || dir.empty())
        dir = ".";
    if (dir.back() != kPathSeparator)
        dir += kPathSeparator;
    start_dir = dir;

    settings_defaults(m);
    bool read = settings_load(m);
    m.machine.line_period = m.config.cpu_khz * 20 / 31;
    machine_select_ram(m.machine, m.cpu, m.config);
    return read;
}
