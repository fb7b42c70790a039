// Z80 constant tables: the flag results that depend only on a byte value (sign/zero, with
// parity, with or without bits 5 and 3, and the complete DAA result) and the cycle cost of
// every opcode page.
//
// Tables: flags_sz, flags_szp, flags_sz53, flags_sz53p, daa_results, timing_base, timing_cb,
// timing_ed, timing_index, timing_index_cb. All are computed or written out at compile time
// and never change.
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

constexpr std::array<uint8_t, 256> make_flags_sz53(const std::array<uint8_t, 256>& t)
{
    std::array<uint8_t, 256> r{};
    for (int v = 0; v < 256; ++v)
        r[v] = uint8_t(t[v] | (v & 0x28));
    return r;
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
        const int f = (result & 0x80) | (result == 0 ? 0x40 : 0) | (result & 0x28) |
                      (half ? 0x10 : 0) | (even_parity(result) ? 0x04 : 0) | (n ? 0x02 : 0) |
                      (big ? 0x01 : 0);
        t[index] = uint16_t(result << 8 | f);
    }
    return t;
}

// CB page, the cycles after the CB byte's 4: 4 for register operands; with (HL): 8 for BIT,
// 11 for everything else.
constexpr std::array<uint8_t, 256> make_timing_cb()
{
    std::array<uint8_t, 256> t{};
    for (int op = 0; op < 256; ++op) {
        if ((op & 7) != 6)
            t[op] = 4;
        else
            t[op] = (op >= 0x40 && op < 0x80) ? 8 : 11;
    }
    return t;
}

// DD CB d op / FD CB d op, the cycles after the prefix's 4: 16 for BIT (any low bits), 19 for
// every other code (rotates, shifts, RES and SET, with or without the register copy).
constexpr std::array<uint8_t, 256> make_timing_index_cb()
{
    std::array<uint8_t, 256> t{};
    for (int op = 0; op < 256; ++op)
        t[op] = (op >= 0x40 && op < 0x80) ? 16 : 19;
    return t;
}

} // namespace z80_tables_detail

// Sign and zero flags of a byte value (all other bits 0).
inline constexpr std::array<uint8_t, 256> flags_sz = z80_tables_detail::make_flags_sz();

// Sign, zero and parity (P/V set for an even number of 1 bits) of a byte value.
inline constexpr std::array<uint8_t, 256> flags_szp = z80_tables_detail::make_flags_szp();

// flags_sz and flags_szp with bits 5 and 3 of the value, as most results set them.
inline constexpr std::array<uint8_t, 256> flags_sz53 = z80_tables_detail::make_flags_sz53(flags_sz);
inline constexpr std::array<uint8_t, 256> flags_sz53p =
    z80_tables_detail::make_flags_sz53(flags_szp);

// The whole result of DAA: index A + 256 C + 512 H + 1024 N, entry A' * 256 + F'.
inline constexpr std::array<uint16_t, 2048> daa_results = z80_tables_detail::make_daa_results();

// Cycles of an unprefixed opcode; a prefix byte (CB, DD, ED, FD) costs its own fetch, 4, and
// its page adds the rest. Conditional jumps, calls and returns add their extra cycles when the
// condition holds. No entry is 0.
// clang-format off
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
    5, 10, 10, 10, 10, 11,  7, 11,  5, 10, 10,  4, 10, 17,  7, 11,   // Cx
    5, 10, 10, 11, 10, 11,  7, 11,  5,  4, 10, 11, 10,  4,  7, 11,   // Dx
    5, 10, 10, 19, 10, 11,  7, 11,  5,  4, 10,  4, 10,  4,  7, 11,   // Ex
    5, 10, 10,  4, 10, 11,  7, 11,  5,  6, 10,  4, 10,  4,  7, 11,   // Fx
};
// clang-format on

// Cycles of a CB-prefixed instruction after the CB byte's 4 (8, 12 or 15 in all).
inline constexpr std::array<uint8_t, 256> timing_cb = z80_tables_detail::make_timing_cb();

// Cycles of an ED-prefixed instruction after the ED byte's 4. Codes without an instruction
// of their own, ED ED and the trap ED FE included, are no-ops of 8 cycles in all, like the
// chip's. The repeating block instructions charge 16 here and add 5 for every step that is
// not the last (21 in all).
// clang-format off
inline constexpr std::array<uint8_t, 256> timing_ed = {
     4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,   // 0x
     4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,   // 1x
     4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,   // 2x
     4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,   // 3x
     8,  8, 11, 16,  4, 10,  4,  5,  8,  8, 11, 16,  4, 10,  4,  5,   // 4x
     8,  8, 11, 16,  4, 10,  4,  5,  8,  8, 11, 16,  4, 10,  4,  5,   // 5x
     8,  8, 11, 16,  4, 10,  4, 14,  8,  8, 11, 16,  4, 10,  4, 14,   // 6x
     8,  8, 11, 16,  4, 10,  4,  4,  8,  8, 11, 16,  4, 10,  4,  4,   // 7x
     4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,   // 8x
     4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,   // 9x
    12, 12, 12, 12,  4,  4,  4,  4, 12, 12, 12, 12,  4,  4,  4,  4,   // Ax
    12, 12, 12, 12,  4,  4,  4,  4, 12, 12, 12, 12,  4,  4,  4,  4,   // Bx
     4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,   // Cx
     4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,   // Dx
     4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,   // Ex
     4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,   // Fx
};
// clang-format on

namespace z80_tables_detail {

// Cycles after the DD or FD byte's 4 of the instructions that use the index register, 0 for
// the others (filled in by make_timing_index).
// clang-format off
inline constexpr std::array<uint8_t, 256> index_own = {
     0,  0,  0,  0,  0,  0,  0,  0,  0, 11,  0,  0,  0,  0,  0,  0,   // 0x
     0,  0,  0,  0,  0,  0,  0,  0,  0, 11,  0,  0,  0,  0,  0,  0,   // 1x
     0, 10, 16,  6,  4,  4,  7,  0,  0, 11, 16,  6,  4,  4,  7,  0,   // 2x
     0,  0,  0,  0, 19, 19, 15,  0,  0, 11,  0,  0,  0,  0,  0,  0,   // 3x
     0,  0,  0,  0,  4,  4, 15,  0,  0,  0,  0,  0,  4,  4, 15,  0,   // 4x
     0,  0,  0,  0,  4,  4, 15,  0,  0,  0,  0,  0,  4,  4, 15,  0,   // 5x
     4,  4,  4,  4,  4,  4, 15,  4,  4,  4,  4,  4,  4,  4, 15,  4,   // 6x
    15, 15, 15, 15, 15, 15,  0, 15,  0,  0,  0,  0,  4,  4, 15,  0,   // 7x
     0,  0,  0,  0,  4,  4, 15,  0,  0,  0,  0,  0,  4,  4, 15,  0,   // 8x
     0,  0,  0,  0,  4,  4, 15,  0,  0,  0,  0,  0,  4,  4, 15,  0,   // 9x
     0,  0,  0,  0,  4,  4, 15,  0,  0,  0,  0,  0,  4,  4, 15,  0,   // Ax
     0,  0,  0,  0,  4,  4, 15,  0,  0,  0,  0,  0,  4,  4, 15,  0,   // Bx
     0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,   // Cx
     0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,   // Dx
     0, 10,  0, 19,  0, 11,  0,  0,  0,  4,  0,  0,  0,  0,  0,  0,   // Ex
     0,  0,  0,  0,  0,  0,  0,  0,  0,  6,  0,  0,  0,  0,  0,  0,   // Fx
};
// clang-format on

constexpr bool uses_index(int op)
{
    return index_own[op] != 0;
}

// Index instructions take their own entry; CB takes timing_index_cb; a further DD, ED or FD
// ends the instruction at the prefix's 4 (the byte starts the next one); every other opcode
// runs as its unprefixed instruction and takes that one's cycles.
constexpr std::array<uint8_t, 256> make_timing_index(const std::array<uint8_t, 256>& base)
{
    std::array<uint8_t, 256> t{};
    for (int op = 0; op < 256; ++op) {
        if (uses_index(op))
            t[op] = index_own[op];
        else if (op == 0xCB || op == 0xDD || op == 0xED || op == 0xFD)
            t[op] = 0;
        else
            t[op] = base[op];
    }
    return t;
}

} // namespace z80_tables_detail

// Cycles of the opcode after DD or FD, after the prefix's 4.
inline constexpr std::array<uint8_t, 256> timing_index =
    z80_tables_detail::make_timing_index(timing_base);

// Cycles of DD CB d op / FD CB d op after the prefix's 4, by the fourth byte.
inline constexpr std::array<uint8_t, 256> timing_index_cb =
    z80_tables_detail::make_timing_index_cb();

// Spot checks of the rules (examples the tables must reproduce; totals include the prefix's 4).
static_assert(flags_szp[0] == 0x44 && flags_szp[1] == 0x00 && flags_szp[3] == 0x04 &&
              flags_szp[0x80] == 0x80);
static_assert(flags_sz53p[0x28] == 0x2C && flags_sz53[0xFF] == 0xA8);
static_assert(daa_results[0x000] == 0x0044 && daa_results[0x00A] == 0x1010 &&
              daa_results[0x008] == 0x0808);
static_assert(4 + timing_cb[0x46] == 12 && 4 + timing_cb[0x06] == 15 && 4 + timing_cb[0x47] == 8);
static_assert(4 + timing_index_cb[0x40] == 20 && 4 + timing_index_cb[0x06] == 23 &&
              4 + timing_index_cb[0x00] == 23);
static_assert(4 + timing_index[0x7E] == 19 && 4 + timing_index[0x44] == 8 &&
              4 + timing_index[0x26] == 11);
static_assert(4 + timing_index[0x00] == 8 && 4 + timing_index[0xC3] == 14 &&
              4 + timing_index[0x76] == 8);
static_assert(4 + timing_ed[0x4C] == 8 && 4 + timing_ed[0xFE] == 8 && 4 + timing_ed[0x70] == 12);
