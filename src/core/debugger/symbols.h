// The labels of a program being debugged, read from the symbol or map file its assembler
// wrote: Debian's z80asm (`--label`: "name: equ $5000"), pasmo (its symbol file, with or
// without `--public`: "name EQU 05000H"), sjasmplus (`--sym`: "name: EQU 0x00005000") and
// z88dk (`-m` map: "name = $5000 ; addr, local, ..."). The format is recognised from the text;
// a file that is none of them is refused and the table is left as it was.
//
// Functions: symbols_parse, symbols_load, symbol_address, symbol_near, symbol_name_at.
//
//   SymbolTable symbols;
//   SymbolLoad r = symbols_load("game.lbl", symbols);   // r.ok, r.format; else r.error, r.line
//   std::string at = symbol_name_at(symbols, 0x5003);   // "loop+1"
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/message_id.h"

// The assemblers whose label files are read.
enum class SymbolFormat { z80asm, pasmo, sjasmplus, z88dk };

// Largest symbol file read (a map of a whole z88dk program is well under it).
inline constexpr int64_t kSymbolFileMaxBytes = 8 * 1024 * 1024;
// Farthest an address may be past a label and still be named after it ("loop+12").
inline constexpr int32_t kSymbolNearMax = 0x100;

struct Symbol {
    std::string name; // as the assembler wrote it (case kept)
    uint16_t address; // its value, taken modulo 0x10000
};

struct SymbolTable {
    std::vector<Symbol> by_address; // the labels of places, sorted by address, then name
    std::vector<Symbol> by_name;    // every symbol (constants too), sorted by name (byte order)
    std::string source;             // the file they were read from ("" when none)
};

// What reading a symbol file gave.
struct SymbolLoad {
    bool ok = false;                            // the table was replaced
    SymbolFormat format = SymbolFormat::z80asm; // the format recognised (when ok)
    Msg error = Msg::window_title;              // why not (when !ok): one of the 520-579 range
    int32_t line = 0;                           // the file's line the refusal names (from 1), or 0
    int32_t count = 0;                          // symbols read (when ok)
};

// Reads text as a symbol file: its format is the one its first symbol line has, and every
// other line must be a symbol of that format, a comment or blank. On success the table is
// replaced (source left as it was); on failure it is unchanged.
SymbolLoad symbols_parse(std::string_view text, SymbolTable& table);
// The same for a file (table.source = path on success). A missing or unreadable file, or one
// larger than kSymbolFileMaxBytes, is refused with Msg::symbols_unreadable.
SymbolLoad symbols_load(const std::string& path, SymbolTable& table);

// The address of a label: its exact name, else the one label that matches it ignoring case.
std::optional<uint16_t> symbol_address(const SymbolTable& table, std::string_view name);

// The label at or nearest below address (within kSymbolNearMax), the first in name order of
// those at one address; null when there is none. Constants a z88dk map marks as such are
// names for expressions only, never for places.
struct SymbolNear {
    const Symbol* symbol = nullptr; // the label
    int32_t offset = 0;             // address - symbol->address
};
SymbolNear symbol_near(const SymbolTable& table, uint16_t address);

// "name" at a label, "name+5" past one, "" when no label is near.
std::string symbol_name_at(const SymbolTable& table, uint16_t address);
