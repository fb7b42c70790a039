// Expressions of the debugger's fields and conditions, over the processor's registers and
// flags, memory bytes and words, labels and numbers: `A == 0x20 && (HL) != 0`,
// `[0x4800] > 3`, `{score} >= 1000`, `ZF && B == 0`. A text is parsed once into a short
// program in postfix order (labels replaced by their addresses then), which is evaluated
// without allocating, as often as a condition checked after every instruction needs.
//
// The notation:
// - numbers: decimal `32`, hexadecimal `0x20`, `$20` or `20h` (a leading digit: `0FFh`),
//   binary `0b100000`;
// - registers (any case): A F B C D E H L I R IXH IXL IYH IYL, AF BC DE HL IX IY SP PC and the
//   alternates AF' BC' DE' HL';
// - flags, 0 or 1: SF ZF HF PF (also VF) NF CF;
// - memory: `[e]` the byte at address e, `{e}` the word there (low byte first); `(rr)` with rr
//   one of BC DE HL SP IX IY, and `(IX+n)`, `(IY-n)`, read the byte there as in Z80 assembly,
//   while other parentheses only group;
// - labels of the symbol table (a register or flag name wins over a label of that name);
// - operators as in C, from the tightest: unary ! ~ - +, then * / %, + -, << >>,
//   < <= > >=, == != (`=` is taken as ==), &, ^, |, &&, ||.
// Values are 32-bit signed integers that wrap; a comparison gives 1 or 0; a division or a
// remainder by 0 gives 0; an address is taken modulo 0x10000.
//
// Functions: expression_parse, expression_eval, expression_constant.
//
//   ExpressionParse p = expression_parse("A == 0x20 && (HL) != 0", &symbols);
//   if (!p.ok) say(field_error_text(p.error));              // "Column 9: ..."
//   bool stop = expression_eval(p.expression, cpu) != 0;    // registers and memory of cpu
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "debugger/field_error.h"
#include "machine/machine.h"

struct SymbolTable;

// Most values an expression keeps at once while it is evaluated, and most nested brackets.
inline constexpr int32_t kExpressionStackMax = 32;
inline constexpr int32_t kExpressionNestingMax = 64;

// What one step of an expression does.
enum class ExprOp : uint8_t {
    number,    // push value
    reg8,      // push an 8-bit register (value: an ExprRegister)
    reg16,     // push a 16-bit register (value: an ExprRegister)
    flag,      // push 1 if the bits of value are set in F, else 0
    byte_at,   // replace the top with the byte at that address
    word_at,   // replace the top with the word at that address
    negate,    // unary -
    logic_not, // !
    bit_not,   // ~
    mul,
    div,
    mod,
    add,
    sub,
    shl,
    shr, // arithmetic shift right
    less,
    less_equal,
    greater,
    greater_equal,
    equal,
    not_equal,
    bit_and,
    bit_xor,
    bit_or,
    logic_and,
    logic_or,
};

// The registers an expression reads (the value of a reg8 or reg16 step).
enum class ExprRegister : int32_t {
    A,
    F,
    B,
    C,
    D,
    E,
    H,
    L,
    I,
    R,
    IXH,
    IXL,
    IYH,
    IYL, // 8 bits
    AF,
    BC,
    DE,
    HL,
    IX,
    IY,
    SP,
    PC,
    AF_alt,
    BC_alt,
    DE_alt,
    HL_alt, // 16 bits
};

struct ExprStep {
    ExprOp op;     // what the step does
    int32_t value; // its number, register or flag bits
};

struct Expression {
    std::vector<ExprStep> steps; // postfix order; never empty once parsed
    bool constant = true;        // no register, flag or memory read in it
};

// What parsing gave: the expression, or why not.
struct ExpressionParse {
    bool ok = false;
    Expression expression; // when ok
    FieldError error;      // when not ok: the fault and its column
};

// Parses text; symbols may be null (no labels then).
ExpressionParse expression_parse(std::string_view text, const SymbolTable* symbols);

// The value of a parsed expression for the registers and memory of z (memory read through
// its pages, as an instruction reads it).
int32_t expression_eval(const Expression& expression, const Vg5000Cpu& z);

// A field that must hold one number from 0 to limit (an address: 0xFFFF, a port: 0xFF):
// an expression of numbers and labels only.
struct ConstantParse {
    bool ok = false;
    uint32_t value = 0; // when ok
    FieldError error;   // when not: parse errors, Msg::expression_not_constant, or
                        // Msg::address_out_of_range / port_out_of_range (limit 0xFF)
};
ConstantParse expression_constant(std::string_view text, const SymbolTable* symbols,
                                  uint32_t limit);
