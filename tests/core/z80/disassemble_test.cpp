// Disassembler: text and length of instructions from every opcode page, the placeholder rules,
// and properties that must hold for every template.
#include "z80/disassemble.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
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
    // clang-format off
    const Case cases[] = {
        // Reference examples.
        {{0x00}, "NOP", 1},
        {{0x01, 0x34, 0x12}, "LD BC,1234h", 3},
        {{0x18, 0xFE}, "JR -02h", 2},
        {{0x10, 0x80}, "DJNZ -80h", 2},
        {{0x80}, "ADD B", 1},
        {{0xD3, 0xAF}, "OUTA (AFh)", 2},
        {{0xCB, 0x37}, "SLL A", 2},
        {{0xED, 0x4C}, "NEG", 2},
        {{0xED, 0xFE}, "DB EDh,FEh", 2},
        {{0xDD, 0x7E, 0x05}, "LD A,(IX+05h)", 3},
        {{0xFD, 0x7E, 0xFB}, "LD A,(IY+FBh)", 3},
        {{0xDD, 0x36, 0x05, 0x3E}, "LD (IX+05h),3Eh", 4},
        {{0xDD, 0x29}, "ADD IX,IX", 2},
        {{0xFD, 0xCB, 0xFB, 0x46}, "BIT 0,(IY-05h)", 4},
        {{0xDD, 0xCB, 0x12, 0x00}, "LD B,RLC (IX+12h)", 4},
        {{0xDD, 0xFD}, "PFX_DD", 1},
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
        {{0xED, 0x71}, "OUT (C),0", 2},
        {{0xED, 0x7E}, "IM 2", 2},
        {{0xED, 0x75}, "RETN", 2},
        {{0xED, 0x77}, "DB EDh,77h", 2},
        {{0xED, 0xED}, "DB EDh,EDh", 2},
        {{0xED, 0xFF}, "DB EDh,FFh", 2},
        // Index page: the register where the prefix acts, the plain row elsewhere.
        {{0xFD, 0x21, 0x34, 0x12}, "LD IY,1234h", 4},
        {{0xDD, 0x22, 0x00, 0x50}, "LD (5000h),IX", 4},
        {{0xDD, 0x36, 0xFF, 0x80}, "LD (IX+FFh),80h", 4},
        {{0xFD, 0x26, 0x12}, "LD IYH,12h", 3},
        {{0xDD, 0x60}, "LD IXH,B", 2},
        {{0xDD, 0x67}, "LD IXH,A", 2},
        {{0xFD, 0x6C}, "LD IYL,IYH", 2},
        {{0xDD, 0x66, 0x00}, "LD H,(IX+00h)", 3},
        {{0xDD, 0x75, 0x02}, "LD (IX+02h),L", 3},
        {{0xFD, 0x34, 0x80}, "INC (IY+80h)", 3},
        {{0xDD, 0x84}, "ADD IXH", 2},
        {{0xFD, 0x9D}, "SBC IYL", 2},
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
        {{0xDD, 0xDD}, "PFX_DD", 1},
        {{0xFD, 0xED}, "PFX_FD", 1},
        // Index CB page: signed displacement taken before the opcode.
        {{0xDD, 0xCB, 0xFB, 0x06}, "RLC (IX-05h)", 4},
        {{0xFD, 0xCB, 0x80, 0xFE}, "SET 7,(IY-80h)", 4},
        {{0xDD, 0xCB, 0x7F, 0x86}, "RES 0,(IX+7Fh)", 4},
        {{0xDD, 0xCB, 0x05, 0x40}, "BIT 0,(IX+05h)", 4},
        {{0xFD, 0xCB, 0x00, 0x3F}, "LD A,SRL (IY+00h)", 4},
        {{0xFD, 0xCB, 0x80, 0xB8}, "LD B,RES 7,(IY-80h)", 4},
        {{0xDD, 0xCB, 0x01, 0x36}, "SLL (IX+01h)", 4},
    };
    // clang-format on
    for (const Case& c : cases) {
        char text[z80_disasm_text_size];
        int32_t length = disassemble(c.bytes, text);
        EXPECT_STREQ(text, c.text) << hex_bytes(c.bytes);
        EXPECT_EQ(length, c.length) << hex_bytes(c.bytes);
    }
}

// The codes after ED that are no-ops on the chip (ED FE being the trap here).
bool ed_shown_as_data(int code)
{
    static const int ranges[][2] = {
        {0x00, 0x3F}, {0x77, 0x77}, {0x7F, 0x7F}, {0x80, 0x9F}, {0xA4, 0xA7},
        {0xAC, 0xAF}, {0xB4, 0xB7}, {0xBC, 0xBF}, {0xC0, 0xFF},
    };
    for (const auto& r : ranges)
        if (code >= r[0] && code <= r[1])
            return true;
    return false;
}

TEST(Disassemble, EdDataFormExactlyForTheNoOps)
{
    for (int code = 0; code < 256; ++code) {
        char expected[12];
        std::snprintf(expected, sizeof expected, "DB EDh,%02Xh", code);
        bool is_data = std::strcmp(opnames_ed[code], expected) == 0;
        EXPECT_EQ(is_data, ed_shown_as_data(code)) << std::hex << code << " " << opnames_ed[code];
    }
}

// Every index CB code operates on (I+d) as the CB code with (HL) in its row; the others also
// name the register the result is copied to, but BIT, which copies nothing.
TEST(Disassemble, IndexCbRowsAreTheMemoryFormWithTheirRegisterCopy)
{
    static const char* const registers[8] = {"B", "C", "D", "E", "H", "L", "", "A"};
    for (int code = 0; code < 256; ++code) {
        std::string memory_form = opnames_cb[(code & ~7) | 6];
        ASSERT_NE(memory_form.find("(HL)"), std::string::npos) << code;
        memory_form.replace(memory_form.find("(HL)"), 4, "(I%@h)");
        const bool copies = (code & 7) != 6 && (code < 0x40 || code >= 0x80);
        const std::string want =
            copies ? std::string("LD ") + registers[code & 7] + "," + memory_form : memory_form;
        EXPECT_EQ(opnames_index_cb[code], want) << code;
    }
}

TEST(Disassemble, UndocumentedInstructions)
{
    // clang-format off
    const std::pair<std::vector<uint8_t>, bool> cases[] = {
        {{0x00}, false},
        {{0xCB, 0x30}, true},                 // SLL B
        {{0xCB, 0x38}, false},                // SRL B
        {{0xED, 0x44}, false},                // NEG
        {{0xED, 0x4C}, true},                 // NEG again
        {{0xED, 0x70}, true},                 // IN F,(C)
        {{0xED, 0x71}, true},                 // OUT (C),0
        {{0xED, 0x63}, false},                // LD (nn),HL, ED form
        {{0xED, 0x4D}, false},                // RETI
        {{0xED, 0xB0}, false},                // LDIR
        {{0xED, 0xFE}, true},                 // a no-op on the chip
        {{0xDD, 0x21}, false},                // LD IX,nn
        {{0xDD, 0x7E}, false},                // LD A,(IX+d)
        {{0xDD, 0x66}, false},                // LD H,(IX+d)
        {{0xDD, 0x67}, true},                 // LD IXH,A
        {{0xFD, 0x84}, true},                 // ADD IYH
        {{0xDD, 0x00}, true},                 // prefix without index use
        {{0xDD, 0xDD}, true},                 // prefix alone
        {{0xDD, 0x76}, true},                 // HALT under a prefix
        {{0xDD, 0xCB, 0x01, 0x06}, false},    // RLC (IX+1)
        {{0xDD, 0xCB, 0x01, 0x46}, false},    // BIT 0,(IX+1)
        {{0xDD, 0xCB, 0x01, 0x40}, true},     // BIT 0,(IX+1) with other low bits
        {{0xFD, 0xCB, 0x01, 0x00}, true},     // LD B,RLC (IY+1)
        {{0xFD, 0xCB, 0x01, 0x36}, true},     // SLL (IY+1)
    };
    // clang-format on
    for (const auto& [bytes, undocumented] : cases) {
        uint8_t window[4] = {0, 0, 0, 0};
        std::memcpy(window, bytes.data(), bytes.size());
        EXPECT_EQ(z80_undocumented(window), undocumented) << hex_bytes(bytes);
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
