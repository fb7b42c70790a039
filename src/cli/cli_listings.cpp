// tarvik-cli's BASIC listings: a listing entered through the ROM's line editor, the program
// in memory written as LIST shows it, and the conversions between listings and K7 tapes.
#include "cli_listings.h"

#include <cstdio>
#include <string>
#include <vector>

#include "cli_conversions.h"
#include "cli_report.h"
#include "machine/machine.h"
#include "media/basic_listing.h"
#include "media/file_replace.h"
#include "media/k7_recordings.h"
#include "media/sound_file.h"
#include "media/tape.h"
#include "system/basic_entry.h"
#include "system/sound_to_k7.h"
#include "system/vg5000.h"
#include "text/messages.h"

namespace {

// Largest listing read: far more than any program the machine holds.
constexpr size_t kListingMax = 4 << 20;

// The whole file at `path` into `bytes`; false when it cannot be read or is over `most` bytes.
bool read_whole(const char* path, size_t most, std::vector<uint8_t>& bytes)
{
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr)
        return false;
    uint8_t buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && bytes.size() <= most)
        bytes.insert(bytes.end(), buffer, buffer + n);
    const bool ok = !std::ferror(f) && bytes.size() <= most;
    std::fclose(f);
    return ok;
}

// The listing in the file `path`, refused (exit 1) with the line and the reason.
BasicListing read_listing(const char* option, const char* path)
{
    std::vector<uint8_t> bytes;
    if (!read_whole(path, kListingMax, bytes))
        failure(message_fields(Msg::cli_cannot_read, {option, path}));
    BasicListing listing;
    const BasicRefusal refusal = basic_listing_parse(bytes.data(), bytes.size(), listing);
    if (refusal.message != 0)
        failure(std::string(option) + ": " + path + ": " + basic_refusal_text(refusal));
    return listing;
}

} // namespace

void load_listing(Vg5000& m, const Options& o)
{
    const BasicListing listing = read_listing("--load-bas", o.load_bas);
    const BasicRefusal refusal = basic_load(m, listing, o.run_bas);
    if (refusal.message != 0)
        failure(std::string("--load-bas: ") + o.load_bas + ": " + basic_refusal_text(refusal));
    if (!quiet_run)
        say(message_fields(Msg::basic_loaded, {o.load_bas, std::to_string(listing.lines.size())}));
}

namespace {

// Writes a listing's text; false (said) when it cannot be written.
bool write_listing(const char* option, const char* path, const std::string& text)
{
    const FilePiece piece = {text.data(), text.size()};
    if (file_replace(path, &piece, 1))
        return true;
    say(message_fields(Msg::cli_cannot_write, {option, path}));
    return false;
}

size_t line_count(const std::string& text)
{
    size_t n = 0;
    for (const char c : text)
        n += c == '\n' ? 1 : 0;
    return n;
}

} // namespace

// --bas-to-k7: the listing entered, then recorded by the ROM's CSAVE under --name (default:
// the start of OUT's file name, in capitals).
int convert_bas_to_k7(Vg5000& m, const Options& o)
{
    const BasicListing listing = read_listing("--bas-to-k7", o.bas_to_k7[0]);
    std::string name;
    if (o.k7_name != nullptr) {
        name = o.k7_name;
    } else {
        std::string file = tape_file_name_part(o.bas_to_k7[1]);
        if (file.empty())
            file = o.bas_to_k7[1];
        for (const char c : file.substr(0, file.find('.'))) {
            if (name.size() < 6 && c > 0x20 && c < 0x7F && c != '"')
                name += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        }
    }
    std::vector<uint8_t> k7;
    const BasicRefusal refusal = basic_to_k7(m, listing, name, k7);
    if (refusal.message != 0)
        failure(std::string("--bas-to-k7: ") + o.bas_to_k7[0] + ": " + basic_refusal_text(refusal));
    const FilePiece piece = {k7.data(), k7.size()};
    if (!file_replace(o.bas_to_k7[1], &piece, 1))
        failure(message_fields(Msg::cli_cannot_write, {"--bas-to-k7", o.bas_to_k7[1]}));
    if (!quiet_run)
        say(message_fields(Msg::basic_k7_written,
                           {o.bas_to_k7[1], std::to_string(k7.size()), name}));
    return 0;
}

namespace {

// OUT for the `n`th of `count` listings: OUT itself for one, else "-n" before its extension.
std::string numbered_output(const std::string& out, size_t n, size_t count)
{
    if (count == 1)
        return out;
    const size_t slash = out.rfind('/');
    size_t dot = out.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        dot = out.size();
    return out.substr(0, dot) + "-" + std::to_string(n) + out.substr(dot);
}

} // namespace

// --k7-to-bas: each BASIC recording of the tape (a K7, or a sound tape read through the ROM)
// as LIST shows it. Every recording is checked before any file is written.
int convert_k7_to_bas(Vg5000& m, const Options& o)
{
    const char* in = o.k7_to_bas[0];
    std::vector<uint8_t> k7;
    if (sound_file_kind(*m.front_end, in) == SoundKind::sound) {
        const int32_t refusal = wav_to_k7(m, in, k7, print_conversion_progress, nullptr);
        if (refusal != 0)
            failure(std::string("--k7-to-bas: ") + in + ": " + message_text(refusal));
    } else if (!read_whole(in, size_t(kTapeMaxLength), k7)) {
        failure(message_fields(Msg::cli_cannot_read, {"--k7-to-bas", in}));
    }
    if (basic_keyword_table(m.machine.rom) < 0)
        failure(std::string("--k7-to-bas: ") + message_text(Msg::basic_rom_unknown));
    const std::vector<K7Recording> recordings = k7_recordings(k7);
    std::vector<std::string> texts;
    for (size_t i = 0; i < recordings.size(); ++i) {
        const K7Recording& r = recordings[i];
        const std::string number = std::to_string(i + 1);
        if (r.type != kTapeTypeBasic) {
            say(message_fields(Msg::basic_not_basic, {number, r.name}));
            continue;
        }
        if (r.cut)
            failure(std::string("--k7-to-bas: ") + in + ": " +
                    message_fields(Msg::basic_recording_cut, {number, r.name}));
        texts.push_back(basic_program_text(m.machine.rom, r.data.data(), r.data.size()));
    }
    if (texts.empty())
        failure(std::string("--k7-to-bas: ") + in + ": " + message_text(Msg::basic_no_recording));
    int status = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::string out = numbered_output(o.k7_to_bas[1], i + 1, texts.size());
        if (!write_listing("--k7-to-bas", out.c_str(), texts[i]))
            status = 1;
        else if (!quiet_run)
            say(message_fields(Msg::basic_listing_written,
                               {out, std::to_string(line_count(texts[i]))}));
    }
    return status;
}

int save_listing(Vg5000& m, const Options& o)
{
    if (!basic_entry_rom_known(m)) {
        say(std::string("--save-bas: ") + message_text(Msg::basic_rom_unknown));
        return 1;
    }
    const std::string text = basic_listing_from_memory(m);
    if (!write_listing("--save-bas", o.save_bas, text))
        return 1;
    if (!quiet_run)
        say(message_fields(Msg::basic_listing_written,
                           {o.save_bas, std::to_string(line_count(text))}));
    return 0;
}
