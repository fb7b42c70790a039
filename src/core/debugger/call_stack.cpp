// Return addresses found on the stack.
#include "debugger/call_stack.h"

#include <cstdio>

#include "debugger/symbols.h"

namespace {

// Guesses the chain of calls from memory alone: call_stack walks the words up from SP and keeps
// those that follow a CALL or RST opcode, and call_frame_text turns one such frame into a line.
// Nothing is recorded while the program runs, so the result depends on the code bytes still being
// in memory as they were.
bool is_call(uint8_t opcode)
{
    // The mask drops bits 3 to 5, which hold the condition: 0xDC & 0xC7 is 0xC4.
    return opcode == 0xCD || (opcode & 0xC7) == 0xC4; // CALL nn, CALL cc,nn
}

bool is_restart(uint8_t opcode)
{
    return (opcode & 0xC7) == 0xC7;
}

std::string address_text(uint16_t address, const SymbolTable* symbols)
{
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X", address);
    std::string text = hex;
    if (symbols != nullptr) {
        std::string name = symbol_name_at(*symbols, address);
        if (!name.empty())
            text += " " + name;
    }
    return text;
}

} // namespace

std::vector<CallFrame> call_stack(const Vg5000Cpu& z, int32_t words)
{
    std::vector<CallFrame> frames;
    auto read = [&](uint32_t a) { return Vg5000Cpu::read(z, static_cast<uint16_t>(a)); };
    for (int32_t i = 0; i < words; ++i) {
        const uint32_t at = z.SP + 2u * static_cast<uint32_t>(i);
        // Kept in 32 bits so that passing 0xFFFF is seen here instead of wrapping to address 0.
        if (at + 1 > 0xFFFF)
            break;
        const uint16_t ret = static_cast<uint16_t>(read(at) | (read(at + 1) << 8));
        CallFrame f{static_cast<uint16_t>(at), ret, 0, 0, false};
        // For a small ret these addresses wrap round, so the ret >= tests below decide whether the
        // bytes count.
        const uint8_t before_one = read(static_cast<uint16_t>(ret - 1));
        const uint8_t before_three = read(static_cast<uint16_t>(ret - 3));
        // CALL is tried first and wins when both patterns fit. Its operand is the two bytes before
        // ret, low byte first.
        if (ret >= 3 && is_call(before_three)) {
            f.call_address = static_cast<uint16_t>(ret - 3);
            f.routine = static_cast<uint16_t>(read(static_cast<uint16_t>(ret - 2)) |
                                              (read(static_cast<uint16_t>(ret - 1)) << 8));
        } else if (ret >= 1 && is_restart(before_one)) {
            f.call_address = static_cast<uint16_t>(ret - 1);
            // Bits 3 to 5 of the opcode are the target itself: 0xEF & 0x38 gives 0x28.
            f.routine = static_cast<uint16_t>(before_one & 0x38);
            f.restart = true;
        } else {
            continue;
        }
        frames.push_back(f);
    }
    return frames;
}

std::string call_frame_text(const CallFrame& frame, const SymbolTable* symbols)
{
    char head[8];
    std::snprintf(head, sizeof head, "%04X  ", frame.stack_address);
    std::string routine;
    if (frame.restart) {
        char rst[12];
        std::snprintf(rst, sizeof rst, "RST %02Xh", frame.routine);
        routine = rst;
        std::string name = symbols != nullptr ? symbol_name_at(*symbols, frame.routine) : "";
        // A name with '+' is a label plus an offset, not the routine's own label, so it is left
        // out.
        if (!name.empty() && name.find('+') == std::string::npos)
            routine += " " + name;
    } else {
        std::string name = symbols != nullptr ? symbol_name_at(*symbols, frame.routine) : "";
        char hex[8];
        std::snprintf(hex, sizeof hex, "%04Xh", frame.routine);
        routine = "CALL " + (name.empty() || name.find('+') != std::string::npos ? hex : name);
    }
    char at[8];
    std::snprintf(at, sizeof at, "%04X", frame.call_address);
    return head + address_text(frame.return_address, symbols) + "  <- " + routine + " at " + at;
}
