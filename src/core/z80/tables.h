// Z80 constant tables: the flag results that depend only on a byte value (sign/zero, with
// parity, and the complete DAA result) and the cycle cost of every opcode page.
//
// Tables: flags_sz, flags_szp, daa_results, timing_base, timing_cb, timing_ed, timing_index,
// timing_index_cb. All are computed or written out at compile time and never change.
//
//   z.F = flags_szp[z.A];                                   // S, Z and parity of A
//   z.cycles -= timing_base[op];                            // cost of an unprefixed opcode
//   z.AF = daa_results[z.A | (z.F & 1) << 8 | (z.F & 0x10) << 5 | (z.F & 2) << 9];
#pragma once

#include <array>
#include <cstdint>

namespace z80_tables_detail {

constexpr std::array<uint8_t, 256> make_flags_sz()
{
    std::array<uint8_t, 256> t{};
    for (int v = 0; v < 256; ++v)
        t[v] = uint8_t((v & 0x80) | (v == 0 ? 0x40 : 0));
    return t;
}

constexpr bool even_parity(int v)
{
    int ones = 0;
    for (int b = 0; b < 8; ++b)
        ones += (v >> b) & 1;
    return (ones & 1) == 0;
}

constexpr std::array<uint8_t, 256> make_flags_szp()
{
    std::array<uint8_t, 256> t = make_flags_sz();
    for (int v = 0; v < 256; ++v)
        t[v] = uint8_t(t[v] | (even_parity(v) ? 0x04 : 0));
    return t;
}

// Index = A + 256 * C + 512 * H + 1024 * N (the flags before DAA); entry = A' * 256 + F'.
constexpr std::array<uint16_t, 2048> make_daa_results()
{
    std::array<uint16_t, 2048> t{};
    for (int index = 0; index < 2048; ++index) {
        const int a = index & 0xFF;
        const bool c = index & 0x100, h = index & 0x200, n = index & 0x400;
        int correction = (h || (a & 0x0F) > 9) ? 0x06 : 0;
        const bool big = c || a > 0x99;
        if (big)
            correction |= 0x60;
        const int result = (n ? a - correction : a + correction) & 0xFF;
        const bool half = n ? (h && (a & 0x0F) < 6) : (a & 0x0F) > 9;
        const int f = (result & 0x80) | (result == 0 ? 0x40 : 0) | (result & 0x28) | (half ? 0x10 : 0)
                      | (even_parity(result) ? 0x04 : 0) | (n ? 0x02 : 0) | (big ? 0x01 : 0);
        t[index] = uint16_t(result << 8 | f);
    }
    return t;
}

// CB page: 8 for register operands; with (HL): 12 for BIT, 15 for everything else.
constexpr std::array<uint8_t, 256> make_timing_cb()
{
    std::array<uint8_t, 256> t{};
    for (int op = 0; op < 256; ++op) {
        if ((op & 7) != 6)
            t[op] = 8;
        else
            t[op] = (op >= 0x40 && op < 0x80) ? 12 : 15;
    }
    return t;
}

// DD CB d op / FD CB d op: 20 for BIT (any low bits), 23 for the (I+d) forms of the others,
// 0 for the unrecognized forms.
constexpr std::array<uint8_t, 256> make_timing_index_cb()
{
    std::array<uint8_t, 256> t{};
    for (int op = 0; op < 256; ++op) {
        if (op >= 0x40 && op < 0x80)
            t[op] = 20;
        else if ((op & 7) == 6)
            t[op] = 23;
    }
    return t;
}

}  // namespace z80_tables_detail

// Sign and zero flags of a byte value (all other bits 0).
inline constexpr std::array<uint8_t, 256> flags_sz = z80_tables_detail::make_flags_sz();

// Sign, zero and parity (P/V set for an even number of 1 bits) of a byte value.
inline constexpr std::array<uint8_t, 256> flags_szp = z80_tables_detail::make_flags_szp();

// The whole result of DAA: index A + 256 C + 512 H + 1024 N, entry A' * 256 + F'.
inline constexpr std::array<uint16_t, 2048> daa_results = z80_tables_detail::make_daa_results();

// Cycles of an unprefixed opcode; the prefixes CB, DD, ED and FD cost 0 here. Conditional
// jumps, calls and returns add their extra cycles when the condition holds.
inline constexpr std::array<uint8_t, 256> timing_base = {
    4, 10,  7,  6,  4,  4,  7,  4,  4, 11,  7,  6,  4,  4,  7,  4,   // 0x
    8, 10,  7,  6,  4,  4,  7,  4, 12, 11,  7,  6,  4,  4,  7,  4,   // 1x
    7, 10, 16,  6,  4,  4,  7,  4,  7, 11, 16,  6,  4,  4,  7,  4,   // 2x
    7, 10, 13,  6, 11, 11, 10,  4,  7, 11, 13,  6,  4,  4,  7,  4,   // 3x
    4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,   // 4x
    4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,   // 5x
    4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,   // 6x
    7,  7,  7,  7,  7,  7,  4,  7,  4,  4,  4,  4,  4,  4,  7,  4,   // 7x
    4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,   // 8x
    4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,   // 9x
    4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,   // Ax
    4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,   // Bx
    5, 10, 10, 10, 10, 11,  7, 11,  5, 10, 10,  0, 10, 17,  7, 11,   // Cx
    5, 10, 10, 11, 10, 11,  7, 11,  5,  4, 10, 11, 10,  0,  7, 11,   // Dx
    5, 10, 10, 19, 10, 11,  7, 11,  5,  4, 10,  4, 10,  0,  7, 11,   // Ex
    5, 10, 10,  4, 10, 11,  7, 11,  5,  6, 10,  4, 10,  0,  7, 11,   // Fx
};

// Cycles of a CB-prefixed instruction (the whole cost, the CB byte costing 0).
inline constexpr std::array<uint8_t, 256> timing_cb = z80_tables_detail::make_timing_cb();

// Cycles of an ED-prefixed instruction: 0 for unrecognized codes, for ED ED, for the trap
// ED FE and for the repeating block instructions, which charge their own steps.
inline constexpr std::array<uint8_t, 256> timing_ed = {
     0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,   // 0x
     0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,   // 1x
     0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,   // 2x
     0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,   // 3x
    12, 12, 15, 20,  8, 14,  8,  9, 12, 12, 15, 20,  0, 14,  0,  9,   // 4x
    12, 12, 15, 20,  0,  0,  8,  9, 12, 12, 15, 20,  0,  0,  8,  9,   // 5x
    12, 12, 15, 20,  0,  0,  0, 18, 12, 12, 15, 20,  0,  0,  0, 18,   // 6x
    12,  0, 15, 20,  0,  0,  0,  0, 12, 12, 15, 20,  0,  0,  0,  0,   // 7x
     0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,   // 8x
     0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,   // 9x
    16, 16, 16, 16,  0,  0,  0,  0, 16, 16, 16, 16,  0,  0,  0,  0,   // Ax
     0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,   // Bx
     0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,   // Cx
     0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,   // Dx
     0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,   // Ex
     0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,   // Fx
};

// Cycles of the opcode after DD or FD: the whole cost of the index instructions, prefix
// included; 0 for every opcode that does not involve the index register (and for CB, whose
// cost comes from timing_index_cb).
inline constexpr std::array<uint8_t, 256> timing_index = {
     0,  0,  0,  0,  0,  0,  0,  0,  0, 15,  0,  0,  0,  0,  0,  0,   // 0x
     0,  0,  0,  0,  0,  0,  0,  0,  0, 15,  0,  0,  0,  0,  0,  0,   // 1x
     0, 14, 20, 10,  9,  9,  9,  0,  0, 15, 20, 10,  9,  9,  9,  0,   // 2x
     0,  0,  0,  0, 23, 23, 19,  0,  0, 15,  0,  0,  0,  0,  0,  0,   // 3x
     0,  0,  0,  0,  9,  9, 19,  0,  0,  0,  0,  0,  9,  9, 19,  0,   // 4x
     0,  0,  0,  0,  9,  9, 19,  0,  0,  0,  0,  0,  9,  9, 19,  0,   // 5x
     9,  9,  9,  9,  9,  9, 19,  9,  9,  9,  9,  9,  9,  9, 19,  9,   // 6x
    19, 19, 19, 19, 19, 19, 19, 19,  0,  0,  0,  0,  9,  9, 19,  0,   // 7x
     0,  0,  0,  0,  9,  9, 19,  0,  0,  0,  0,  0,  9,  9, 19,  0,   // 8x
     0,  0,  0,  0,  9,  9, 19,  0,  0,  0,  0,  0,  9,  9, 19,  0,   // 9x
     0,  0,  0,  0,  9,  9, 19,  0,  0,  0,  0,  0,  9,  9, 19,  0,   // Ax
     0,  0,  0,  0,  9,  9, 19,  0,  0,  0,  0,  0,  9,  9, 19,  0,   // Bx
     0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,   // Cx
     0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,   // Dx
     0, 14,  0, 23,  0, 15,  0,  0,  0,  8,  0,  0,  0,  0,  0,  0,   // Ex
     0,  0,  0,  0,  0,  0,  0,  0,  0, 10,  0,  0,  0,  0,  0,  0,   // Fx
};

// Cycles of DD CB d op / FD CB d op, by the fourth byte.
inline constexpr std::array<uint8_t, 256> timing_index_cb = z80_tables_detail::make_timing_index_cb();

// Spot checks of the rules (examples the tables must reproduce).
static_assert(flags_szp[0] == 0x44 && flags_szp[1] == 0x00 && flags_szp[3] == 0x04 && flags_szp[0x80] == 0x80);
static_assert(daa_results[0x000] == 0x0044 && daa_results[0x00A] == 0x1010 && daa_results[0x008] == 0x0808);
static_assert(timing_cb[0x46] == 12 && timing_cb[0x06] == 15 && timing_cb[0xFE] == 15 && timing_cb[0x47] == 8);
static_assert(timing_index_cb[0x40] == 20 && timing_index_cb[0x06] == 23 && timing_index_cb[0x00] == 0);
