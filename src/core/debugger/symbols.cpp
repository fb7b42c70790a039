// Symbol files of the common Z80 assemblers, recognised line by line, and the two look-ups.
#include "debugger/symbols.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>

namespace {

// The fields of one line, split at white space; a z88dk comment (after ';') is kept whole.
struct LineFields {
    // Views into the line being split, so they last no longer than the text handed to
    // symbols_parse.
    std::string_view words[3]; // up to the first three words
    int32_t count = 0;         // words found before the end or a ';' (more than 3: 4)
    std::string_view comment;  // after the first ';', or empty
};

// '\r' counts as blank, so the one left at the end of a line by a "\r\n" ending never becomes part
// of a value.
bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// A ';' ends a word even with no space before it: "loop: equ $5000;x" gives three words and the
// comment "x".
LineFields split_line(std::string_view line)
{
    LineFields f;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && is_blank(line[i]))
            ++i;
        if (i >= line.size())
            break;
        if (line[i] == ';') {
            f.comment = line.substr(i + 1);
            break;
        }
        size_t start = i;
        while (i < line.size() && !is_blank(line[i]) && line[i] != ';')
            ++i;
        if (f.count < 3)
            f.words[f.count] = line.substr(start, i - start);
        // Stopping at 4 is enough for parse_as to tell a line with too many words from one with
        // exactly three.
        f.count = std::min(f.count + 1, 4);
    }
    return f;
}

// The casts to unsigned char are needed because std::tolower is undefined for negative values,
// which a plain char above 0x7F can give.
bool equals_ignoring_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Hexadecimal digits only (1 to 8 of them), modulo 0x10000.
std::optional<uint16_t> hex_value(std::string_view digits)
{
    // Eight digits are the most that fit the 32-bit accumulator without overflow.
    if (digits.empty() || digits.size() > 8)
        return std::nullopt;
    uint32_t v = 0;
    for (char c : digits) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
        v = v * 16 +
            static_cast<uint32_t>(std::isdigit(static_cast<unsigned char>(c))
                                      ? c - '0'
                                      : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
    }
    // The low 16 bits are kept, so "00015000" gives 0x5000.
    return static_cast<uint16_t>(v);
}

// Refusing a leading digit and the characters "=:;$" keeps a misplaced value or operator from
// being taken for a label. parse_as calls this after removing one trailing colon, so "loop::"
// still fails.
bool valid_name(std::string_view name)
{
    return !name.empty() && !std::isdigit(static_cast<unsigned char>(name[0])) &&
           name.find_first_of("=:;$") == std::string_view::npos;
}

// One symbol line read in one format; nullopt when the line is not of that format.
struct ParsedSymbol {
    std::string_view name;
    uint16_t address;
    bool place; // a label of a place (not a constant)
};

// Checks the shape of the three words first, then lets the format's own case set address; an
// address still empty after the switch means the line is not of that format. The returned name is
// a view without its colon.
std::optional<ParsedSymbol> parse_as(SymbolFormat format, const LineFields& f)
{
    if (f.count != 3)
        return std::nullopt;
    std::string_view name = f.words[0], op = f.words[1], value = f.words[2];
    // A lone ":" is not stripped to an empty name; it keeps its colon and valid_name refuses it.
    const bool colon = name.size() > 1 && name.back() == ':';
    if (colon)
        name.remove_suffix(1);
    if (!valid_name(name))
        return std::nullopt;
    std::optional<uint16_t> address;
    switch (format) {
    case SymbolFormat::z80asm: // "name:\tequ $5000"
        if (colon && equals_ignoring_case(op, "equ") && value.size() > 1 && value[0] == '$' &&
            f.comment.empty())
            address = hex_value(value.substr(1));
        break;
    case SymbolFormat::sjasmplus: // "name: EQU 0x00005000"
        if (colon && equals_ignoring_case(op, "equ") && value.size() > 2 && value[0] == '0' &&
            (value[1] == 'x' || value[1] == 'X') && f.comment.empty())
            address = hex_value(value.substr(2));
        break;
    case SymbolFormat::pasmo: // "name\t\tEQU 05000H"
        // The value must start with a digit, hence the leading 0 before a letter: "0F000H" is read
        // as "0F000", while "F000H" is refused.
        if (!colon && equals_ignoring_case(op, "equ") && value.size() > 1 &&
            std::isdigit(static_cast<unsigned char>(value[0])) &&
            (value.back() == 'H' || value.back() == 'h') && f.comment.empty())
            address = hex_value(value.substr(0, value.size() - 1));
        break;
    case SymbolFormat::z88dk: // "name = $5000 ; addr, local, , module, section, file:line"
        // The one format that accepts a comment after the value, since the symbol's kind is read
        // from it below.
        if (!colon && op == "=" && value.size() > 1 && value[0] == '$')
            address = hex_value(value.substr(1));
        break;
    }
    if (!address)
        return std::nullopt;
    bool place = true;
    if (format == SymbolFormat::z88dk) {
        // The kind is the text before the first comma, trimmed: " addr, local" gives "addr".
        // Without a comma the whole comment is taken, and an empty comment leaves the symbol a
        // place.
        std::string_view kind = f.comment.substr(0, f.comment.find(','));
        while (!kind.empty() && is_blank(kind.front()))
            kind.remove_prefix(1);
        while (!kind.empty() && is_blank(kind.back()))
            kind.remove_suffix(1);
        place = kind != "const";
    }
    return ParsedSymbol{name, *address, place};
}

// No line fits two of these formats: the colon, the operator and the value's prefix or suffix tell
// them apart. The order of the trials therefore does not change the result.
constexpr SymbolFormat kFormats[] = {SymbolFormat::z80asm, SymbolFormat::sjasmplus,
                                     SymbolFormat::pasmo, SymbolFormat::z88dk};

// symbol_near binary-searches on the address and relies on the name as tie-break to choose among
// labels sharing one.
bool by_address_order(const Symbol& a, const Symbol& b)
{
    return a.address != b.address ? a.address < b.address : a.name < b.name;
}

// Compares names alone, so that the stable sort keeps duplicates in file order and symbol_address
// returns the first one defined.
bool by_name_order(const Symbol& a, const Symbol& b)
{
    return a.name < b.name;
}

} // namespace

// Collects the symbols in local vectors and moves them into the table after the last line has
// passed, which is what keeps a refused file from disturbing the table.
SymbolLoad symbols_parse(std::string_view text, SymbolTable& table)
{
    SymbolLoad result;
    std::optional<SymbolFormat> format;
    std::vector<Symbol> places, names;
    int32_t line_number = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        // For a last line without '\n' this goes past text.size() and ends the loop.
        start = end + 1;
        ++line_number;
        LineFields f = split_line(line);
        if (f.count == 0)
            continue; // blank, or a comment line
        std::optional<ParsedSymbol> s;
        // Once a line has fixed the format, later lines are tried in that one alone, so a file
        // mixing two formats is refused.
        if (format) {
            s = parse_as(*format, f);
        } else {
            for (SymbolFormat candidate : kFormats) {
                s = parse_as(candidate, f);
                if (s) {
                    format = candidate;
                    break;
                }
            }
        }
        if (!s) {
            // Before any symbol has been recognised the whole file is of unknown format;
            // afterwards just this line is bad.
            result.error = format ? Msg::symbols_bad_line : Msg::symbols_unknown_format;
            result.line = line_number;
            return result;
        }
        // The name is copied because the view points into text, which symbols_load frees on
        // return.
        names.push_back({std::string(s->name), s->address});
        if (s->place)
            places.push_back({std::string(s->name), s->address});
    }
    // Reached by an empty text or one of blank and comment lines; result.line stays 0 as no line
    // is to blame.
    if (!format) {
        result.error = Msg::symbols_unknown_format;
        return result;
    }
    std::sort(places.begin(), places.end(), by_address_order);
    std::stable_sort(names.begin(), names.end(), by_name_order);
    table.by_address = std::move(places);
    table.by_name = std::move(names);
    result.ok = true;
    result.format = *format;
    result.count = static_cast<int32_t>(table.by_name.size());
    return result;
}

SymbolLoad symbols_load(const std::string& path, SymbolTable& table)
{
    SymbolLoad refused;
    refused.error = Msg::symbols_unreadable;
    // The unique_ptr closes the file on every return below, and does not call fclose when fopen
    // gave null.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file)
        return refused;
    std::string text;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        text.append(buffer, n);
        // Checked after each block, so an oversized file is given up at most one buffer past the
        // limit instead of being read whole. A file of exactly the limit is accepted.
        if (static_cast<int64_t>(text.size()) > kSymbolFileMaxBytes)
            return refused;
    }
    // fread returns 0 both at the end and on an error; without this check a partly read file would
    // be parsed as if complete.
    if (std::ferror(file.get()))
        return refused;
    SymbolLoad result = symbols_parse(text, table);
    if (result.ok)
        table.source = path;
    return result;
}

std::optional<uint16_t> symbol_address(const SymbolTable& table, std::string_view name)
{
    // The search needs by_name in the same byte order that by_name_order sorts it in.
    auto it = std::lower_bound(table.by_name.begin(), table.by_name.end(), name,
                               [](const Symbol& s, std::string_view n) { return s.name < n; });
    if (it != table.by_name.end() && it->name == name)
        return it->address;
    const Symbol* found = nullptr;
    // A full scan, because byte order does not keep case variants together: "Loop" sorts before
    // "alpha", and "loop" after it.
    for (const Symbol& s : table.by_name) {
        if (equals_ignoring_case(s.name, name)) {
            if (found != nullptr && found->address != s.address)
                return std::nullopt; // two labels differ only by case: the name is ambiguous
            found = &s;
        }
    }
    if (found == nullptr)
        return std::nullopt;
    return found->address;
}

// The returned pointer refers to an element of table.by_address, so it must not be used after the
// table is replaced or destroyed.
SymbolNear symbol_near(const SymbolTable& table, uint16_t address)
{
    // Finds the first label past address, so the one before it is at or below. With labels at
    // 0x5000 and 0x5010, address 0x5003 stops at 0x5010 and steps back to 0x5000, offset 3.
    auto it = std::upper_bound(table.by_address.begin(), table.by_address.end(), address,
                               [](uint16_t a, const Symbol& s) { return a < s.address; });
    // Also covers an empty table, where begin and end are equal.
    if (it == table.by_address.begin())
        return {};
    --it;
    const int32_t offset = address - it->address;
    if (offset > kSymbolNearMax)
        return {};
    // The first in name order at that address.
    while (it != table.by_address.begin() && std::prev(it)->address == it->address)
        --it;
    return {&*it, offset};
}

// The offset is written in decimal: 0x5010 with "loop" at 0x5000 gives "loop+16".
std::string symbol_name_at(const SymbolTable& table, uint16_t address)
{
    SymbolNear near = symbol_near(table, address);
    if (near.symbol == nullptr)
        return {};
    if (near.offset == 0)
        return near.symbol->name;
    return near.symbol->name + "+" + std::to_string(near.offset);
}
