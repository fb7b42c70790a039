// Dump and disassembly lines of the debugger's lists.
#include "debugger/listing.h"

#include <cstdio>
#include <cstring>

#include "debugger/labelled_disassembly.h"
#include "debugger/symbols.h"
#include "machine/machine.h"
#include "z80/disassemble.h"
#include "z80/z80.h"

namespace {

// Column width of the mnemonic on a disassembly line.
constexpr int kMnemonicWidth = 7;
// Most bytes of one instruction.
constexpr int kMaxInstructionBytes = 4;
// Appended to the line of an instruction the chip's manual leaves out.
constexpr const char* kUndocumentedMark = "\t; undocumented";

// Works on ASCII letters only and ignores the locale; tabs, digits and bytes outside a-z pass
// through unchanged.
char ascii_upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// 0x7F counts as a character here, while every byte from 0x80 up becomes a dot.
bool shown_as_character(uint8_t b)
{
    return b >= 0x20 && b <= 0x7F;
}

} // namespace

std::string debugger_dump_line(int32_t address, const uint8_t* bytes)
{
    // Four address digits, three characters for each byte, a tab and two spaces, sixteen
    // characters and one place for the terminator snprintf writes: 4 + 48 + 3 + 16 + 1 = 72.
    char text[4 + 3 * DEBUGGER_DUMP_LINE_BYTES + 3 + DEBUGGER_DUMP_LINE_BYTES + 1];
    int n = std::snprintf(text, sizeof text, "%04x", static_cast<unsigned>(address & 0xFFFF));
    for (int i = 0; i < DEBUGGER_DUMP_LINE_BYTES; ++i)
        n += std::snprintf(text + n, sizeof text - n, "\t%02x", bytes[i]);
    // From here on characters are stored directly, the first over snprintf's terminator, so the
    // text is no longer terminated and the string must be built from its length n.
    text[n++] = '\t';
    text[n++] = ' ';
    text[n++] = ' ';
    for (int i = 0; i < DEBUGGER_DUMP_LINE_BYTES; ++i)
        text[n++] = shown_as_character(bytes[i]) ? static_cast<char>(bytes[i]) : '.';
    return std::string(text, n);
}

std::string debugger_disassembly_line(const Vg5000Cpu& cpu, uint16_t address, int32_t* length,
                                      const SymbolTable* symbols)
{
    uint8_t bytes[kMaxInstructionBytes];
    // Four bytes are fetched whatever the instruction's length, which is known only after
    // decoding; the cast wraps an instruction at 0xFFFF round to 0x0000.
    for (int i = 0; i < kMaxInstructionBytes; ++i)
        bytes[i] = mem_read(cpu, static_cast<uint16_t>(address + i));
    char instruction[z80_disasm_text_size];
    int32_t count = z80_disassemble(instruction, bytes);

    std::string line(80, '\0');
    char* text = line.data();
    int n = std::snprintf(text, line.size(), "%04x  ", address);
    for (int i = 0; i < kMaxInstructionBytes; ++i) {
        if (i < count) {
            n += std::snprintf(text + n, line.size() - n, "%02x", bytes[i]);
        } else {
            text[n++] = ' ';
            text[n++] = ' ';
        }
    }
    text[n++] = ' ';
    text[n++] = '\t';
    // The first space parts the mnemonic from its operands. Without one, as in "NOP", operands
    // points at the terminator and prints as nothing, and the whole text is the mnemonic.
    const char* space = std::strchr(instruction, ' ');
    const char* operands = space != nullptr ? space + 1 : instruction + std::strlen(instruction);
    int mnemonic_length = static_cast<int>((space != nullptr ? space : operands) - instruction);
    n += std::snprintf(text + n, line.size() - n, "%-*.*s\t%s%s", kMnemonicWidth, mnemonic_length,
                       instruction, operands, z80_undocumented(bytes) ? kUndocumentedMark : "");
    // Cuts the zero padding left of the 80 characters. The upper-casing follows at once, before
    // labels are put in, so that they keep their own case.
    line.resize(n);
    for (char& c : line)
        c = ascii_upper(c);
    if (symbols != nullptr && !symbols->by_address.empty()) {
        // The operands again, with the labels in their own case.
        const std::string labelled = labelled_disassembly(cpu, address, symbols, nullptr);
        const size_t gap = labelled.find(' ');
        // The first tab ends the byte column and the second ends the mnemonic, so the operands
        // start just after this one. An instruction without operands has no gap in its labelled
        // text and keeps its line.
        const size_t tab = line.find('\t', line.find('\t') + 1);
        if (gap != std::string::npos && tab != std::string::npos) {
            const size_t mark = line.find("\t;", tab + 1); // the undocumented mark, kept
            line = line.substr(0, tab + 1) + labelled.substr(gap + 1) +
                   (mark != std::string::npos ? line.substr(mark) : std::string());
        }
    }
    if (length != nullptr)
        *length = count;
    return line;
}

void debugger_memory_dump_lines(const Vg5000Cpu& cpu, int32_t start, int32_t limit,
                                std::vector<std::string>& lines)
{
    lines.clear();
    uint8_t bytes[DEBUGGER_DUMP_LINE_BYTES];
    // Lines are always whole: 0x4000 to 0x4008 gives one line of 16 bytes, reaching past limit.
    for (int32_t a = start; a < limit; a += DEBUGGER_DUMP_LINE_BYTES) {
        for (int i = 0; i < DEBUGGER_DUMP_LINE_BYTES; ++i)
            bytes[i] = mem_read(cpu, static_cast<uint16_t>(a + i));
        lines.push_back(debugger_dump_line(a, bytes));
    }
}

void debugger_disassembly_lines(const Vg5000Cpu& cpu, int32_t start, int32_t limit,
                                int32_t max_lines, std::vector<std::string>& lines,
                                const SymbolTable* symbols)
{
    lines.clear();
    // Kept wider than 16 bits so that the loop can pass 0xFFFF and still reach limit; only the
    // copy used for reading and display wraps.
    int32_t a = start;
    while (a < limit && static_cast<int32_t>(lines.size()) < max_lines) {
        const uint16_t address = static_cast<uint16_t>(a);
        if (symbols != nullptr) {
            const SymbolNear near = symbol_near(*symbols, address);
            // A nearest label with a nonzero offset lies before this address and gets no line.
            // Labels inside an instruction are not met, since only first bytes are looked up.
            if (near.symbol != nullptr && near.offset == 0) {
                char at[8];
                std::snprintf(at, sizeof at, "%04x  ", address);
                lines.push_back(at + near.symbol->name + ":");
                // The label line may have filled the list; it then ends on the label, without its
                // instruction.
                if (static_cast<int32_t>(lines.size()) >= max_lines)
                    break;
            }
        }
        int32_t length = 1;
        lines.push_back(debugger_disassembly_line(cpu, address, &length, symbols));
        a += length;
    }
}
