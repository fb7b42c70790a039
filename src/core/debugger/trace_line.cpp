// The trace's line format.
#include "debugger/trace_line.h"

#include <cstdio>

#include "debugger/labelled_disassembly.h"

std::string trace_registers_text(const Z80Cpu& z)
{
    // Seven fields of 7 characters, six spaces and the terminator take 56 of the 64 bytes.
    char text[64];
    std::snprintf(text, sizeof text, "AF=%04X BC=%04X DE=%04X HL=%04X IX=%04X IY=%04X SP=%04X",
                  z.AF, z.BC, z.DE, z.HL, z.IX, z.IY, z.SP);
    return text;
}

std::string trace_line(const Vg5000Cpu& z, const SymbolTable* symbols)
{
    int32_t length = 1;
    const std::string disassembly = labelled_disassembly(z, z.PC, symbols, &length);
    std::string bytes;
    // length was set by labelled_disassembly; the cast below wraps an instruction that crosses
    // 0xFFFF round to 0x0000.
    for (int32_t i = 0; i < length; ++i) {
        char b[4];
        std::snprintf(b, sizeof b, i == 0 ? "%02X" : " %02X",
                      Vg5000Cpu::read(z, static_cast<uint16_t>(z.PC + i)));
        bytes += b;
    }
    char head[8];
    std::snprintf(head, sizeof head, "%04X  ", z.PC);
    std::string line = head;
    line += bytes;
    // Four bytes make 11 characters, padded with 2 spaces to 13. The subtraction is unsigned, so
    // the column must stay at least as wide as the longest bytes text.
    line.append(static_cast<size_t>(kTraceBytesWidth) - bytes.size(), ' ');
    line += disassembly;
    // A longer disassembly is kept whole and pushes the registers to the right.
    if (static_cast<int32_t>(disassembly.size()) < kTraceDisassemblyWidth)
        line.append(static_cast<size_t>(kTraceDisassemblyWidth) - disassembly.size(), ' ');
    line += ' ';
    line += trace_registers_text(z);
    return line;
}

void trace_line_cycles(std::string& line, int32_t cycles)
{
    line += "  ";
    line += std::to_string(cycles);
}
