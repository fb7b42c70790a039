// Z80 opcode dispatch: a macro that writes the 256 cases of a switch on an opcode byte, each
// calling a handler specialised for its opcode, so that every page is one 256-way jump.
//
// Macros: Z80_CASES_256.
//
//   #define CASE(n) case n: handler<n>(z); break;
//   switch (op) { Z80_CASES_256(CASE) }
//   #undef CASE
#pragma once

#define Z80_CASES_4(X, n) X(n) X(n + 1) X(n + 2) X(n + 3)
#define Z80_CASES_16(X, n)                                                                         \
    Z80_CASES_4(X, n) Z80_CASES_4(X, n + 4) Z80_CASES_4(X, n + 8) Z80_CASES_4(X, n + 12)
#define Z80_CASES_64(X, n)                                                                         \
    Z80_CASES_16(X, n) Z80_CASES_16(X, n + 16) Z80_CASES_16(X, n + 32) Z80_CASES_16(X, n + 48)
#define Z80_CASES_256(X)                                                                           \
    Z80_CASES_64(X, 0) Z80_CASES_64(X, 64) Z80_CASES_64(X, 128) Z80_CASES_64(X, 192)
