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
        if (bytes[1] == 0xCB) {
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
