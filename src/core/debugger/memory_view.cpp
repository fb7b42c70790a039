// The memory view's rows, edits and searches.
#include "debugger/memory_view.h"

#include <cctype>
#include <cstdio>

#include "debugger/fields.h"

namespace {

// 0x7F becomes a dot here, unlike in the dump lines of listing.cpp.
bool shown_as_character(uint8_t b)
{
    return b >= 0x20 && b < 0x7F;
}

// Callers return this fresh result in place of their own, so bytes gathered before the fault are
// dropped. The column stays 0: no place in the text is named.
MemoryBytes refused_bytes()
{
    MemoryBytes r;
    r.error.message = Msg::memory_bad_bytes;
    return r;
}

} // namespace

FieldResult memory_view_follow(MemoryView& view, std::string_view text, const SymbolTable* symbols)
{
    FieldResult result;
    // Parsed into a local first; the view is touched only after success, which keeps its text and
    // its expression in step. Labels become addresses now, so a later change to the symbols needs
    // another call.
    ExpressionParse p = expression_parse(text, symbols);
    if (!p.ok) {
        result.error = p.error;
        return result;
    }
    view.follow_text = std::string(text);
    view.follow = std::move(p.expression);
    result.ok = true;
    return result;
}

uint16_t memory_view_cursor(const MemoryView& view, const Vg5000Cpu& z)
{
    // Evaluated afresh on each call, so a view on HL moves with the register. The cast takes the
    // value modulo 0x10000: -1 gives 0xFFFF.
    return static_cast<uint16_t>(expression_eval(view.follow, z));
}

std::vector<MemoryRow> memory_view_rows(const MemoryView& view, const Vg5000Cpu& z,
                                        const MemorySnapshot* snapshot)
{
    // An untaken snapshot is empty, and the size test keeps the lookups below within its bytes.
    const bool marks = snapshot != nullptr && snapshot->bytes.size() == 0x10000;
    std::vector<MemoryRow> rows;
    // Rounds down to a multiple of 16, so the cursor falls somewhere in the first row: 0x4805
    // starts it at 0x4800.
    uint16_t address = static_cast<uint16_t>(memory_view_cursor(view, z) & ~0xF);
    for (int32_t r = 0; r < view.rows; ++r) {
        MemoryRow row{};
        row.address = address;
        char text[8];
        std::snprintf(text, sizeof text, "%04X ", address);
        row.text = text;
        std::string characters;
        for (int i = 0; i < kMemoryRowBytes; ++i) {
            const uint16_t a = static_cast<uint16_t>(address + i);
            const uint8_t b = Vg5000Cpu::read(z, a);
            row.bytes[i] = b;
            // Bit i goes with bytes[i]: a change in the fourth byte alone gives 0x0008.
            if (marks && snapshot->bytes[a] != b)
                row.changed |= static_cast<uint16_t>(1u << i);
            std::snprintf(text, sizeof text, " %02X", b);
            row.text += text;
            characters += shown_as_character(b) ? static_cast<char>(b) : '.';
        }
        row.text += "  " + characters;
        rows.push_back(std::move(row));
        address = static_cast<uint16_t>(address + kMemoryRowBytes);
    }
    return rows;
}

void memory_snapshot_take(MemorySnapshot& snapshot, const Vg5000Cpu& z)
{
    snapshot.bytes.resize(0x10000);
    // The counter is 32 bits wide because a 16-bit one would wrap to 0 and never end the loop.
    for (uint32_t a = 0; a < 0x10000; ++a)
        snapshot.bytes[a] = Vg5000Cpu::read(z, static_cast<uint16_t>(a));
}

MemoryBytes memory_bytes_parse(std::string_view text, bool wildcards)
{
    MemoryBytes result;
    size_t i = 0;
    // Passes over a run of blanks and commas in any mix, so "3E, 05" and "3E,,05" both read as two
    // bytes.
    auto skip = [&] {
        while (i < text.size() &&
               (std::isspace(static_cast<unsigned char>(text[i])) || text[i] == ','))
            ++i;
    };
    skip();
    // A quoted text must stand alone: only separators may follow the closing quote, which is the
    // next quote found, as there is no escape. An empty pair is refused.
    if (i < text.size() && text[i] == '"') {
        const size_t close = text.find('"', i + 1);
        if (close == std::string_view::npos || close == i + 1)
            return refused_bytes();
        // Going through uint8_t keeps characters from 0x80 up at 128-255; a negative value would
        // read as the any-byte mark.
        for (size_t k = i + 1; k < close; ++k)
            result.bytes.push_back(static_cast<uint8_t>(text[k]));
        i = close + 1;
        skip();
        if (i != text.size())
            return refused_bytes();
        result.ok = true;
        return result;
    }
    while (i < text.size()) {
        const size_t start = i;
        while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i])) &&
               text[i] != ',')
            ++i;
        const std::string_view word = text.substr(start, i - start);
        if (wildcards && word == "??") {
            result.bytes.push_back(-1);
        } else if (word.size() == 1 && debugger_hex_digit(word[0]) >= 0) {
            result.bytes.push_back(static_cast<int16_t>(debugger_hex_digit(word[0])));
        } else if (word.size() == 2 && debugger_hex_digit(word[0]) >= 0 &&
                   debugger_hex_digit(word[1]) >= 0) {
            result.bytes.push_back(static_cast<int16_t>(debugger_hex_digit(word[0]) * 16 +
                                                        debugger_hex_digit(word[1])));
        } else {
            return refused_bytes();
        }
        skip();
    }
    // Reached with nothing gathered when the text is blank or holds only commas.
    if (result.bytes.empty())
        return refused_bytes();
    result.ok = true;
    return result;
}

MemoryEditResult memory_edit(Vg5000Cpu& z, uint16_t address, std::string_view text)
{
    MemoryEditResult result;
    // The whole text is parsed before the first write, so a fault in the last word leaves memory
    // untouched. With wildcards off no value is -1, and the narrowing below loses nothing.
    MemoryBytes parsed = memory_bytes_parse(text, false);
    if (!parsed.ok) {
        result.error = parsed.error;
        return result;
    }
    for (size_t i = 0; i < parsed.bytes.size(); ++i) {
        const uint16_t a = static_cast<uint16_t>(address + i);
        const uint8_t v = static_cast<uint8_t>(parsed.bytes[i]);
        Vg5000Cpu::write(z, a, v);
        // Counts by reading back, so a byte that refuses the write still counts if it already held
        // the value. ok reports only that the text was accepted, even with written at 0.
        result.written += Vg5000Cpu::read(z, a) == v;
    }
    result.ok = true;
    return result;
}

std::optional<uint16_t> memory_search(const Vg5000Cpu& z, const std::vector<int16_t>& pattern,
                                      uint16_t from, bool forward)
{
    // An empty pattern would match anywhere, and one above 64 KB would make the subtraction below
    // wrap.
    if (pattern.empty() || pattern.size() > 0x10000)
        return std::nullopt;
    // The highest address where the pattern still fits: three bytes give 0xFFFD.
    const uint32_t last_start = 0x10000 - static_cast<uint32_t>(pattern.size());
    // Starting at 1 skips from until the last step, so passing the previous hit as from finds the
    // next one. Adding 0x10000 keeps the backward sum from going below zero: from 0, step 1 gives
    // 0xFFFF.
    for (uint32_t step = 1; step <= 0x10000; ++step) {
        const uint32_t a = (forward ? from + step : from + 0x10000 - step) & 0xFFFF;
        if (a > last_start)
            continue;
        bool match = true;
        for (size_t k = 0; k < pattern.size() && match; ++k)
            match =
                pattern[k] < 0 || Vg5000Cpu::read(z, static_cast<uint16_t>(a + k)) == pattern[k];
        if (match)
            return static_cast<uint16_t>(a);
    }
    return std::nullopt;
}
