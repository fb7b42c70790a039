// Z80 disassembler: picks the template of the instruction's opcode page and fills in its
// placeholders from the bytes that follow.
#include "z80/disassemble.h"

#include <cstring>

namespace {

const char hex_digits[] = "0123456789ABCDEF";

char* put_hex2(char* out, uint8_t value)
{
    *out++ = hex_digits[value >> 4];
    *out++ = hex_digits[value & 0x0F];
    return out;
}

} // namespace

int32_t z80_disassemble(char* text, const uint8_t* bytes)
{
    const char* tmpl;
    char index_letter = 'X';
    int32_t p;
    bool displacement_taken = false; // DD CB d op: the displacement came before the opcode
    uint8_t displacement = 0;

    switch (bytes[0]) {
    case 0xCB:
        tmpl = opnames_cb[bytes[1]];
        p = 2;
        break;
    case 0xED:
        tmpl = opnames_ed[bytes[1]];
        p = 2;
        break;
    case 0xDD:
    case 0xFD:
        index_letter = bytes[0] == 0xDD ? 'X' : 'Y';
        if (bytes[1] == 0xDD || bytes[1] == 0xED || bytes[1] == 0xFD) {
            tmpl = opnames_base[bytes[0]]; // the prefix alone: the next byte starts anew
            p = 1;
        } else if (bytes[1] == 0xCB) {
            tmpl = opnames_index_cb[bytes[3]];
            displacement = bytes[2];
            displacement_taken = true;
            p = 4;
        } else {
            tmpl = opnames_index[bytes[1]];
            p = 2;
        }
        break;
    default:
        tmpl = opnames_base[bytes[0]];
        p = 1;
        break;
    }

    // The unsigned index offset always comes first, before any immediate operand.
    uint8_t offset = 0;
    if (std::strchr(tmpl, '^') != nullptr)
        offset = bytes[p++];

    // At most one of the operand placeholders is present; take its bytes.
    uint16_t operand = 0;
    if (std::strchr(tmpl, '*') != nullptr) {
        operand = bytes[p++];
    } else if (std::strchr(tmpl, '@') != nullptr) {
        if (displacement_taken) {
            operand = displacement;
        } else {
            operand = bytes[p++];
        }
    } else if (std::strchr(tmpl, '#') != nullptr) {
        operand = static_cast<uint16_t>(bytes[p] | (bytes[p + 1] << 8));
        p += 2;
    }

    char* out = text;
    for (const char* t = tmpl; *t != '\0'; ++t) {
        switch (*t) {
        case '%':
            *out++ = index_letter;
            break;
        case '^':
            out = put_hex2(out, offset);
            break;
        case '*':
            out = put_hex2(out, static_cast<uint8_t>(operand));
            break;
        case '@':
            if (operand & 0x80) {
                *out++ = '-';
                out = put_hex2(out, static_cast<uint8_t>(0x100 - operand));
            } else {
                *out++ = '+';
                out = put_hex2(out, static_cast<uint8_t>(operand));
            }
            break;
        case '#':
            out = put_hex2(out, static_cast<uint8_t>(operand >> 8));
            out = put_hex2(out, static_cast<uint8_t>(operand));
            break;
        default:
            *out++ = *t;
            break;
        }
    }
    *out = '\0';
    return p;
}

namespace {

// ED codes of the Zilog manual: IN r,(C) and OUT (C),r but for r = (HL), the 16-bit ADC, SBC
// and loads, NEG, RETN, RETI, IM 0/1/2, the I and R loads, RRD, RLD and the block
// instructions.
bool ed_documented(uint8_t op)
{
    if (op >= 0x40 && op < 0x80) {
        const int y = (op >> 3) & 7;
        switch (op & 7) {
        case 0:
        case 1:
            return y != 6;
        case 2:
        case 3:
            return true;
        case 4:
            return op == 0x44;
        case 5:
            return op == 0x45 || op == 0x4D;
        case 6:
            return op == 0x46 || op == 0x56 || op == 0x5E;
        default:
            return op != 0x77 && op != 0x7F;
        }
    }
    return op >= 0xA0 && (op & 0xE4) == 0xA0; // A0-A3, A8-AB, B0-B3, B8-BB
}

// Opcodes after DD or FD that use the index register as the manual lists them: with HL or
// (HL) in the unprefixed instruction (H and L alone excepted).
bool index_documented(uint8_t op)
{
    switch (op) {
    case 0x09:
    case 0x19:
    case 0x21:
    case 0x22:
    case 0x23:
    case 0x29:
    case 0x2A:
    case 0x2B:
    case 0x34:
    case 0x35:
    case 0x36:
    case 0x39:
    case 0xE1:
    case 0xE3:
    case 0xE5:
    case 0xE9:
    case 0xF9:
        return true;
    default:
        break;
    }
    const int x = op >> 6, y = (op >> 3) & 7, z = op & 7;
    if (x == 1 && op != 0x76)
        return (z == 6) != (y == 6); // LD r,(I+d); LD (I+d),r
    return x == 2 && z == 6;         // ALU with (I+d)
}

} // namespace

bool z80_undocumented(const uint8_t* bytes)
{
    switch (bytes[0]) {
    case 0xCB:
        return bytes[1] >= 0x30 && bytes[1] < 0x38;
    case 0xED:
        return !ed_documented(bytes[1]);
    case 0xDD:
    case 0xFD:
        if (bytes[1] == 0xCB)
            return (bytes[3] & 7) != 6 || (bytes[3] >= 0x30 && bytes[3] < 0x38);
        return !index_documented(bytes[1]);
    default:
        return false;
    }
}
