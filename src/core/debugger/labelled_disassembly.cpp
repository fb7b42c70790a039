// The disassembler's text with address operands named after the labels.
#include "debugger/labelled_disassembly.h"

#include <cctype>
#include <cstdio>

#include "debugger/symbols.h"
#include "z80/disassemble.h"

namespace {

bool is_hex_upper(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// The opcodes of the relative jumps: DJNZ, JR, JR NZ/Z/NC/C.
bool relative_jump(uint8_t opcode)
{
    return opcode == 0x10 || opcode == 0x18 || opcode == 0x20 || opcode == 0x28 || opcode == 0x30 ||
           opcode == 0x38;
}

// The label at exactly address, or "".
std::string exact_label(const SymbolTable* symbols, uint16_t address)
{
    if (symbols == nullptr)
        return {};
    SymbolNear near = symbol_near(*symbols, address);
    return near.symbol != nullptr && near.offset == 0 ? near.symbol->name : std::string();
}

} // namespace

std::string labelled_disassembly(const Vg5000Cpu& z, uint16_t address, const SymbolTable* symbols,
                                 int32_t* length)
{
    uint8_t bytes[kInstructionBytesMax];
    for (int i = 0; i < kInstructionBytesMax; ++i)
        bytes[i] = Vg5000Cpu::read(z, static_cast<uint16_t>(address + i));
    char plain[z80_disasm_text_size];
    const int32_t count = z80_disassemble(plain, bytes);
    if (length != nullptr)
        *length = count;
    std::string text(plain);

    if (relative_jump(bytes[0])) {
        // The template ends in the signed displacement ("+05h"); put the target there.
        const uint16_t target = static_cast<uint16_t>(address + 2 + static_cast<int8_t>(bytes[1]));
        const size_t at = text.find_last_of(" ,");
        std::string name = exact_label(symbols, target);
        if (name.empty()) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "%04Xh", target);
            name = hex;
        }
        return text.substr(0, at + 1) + name;
    }
    // A 16-bit operand is written as four digits and an h, apart from any other word.
    for (size_t i = 0; i + 5 <= text.size(); ++i) {
        if ((i > 0 && std::isalnum(static_cast<unsigned char>(text[i - 1]))) ||
            !is_hex_upper(text[i]) || !is_hex_upper(text[i + 1]) || !is_hex_upper(text[i + 2]) ||
            !is_hex_upper(text[i + 3]) || text[i + 4] != 'h')
            continue;
        const uint16_t value = static_cast<uint16_t>(std::stoul(text.substr(i, 4), nullptr, 16));
        std::string name = exact_label(symbols, value);
        if (!name.empty())
            text.replace(i, 5, name);
        break;
    }
    return text;
}
