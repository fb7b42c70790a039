// Debugger expressions: the notation's values over registers, flags, memory and labels, the
// faults a parse names (with their columns), and the fields that take a constant.
#include "debugger/expression.h"

#include <string>

#include <gtest/gtest.h>

#include "debug_cpu.h"
#include "debugger/symbols.h"
#include "text/messages.h"

namespace {

// Runs tables of expression texts through the parser and compares each outcome with a value or a
// fault worked out by hand. One test parses and then evaluates against a prepared CPU, one looks
// only at the parse error, and one asks for a constant under an upper limit. All three take their
// symbols from this function, so its addresses are built into the expected results: counter
// 0x4800, loop 0x5002, Loop2 0x5010. The last two tests also switch the global text_language to
// read the messages, and set it back to 0 before they end.
SymbolTable labels()
{
    SymbolTable t;
    EXPECT_TRUE(symbols_parse("counter:\tequ $4800\nloop:\tequ $5002\nLoop2:\tequ $5010\n", t).ok);
    return t;
}

TEST(Expression, ValuesOfTheNotation)
{
    DebugCpu c;
    c.z.AF = 0x2041; // A = 0x20, F: Z and C set
    c.z.BC = 0x0102;
    c.z.HL = 0x4800;
    c.z.IX = 0x4810;
    c.z.IY = 0x4820;
    c.z.SP = 0xEFF0;
    c.z.PC = 0x5002;
    c.z.DE_alt = 0xBEEF;
    // Words are read low byte first: with these two bytes, [0x4800] gives 0x05 and {0x4800} gives
    // 0x1205.
    c.place(0x4800, {0x05, 0x12});
    c.place(0x4815, {0x77});
    c.place(0x481E, {0x66});
    c.place(0xEFF0, {0x34, 0x12});
    const SymbolTable symbols = labels();
    struct Case {
        const char* text;
        int32_t value;
    };
    // Several rows pin precedence or an edge case. 1 + 2 * 3 << 1 is 7 << 1, so 14; 7 / 2 + 7 % 2
    // is 3 + 1, and the two terms with a zero divisor add nothing, so 4. 0x80000000 >> 31 gives -1
    // because values are signed 32-bit and the shift keeps the sign.
    const Case cases[] = {
        {"A == 0x20 && (HL) != 0", 1},
        {"a == 32 && (hl) == 6", 0},
        {"[0x4800] > 3", 1},
        {"{0x4800}", 0x1205},
        {"{SP}", 0x1234},
        {"[counter] + {counter} * 2", 5 + 0x1205 * 2},
        {"(IX+5)", 0x77},
        {"(IY - 2)", 0x66},
        {"(HL + 1)", 0x4801}, // not a register alone: a group
        {"$20 + 20h + 0b100 + 1_0", 0x20 + 0x20 + 4 + 10},
        {"0FFh", 255},
        {"ZF + CF * 2 + NF * 4 + SF * 8", 3},
        {"B * 256 + C == BC", 1},
        {"DE' == 0xBEEF && PC == loop", 1},
        {"loop2 - LOOP", 0x0E}, // case ignored where the name is not exact
        {"1 + 2 * 3 << 1", 14},
        {"(1 + 2) * 3", 9},
        {"7 / 2 + 7 % 2 + 7 / 0 + 7 % 0", 4},
        {"-1 < 0 && !0 && ~0 == -1", 1},
        {"0x80000000 >> 31", -1},
        {"6 & 3 | 8 ^ 1", 11},
        {"A = 0x20", 1},
        {"1 || 0 && 0", 1},
        {"3 >= 3 && 2 <= 1", 0},
    };
    for (const Case& k : cases) {
        ExpressionParse p = expression_parse(k.text, &symbols);
        // ASSERT, so that no expression is evaluated after a failed parse.
        ASSERT_TRUE(p.ok) << k.text << ": " << field_error_text(p.error);
        EXPECT_EQ(expression_eval(p.expression, c.z), k.value) << k.text;
    }
}

TEST(Expression, FaultsSayWhatAndWhere)
{
    const SymbolTable symbols = labels();
    struct Case {
        const char* text;
        Msg message;
        int32_t column;
        const char* word;
    };
    // Columns count from 1, and something missing at the end is reported one past the last
    // character: "A ==" has four, so column 5.
    const Case cases[] = {
        {"  ", Msg::expression_empty, 3, ""},
        {"A ==", Msg::expression_value_expected, 5, ""},
        {"A == (1", Msg::expression_missing_close, 8, ")"},
        {"[0x4800 > 3", Msg::expression_missing_close, 12, "]"},
        {"{HL", Msg::expression_missing_close, 4, "}"},
        {"A == score", Msg::expression_unknown_name, 6, "score"},
        {"0x1G", Msg::expression_bad_number, 1, ""},
        {"99999999999", Msg::expression_bad_number, 1, ""},
        {"A 3", Msg::expression_unexpected, 3, "3"},
        {"A == )", Msg::expression_value_expected, 6, ""},
        {"é == 1", Msg::expression_value_expected, 1, ""},
        {"1 == 1 é", Msg::expression_unexpected, 8, "é"},
    };
    for (const Case& k : cases) {
        ExpressionParse p = expression_parse(k.text, &symbols);
        ASSERT_FALSE(p.ok) << k.text;
        EXPECT_EQ(p.error.message, k.message) << k.text;
        EXPECT_EQ(p.error.column, k.column) << k.text;
        // The second field holds the word the message quotes; it stays empty for faults that quote
        // none.
        EXPECT_EQ(p.error.fields[1], k.word) << k.text;
    }
    // No labels at all: a label is unknown.
    EXPECT_EQ(expression_parse("loop", nullptr).error.message, Msg::expression_unknown_name);
    // Deep nesting and a deep stack are refused, not overflowed.
    EXPECT_EQ(expression_parse(std::string(200, '(') + "1" + std::string(200, ')'), nullptr)
                  .error.message,
              Msg::expression_too_complex);
    // Each of the 40 rounds leaves a "1+" waiting for its group, so operands pile up along with
    // the parentheses.
    std::string deep = "1";
    for (int i = 0; i < 40; ++i)
        deep = "1+(" + deep + ")";
    EXPECT_EQ(expression_parse(deep, nullptr).error.message, Msg::expression_too_complex);

    text_language = 1;
    EXPECT_EQ(field_error_text(expression_parse("A == (1", nullptr).error),
              "Column 8: \")\" is missing.");
    text_language = 0;
    EXPECT_EQ(field_error_text(expression_parse("A == score", nullptr).error),
              "Colonne 6 : « score » n'est ni un registre, ni un drapeau, ni une étiquette "
              "connue.");
}

TEST(Expression, ConstantFieldsTakeNumbersAndLabelsInRange)
{
    const SymbolTable symbols = labels();
    struct Case {
        const char* text;
        uint32_t limit;
        bool ok;
        uint32_t value;
        Msg message;
    };
    // The limit also picks the message: 0x10000 over 0xFFFF is a bad address, 0x100 over 0xFF a
    // bad port. Msg::window_title only fills the column in accepted rows, where no message is
    // compared.
    const Case cases[] = {
        {"loop+3", 0xFFFF, true, 0x5005, Msg::window_title},
        {"0xFFFF", 0xFFFF, true, 0xFFFF, Msg::window_title},
        {"0x10000", 0xFFFF, false, 0, Msg::address_out_of_range},
        {"-1", 0xFFFF, false, 0, Msg::address_out_of_range},
        {"0x100", 0xFF, false, 0, Msg::port_out_of_range},
        {"HL", 0xFFFF, false, 0, Msg::expression_not_constant},
        {"[0x4000]", 0xFFFF, false, 0, Msg::expression_not_constant},
        {"nowhere", 0xFFFF, false, 0, Msg::expression_unknown_name},
    };
    for (const Case& k : cases) {
        ConstantParse p = expression_constant(k.text, &symbols, k.limit);
        EXPECT_EQ(p.ok, k.ok) << k.text;
        if (k.ok)
            EXPECT_EQ(p.value, k.value) << k.text;
        else
            EXPECT_EQ(p.error.message, k.message) << k.text;
    }
    // The spaces around the number must not appear in the message.
    text_language = 1;
    EXPECT_EQ(field_error_text(expression_constant(" 0x10000 ", nullptr, 0xFFFF).error),
              "0x10000 is not an address (0 to 0xFFFF).");
    text_language = 0;
}

} // namespace
