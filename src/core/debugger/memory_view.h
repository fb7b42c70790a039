// The model of a memory view: 16 bytes a row, in hexadecimal and as characters, from an
// address the view follows (a number, a label, a register such as HL, or any expression,
// computed again at every stop), with the bytes changed since the last stop marked; editing
// in place, and searching for bytes or text. Any number of views share one snapshot of memory
// taken when the machine stops.
//
// Functions: memory_view_follow, memory_view_cursor, memory_view_rows, memory_snapshot_take,
// memory_bytes_parse, memory_edit, memory_search.
//
//   MemoryView view;
//   memory_view_follow(view, "HL", &symbols);                   // or "0x4800", "score", "{SP}"
//   std::vector<MemoryRow> rows = memory_view_rows(view, cpu, &snapshot);  // rows[0].text
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "debugger/expression.h"
#include "debugger/field_error.h"
#include "machine/machine.h"

struct SymbolTable;

inline constexpr int32_t kMemoryRowBytes = 16;
// Rows a new view shows.
inline constexpr int32_t kMemoryViewRows = 16;

struct MemoryView {
    std::string follow_text = "0";  // what the view follows, as typed
    Expression follow;              // parsed from it (no steps: address 0)
    int32_t rows = kMemoryViewRows; // rows shown
};

// Memory as it was at the last stop, to mark what changed since.
struct MemorySnapshot {
    std::vector<uint8_t> bytes; // 65536 bytes once taken; empty: nothing is marked changed
};

struct MemoryRow {
    uint16_t address;               // of its first byte
    uint8_t bytes[kMemoryRowBytes]; // the bytes
    uint16_t changed;               // bit i: bytes[i] differs from the snapshot
    std::string text;               // "4800  3E 05 ... 00  >..Hello........"
};

// What a field that changes nothing when refused gives.
struct FieldResult {
    bool ok = false;
    FieldError error; // when not ok
};

// Makes the view follow text (an expression); refused text leaves the view as it was.
FieldResult memory_view_follow(MemoryView& view, std::string_view text, const SymbolTable* symbols);
// The address the view follows now.
uint16_t memory_view_cursor(const MemoryView& view, const Vg5000Cpu& z);
// The rows from the one holding the cursor on (wrapping after 0xFFFF); bytes through z's
// pages; snapshot may be null.
std::vector<MemoryRow> memory_view_rows(const MemoryView& view, const Vg5000Cpu& z,
                                        const MemorySnapshot* snapshot);
// Keeps the 64 KB the processor sees now.
void memory_snapshot_take(MemorySnapshot& snapshot, const Vg5000Cpu& z);

// Bytes typed in a field: hexadecimal bytes of one or two digits separated by spaces or
// commas ("3E 05", "3e,5"), or a text in double quotes ("\"SCORE\"", its bytes as they are);
// with wildcards allowed, "??" stands for any byte (-1 in the result).
struct MemoryBytes {
    bool ok = false;
    std::vector<int16_t> bytes; // 0-255, or -1 for any byte
    FieldError error;           // Msg::memory_bad_bytes when not ok
};
MemoryBytes memory_bytes_parse(std::string_view text, bool wildcards);

// Writes the bytes typed from address on (wrapping after 0xFFFF) as an instruction would: ROM
// and absent RAM keep theirs. Returns how many of them hold the value typed afterwards; a
// refused text writes nothing.
struct MemoryEditResult {
    bool ok = false;
    int32_t written = 0;
    FieldError error;
};
MemoryEditResult memory_edit(Vg5000Cpu& z, uint16_t address, std::string_view text);

// The first address after from (forward) or before it (backward), going round memory and
// ending with from itself, where the pattern's bytes all are (without wrapping past 0xFFFF).
std::optional<uint16_t> memory_search(const Vg5000Cpu& z, const std::vector<int16_t>& pattern,
                                      uint16_t from, bool forward);
