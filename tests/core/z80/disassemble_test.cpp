// Disassembler: text and length of instructions from every opcode page, the placeholder rules,
// and properties that must hold for every template.
#include "z80/disassemble.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct Case {
    std::vector<uint8_t> bytes;
    const char* text;
    int32_t length;
};

std::string hex_bytes(const std::vector<uint8_t>& bytes)
{
    std::string s;
    char buf[4];
    for (uint8_t b : bytes) {
        std::snprintf(buf, sizeof buf, "%02X ", b);
        s += buf;
    }
    return s;
}

// Disassembles from a 4-byte window; unused bytes are 0xAA so a stray read shows in the text.
int32_t disassemble(const std::vector<uint8_t>& bytes, char* text)
{
    uint8_t window[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    std::memcpy(window, bytes.data(), bytes.size());
    return z80_disassemble(text, window);
}

TEST(Disassemble, TextAndLength)
{
    const Case cases[] = {
        // Reference examples.
        {{0x00}, "NOP", 1},
        {{0x01, 0x34, 0x12}, "LD BC,1234h", 3},
        {{0x18, 0xFE}, "JR -02h", 2},
        {{0x10, 0x80}, "DJNZ -80h", 2},
        {{0x80}, "ADD B", 1},
        {{0xD3, 0xAF}, "OUTA (AFh)", 2},
        {{0xCB, 0x37}, "SLL A", 2},
        {{0xED, 0x4C}, "DB EDh,4Ch", 2},
        {{0xED, 0xFE}, "DB EDh,FEh", 2},
        {{0xDD, 0x7E, 0x05}, "LD A,(IX+05h)", 3},
        {{0xFD, 0x7E, 0xFB}, "LD A,(IY+FBh)", 3},
        {{0xDD, 0x36, 0x05, 0x3E}, "LD (IX+05h),3Eh", 4},
        {{0xDD, 0x29}, "ADD IX,IX", 2},
        {{0xFD, 0xCB, 0xFB, 0x46}, "BIT 0,(IY-05h)", 4},
        {{0xDD, 0xCB, 0x02, 0x00}, "RLC B", 4},
        {{0xDD, 0xFD}, "PFX_FD", 2},
        {{0xDD, 0x8F}, "ADC A", 2},
        // Relative jumps show the displacement, not the target.
        {{0x18, 0x00}, "JR +00h", 2},
        {{0x20, 0x7F}, "JR NZ,+7Fh", 2},
        {{0xDD, 0x18, 0xFE}, "JR -02h", 3},
        // Unprefixed spellings of this program's own, and the other operand kinds.
        {{0x08}, "EX AF,AF'", 1},
        {{0xC6, 0x01}, "ADD 01h", 2},
        {{0xDE, 0xFF}, "SBC FFh", 2},
        {{0xFE, 0x80}, "CP 80h", 2},
        {{0xDB, 0x80}, "INA (80h)", 2},
        {{0xE3}, "EX HL,(SP)", 1},
        {{0xE9}, "LD PC,HL", 1},
        {{0x9E}, "SBC (HL)", 1},
        {{0x32, 0x00, 0xC0}, "LD (C000h),A", 3},
        {{0xCD, 0xCD, 0xAB}, "CALL ABCDh", 3},
        {{0xFA, 0x00, 0x00}, "JP M,0000h", 3},
        {{0xFF}, "RST 38h", 1},
        {{0x76}, "HALT", 1},
        // CB and ED pages.
        {{0xCB, 0x46}, "BIT 0,(HL)", 2},
        {{0xCB, 0xFE}, "SET 7,(HL)", 2},
        {{0xED, 0x43, 0x34, 0x12}, "LD (1234h),BC", 4},
        {{0xED, 0x7B, 0xFE, 0xFF}, "LD SP,(FFFEh)", 4},
        {{0xED, 0x70}, "IN F,(C)", 2},
        {{0xED, 0x4D}, "RETI", 2},
        {{0xED, 0x5E}, "IM 2", 2},
        {{0xED, 0xBB}, "OTDR", 2},
        {{0xED, 0x71}, "DB EDh,71h", 2},
        {{0xED, 0xED}, "DB EDh,EDh", 2},
        {{0xED, 0xFF}, "DB EDh,FFh", 2},
        // Index page: the register where the prefix acts, the plain row elsewhere.
        {{0xFD, 0x21, 0x34, 0x12}, "LD IY,1234h", 4},
        {{0xDD, 0x22, 0x00, 0x50}, "LD (5000h),IX", 4},
        {{0xDD, 0x36, 0xFF, 0x80}, "LD (IX+FFh),80h", 4},
        {{0xFD, 0x26, 0x12}, "LD IYh,12h", 3},
        {{0xDD, 0x60}, "LD IXh,B", 2},
        {{0xFD, 0x6C}, "LD IYl,IYh", 2},
        {{0xDD, 0x66, 0x00}, "LD H,(IX+00h)", 3},
        {{0xDD, 0x75, 0x02}, "LD (IX+02h),L", 3},
        {{0xFD, 0x34, 0x80}, "INC (IY+80h)", 3},
        {{0xDD, 0x84}, "ADD IXh", 2},
        {{0xFD, 0x9D}, "SBC IYl", 2},
        {{0xDD, 0x8E, 0x01}, "ADC (IX+01h)", 3},
        {{0xFD, 0xBE, 0x10}, "CP (IY+10h)", 3},
        {{0xDD, 0xE3}, "EX IX,(SP)", 2},
        {{0xFD, 0xE9}, "LD PC,IY", 2},
        {{0xDD, 0xEB}, "EX DE,IX", 2},
        {{0xFD, 0xF9}, "LD SP,IY", 2},
        {{0xDD, 0xE5}, "PUSH IX", 2},
        {{0xDD, 0x01, 0x34, 0x12}, "LD BC,1234h", 4},
        {{0xDD, 0x76}, "HALT", 2},
        {{0xDD, 0x80}, "ADD B", 2},
        {{0xDD, 0xDD}, "PFX_DD", 2},
        {{0xFD, 0xED}, "PFX_ED", 2},
        // Index CB page: signed displacement taken before the opcode.
        {{0xDD, 0xCB, 0xFB, 0x06}, "RLC (IX-05h)", 4},
        {{0xFD, 0xCB, 0x80, 0xFE}, "SET 7,(IY-80h)", 4},
        {{0xDD, 0xCB, 0x7F, 0x86}, "RES 0,(IX+7Fh)", 4},
        {{0xDD, 0xCB, 0x05, 0x40}, "BIT 0,B", 4},
        {{0xFD, 0xCB, 0x00, 0x3F}, "SRL A", 4},
    };
    for (const Case& c : cases) {
        char text[z80_disasm_text_size];
        int32_t length = disassemble(c.bytes, text);
        EXPECT_STREQ(text, c.text) << hex_bytes(c.bytes);
        EXPECT_EQ(length, c.length) << hex_bytes(c.bytes);
    }
}

// The codes the processor does not recognize after ED, plus the repeated prefix and the trap.
bool ed_shown_as_data(int code)
{
    static const int ranges[][2] = {
        {0x00, 0x3F}, {0x4C, 0x4C}, {0x4E, 0x4E}, {0x54, 0x55}, {0x5C, 0x5D}, {0x64, 0x66},
        {0x6C, 0x6E}, {0x71, 0x71}, {0x74, 0x77}, {0x7C, 0x7F}, {0x80, 0x9F}, {0xA4, 0xA7},
        {0xAC, 0xAF}, {0xB4, 0xB7}, {0xBC, 0xBF}, {0xC0, 0xFF},
    };
    for (const auto& r : ranges)
        if (code >= r[0] && code <= r[1])
            return true;
    return false;
}

TEST(Disassemble, EdDataFormExactlyForUnrecognizedCodes)
{
    for (int code = 0; code < 256; ++code) {
        char expected[12];
        std::snprintf(expected, sizeof expected, "DB EDh,%02Xh", code);
        bool is_data = std::strcmp(opnames_ed[code], expected) == 0;
        EXPECT_EQ(is_data, ed_shown_as_data(code)) << std::hex << code << " " << opnames_ed[code];
    }
}

TEST(Disassemble, IndexCbRowsMatchCbOutsideTheMemoryOperand)
{
    for (int code = 0; code < 256; ++code) {
        std::string cb = opnames_cb[code];
        std::string index_cb = opnames_index_cb[code];
        if ((code & 7) == 6) {
            ASSERT_NE(cb.find("(HL)"), std::string::npos) << code;
            EXPECT_EQ(index_cb, cb.replace(cb.find("(HL)"), 4, "(I%@h)")) << code;
        } else {
            EXPECT_EQ(index_cb, cb) << code;
        }
    }
}

// Every instruction of every page, with operand bytes that give the widest text: the text fits
// the buffer, has no placeholder left, and the length is 1 to 4.
TEST(Disassemble, EveryOpcodeFitsAndIsFilledIn)
{
    std::vector<std::vector<uint8_t>> sequences;
    for (int op = 0; op < 256; ++op) {
        sequences.push_back({uint8_t(op), 0xFF, 0xFF, 0xFF});
        sequences.push_back({0xCB, uint8_t(op), 0xFF, 0xFF});
        sequences.push_back({0xED, uint8_t(op), 0xFF, 0xFF});
        sequences.push_back({0xDD, uint8_t(op), 0x80, 0xFF});
        sequences.push_back({0xFD, uint8_t(op), 0x7F, 0x80});
        sequences.push_back({0xDD, 0xCB, 0x80, uint8_t(op)});
        sequences.push_back({0xFD, 0xCB, 0x7F, uint8_t(op)});
    }
    for (const auto& bytes : sequences) {
        char text[z80_disasm_text_size + 8];
        std::memset(text, 'Z', sizeof text);
        int32_t length = z80_disassemble(text, bytes.data());
        ASSERT_LT(std::strlen(text), size_t(z80_disasm_text_size)) << hex_bytes(bytes);
        EXPECT_EQ(std::strpbrk(text, "#*@^%"), nullptr) << hex_bytes(bytes) << text;
        EXPECT_GE(length, 1) << hex_bytes(bytes);
        EXPECT_LE(length, 4) << hex_bytes(bytes);
    }
}

} // namespace
