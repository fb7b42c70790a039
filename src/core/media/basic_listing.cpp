// BASIC listings read from text, and tokenised programs written as LIST shows them.
#include "media/basic_listing.h"

#include <cstdio>
#include <cstring>

#include "ef9345/screen_text.h"

namespace {

constexpr int32_t kRomBytes = 16384;
constexpr uint8_t kFirstToken = 0x80;
// The LIST routine's keyword lookup: SUB 7Fh; LD C,A; LD DE,table.
constexpr uint8_t kListLookup[] = {0xD6, 0x7F, 0x4F, 0x11};
// The first and last accented letters or signs of the built-in set.
constexpr uint8_t kFirstAccented = 0x11;
constexpr uint8_t kLastAccented = 0x1D;

int32_t message_number(Msg m)
{
    return static_cast<int32_t>(m);
}

// Decodes one UTF-8 character at bytes[at]; returns its length, 0 when the bytes are no
// well-formed character.
size_t utf8_decode(const uint8_t* bytes, size_t size, size_t at, uint32_t& out)
{
    const uint8_t b = bytes[at];
    size_t length = 0;
    uint32_t value = 0;
    if (b < 0x80) {
        out = b;
        return 1;
    }
    if ((b & 0xE0) == 0xC0) {
        length = 2;
        value = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
        length = 3;
        value = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
        length = 4;
        value = b & 0x07;
    } else {
        return 0;
    }
    if (at + length > size)
        return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((bytes[at + k] & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (bytes[at + k] & 0x3F);
    }
    static constexpr uint32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kLeast[length] || value > 0x10FFFF)
        return 0;
    out = value;
    return length;
}

// The machine's code for a character of the file, or -1 when the VG5000 has no such character:
// printable ASCII as itself, the accented letters and signs by their UTF-8 text, and their codes
// 0x11-0x1D themselves (a listing in the machine's own bytes).
int machine_code(const uint8_t* bytes, size_t at, size_t length, uint32_t value)
{
    if (length == 1)
        return (value >= 0x20 && value <= 0x7E) ||
                       (value >= kFirstAccented && value <= kLastAccented)
                   ? int(value)
                   : -1;
    for (int code = kFirstAccented; code <= kLastAccented; ++code) {
        const char* text = screen_text_accented(static_cast<uint8_t>(code));
        if (std::strlen(text) == length && std::memcmp(text, bytes + at, length) == 0)
            return code;
    }
    return -1;
}

// How a refused character is named in the message: "U+00EB" for a character, "0xE9" for a byte
// that is none.
std::string character_name(const uint8_t* bytes, size_t size, size_t at)
{
    uint32_t value = 0;
    char text[16];
    if (utf8_decode(bytes, size, at, value) == 0)
        std::snprintf(text, sizeof text, "0x%02X", bytes[at]);
    else
        std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(value));
    return text;
}

// Checks one line of the file (its machine codes in `text`) as the editor would take it.
BasicRefusal check_line(const std::vector<uint8_t>& text, int32_t source_line)
{
    BasicRefusal r;
    r.line = source_line;
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    if (i == text.size() || text[i] < '0' || text[i] > '9') {
        r.message = message_number(Msg::basic_no_number);
        return r;
    }
    // The number as the editor reads it: digits, spaces between them skipped.
    int64_t number = 0;
    for (; i < text.size() && ((text[i] >= '0' && text[i] <= '9') || text[i] == ' '); ++i) {
        if (text[i] == ' ')
            continue;
        number = number * 10 + (text[i] - '0');
        if (number > kBasicLineNumberMax) {
            r.message = message_number(Msg::basic_number_too_high);
            return r;
        }
    }
    if (text.size() > size_t(kBasicListedLineMax)) {
        r.message = message_number(Msg::basic_line_too_long);
        r.detail = std::to_string(kBasicLineMax);
        return r;
    }
    return r;
}

} // namespace

BasicRefusal basic_listing_parse(const uint8_t* bytes, size_t size, BasicListing& out)
{
    out.lines.clear();
    BasicListing listing;
    size_t at = 0;
    if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        at = 3;
    int32_t source_line = 1;
    std::vector<uint8_t> text;
    bool blank = true;
    auto end_line = [&]() -> BasicRefusal {
        BasicRefusal r;
        if (!blank) {
            r = check_line(text, source_line);
            if (r.message == 0)
                listing.lines.push_back({source_line, text});
        }
        text.clear();
        blank = true;
        ++source_line;
        return r;
    };
    while (at < size) {
        const uint8_t b = bytes[at];
        if (b == '\r' || b == '\n') {
            at += (b == '\r' && at + 1 < size && bytes[at + 1] == '\n') ? 2 : 1;
            BasicRefusal r = end_line();
            if (r.message != 0)
                return r;
            continue;
        }
        uint32_t value = 0;
        const size_t length = utf8_decode(bytes, size, at, value);
        const int code = length == 0 ? -1 : machine_code(bytes, at, length, value);
        if (code < 0) {
            BasicRefusal r;
            r.message = message_number(Msg::basic_bad_character);
            r.line = source_line;
            r.detail = character_name(bytes, size, at);
            return r;
        }
        text.push_back(static_cast<uint8_t>(code));
        blank = blank && code == ' ';
        at += length;
    }
    BasicRefusal r = end_line();
    if (r.message != 0)
        return r;
    out = std::move(listing);
    return {};
}

int32_t basic_keyword_table(const uint8_t* rom)
{
    for (int32_t i = 0; i + 6 <= kRomBytes; ++i) {
        if (std::memcmp(rom + i, kListLookup, sizeof kListLookup) != 0)
            continue;
        const int32_t table = rom[i + 4] | (rom[i + 5] << 8);
        if (table < kRomBytes && (rom[table] & 0x80) != 0)
            return table;
    }
    return -1;
}

std::string basic_code_text(uint8_t code)
{
    if (const char* accented = screen_text_accented(code))
        return accented;
    return std::string(1, static_cast<char>(code));
}

namespace {

// The keyword of `token` as LIST finds it: from the table's start, the (token - 0x7F)th byte
// with bit 7 set begins it, and it runs up to the next such byte.
void append_keyword(std::string& out, const uint8_t* rom, int32_t table, uint8_t token)
{
    int32_t at = table;
    int count = token - 0x7F;
    uint8_t b = 0;
    do {
        do {
            if (at >= kRomBytes)
                return;
            b = rom[at++];
        } while ((b & 0x80) == 0);
    } while (--count > 0);
    for (;;) {
        out += basic_code_text(b & 0x7F);
        if (at >= kRomBytes)
            return;
        b = rom[at++];
        if ((b & 0x80) != 0)
            return;
    }
}

} // namespace

std::string basic_program_text(const uint8_t* rom, const uint8_t* program, size_t size)
{
    const int32_t table = basic_keyword_table(rom);
    std::string out;
    size_t at = 0;
    while (at + 4 <= size && (program[at] != 0 || program[at + 1] != 0)) {
        std::string line = std::to_string(program[at + 2] | (program[at + 3] << 8)) + " ";
        at += 4;
        bool ended = false;
        while (at < size) {
            const uint8_t c = program[at++];
            if (c == 0) {
                ended = true;
                break;
            }
            if (c == kBasicLineNumberToken) {
                if (at + 2 > size)
                    break;
                line += " " + std::to_string(program[at] | (program[at + 1] << 8));
                at += 2;
            } else if (c < kFirstToken) {
                line += basic_code_text(c);
            } else if (table >= 0) {
                append_keyword(line, rom, table, c);
            }
        }
        if (!ended)
            break;
        out += line + "\n";
    }
    return out;
}
