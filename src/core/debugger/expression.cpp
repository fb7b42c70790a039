// The expression parser (recursive descent, one function per precedence level, emitting
// postfix steps) and the evaluator (a fixed stack over the steps).
#include "debugger/expression.h"

#include <cctype>
#include <optional>
#include <string>

#include "debugger/fields.h"
#include "debugger/symbols.h"
#include "z80/z80.h"

namespace {

// Compiles a typed expression into postfix steps and computes them against a CPU state. The Parser
// methods share one position in the text and append a step after its operands have been appended;
// expression_eval then walks the steps with a small array as its stack. The parser tracks the
// stack depth while it appends and refuses an expression that needs more than kExpressionStackMax
// values, and the evaluator relies on that limit. A new kind of step therefore needs the same
// stack effect in emit and in expression_eval. expression_constant chains both halves for texts
// that must give a fixed number within a limit.
struct NamedRegister {
    const char* name;
    ExprRegister reg;
    bool wide; // 16 bits
};

// clang-format off
constexpr NamedRegister kRegisterNames[] = {
    {"A", ExprRegister::A, false},     {"F", ExprRegister::F, false},
    {"B", ExprRegister::B, false},     {"C", ExprRegister::C, false},
    {"D", ExprRegister::D, false},     {"E", ExprRegister::E, false},
    {"H", ExprRegister::H, false},     {"L", ExprRegister::L, false},
    {"I", ExprRegister::I, false},     {"R", ExprRegister::R, false},
    {"IXH", ExprRegister::IXH, false}, {"IXL", ExprRegister::IXL, false},
    {"IYH", ExprRegister::IYH, false}, {"IYL", ExprRegister::IYL, false},
    {"AF", ExprRegister::AF, true},    {"BC", ExprRegister::BC, true},
    {"DE", ExprRegister::DE, true},    {"HL", ExprRegister::HL, true},
    {"IX", ExprRegister::IX, true},    {"IY", ExprRegister::IY, true},
    {"SP", ExprRegister::SP, true},    {"PC", ExprRegister::PC, true},
    {"AF'", ExprRegister::AF_alt, true}, {"BC'", ExprRegister::BC_alt, true},
    {"DE'", ExprRegister::DE_alt, true}, {"HL'", ExprRegister::HL_alt, true},
};

// A flag name and the mask that the evaluator applies to F; the step yields 0 or 1, not the masked
// bit.
struct NamedFlag {
    const char* name;
    uint8_t bits;
};

// The two-letter names keep CF and HF distinct from the registers C and H. PF and VF share one
// bit.
constexpr NamedFlag kFlagNames[] = {
    {"SF", Z80_FLAG_S}, {"ZF", Z80_FLAG_Z}, {"HF", Z80_FLAG_H}, {"PF", Z80_FLAG_PV},
    {"VF", Z80_FLAG_PV}, {"NF", Z80_FLAG_N}, {"CF", Z80_FLAG_C},
};

// The binary operators by level, loosest first; longer spellings before their prefixes.
struct BinaryOperator {
    // Null in the unused slots of a level, which binary skips.
    const char* spelling;
    ExprOp op;
};

// Must equal the number of rows below: binary descends to unary when it reaches this level.
constexpr int kLevels = 10;
// The row index is the precedence level. Comparisons bind tighter than the bit operators, as in C,
// so A & 1 == 1 means A & (1 == 1).
constexpr BinaryOperator kLevelOperators[kLevels][4] = {
    {{"||", ExprOp::logic_or}},
    {{"&&", ExprOp::logic_and}},
    {{"|", ExprOp::bit_or}},
    {{"^", ExprOp::bit_xor}},
    {{"&", ExprOp::bit_and}},
    {{"==", ExprOp::equal}, {"!=", ExprOp::not_equal}, {"=", ExprOp::equal}},
    {{"<=", ExprOp::less_equal}, {">=", ExprOp::greater_equal}, {"<", ExprOp::less},
     {">", ExprOp::greater}},
    {{"<<", ExprOp::shl}, {">>", ExprOp::shr}},
    {{"+", ExprOp::add}, {"-", ExprOp::sub}},
    {{"*", ExprOp::mul}, {"/", ExprOp::div}, {"%", ExprOp::mod}},
};
// clang-format on

bool same_ignoring_case(std::string_view a, const char* b)
{
    // Only the typed side is converted to upper case, so the names in the tables must be written
    // in capitals.
    size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != b[i])
            return false;
    // Both must end together, otherwise "I" would match "IX".
    return i == a.size() && b[i] == '\0';
}

const NamedRegister* find_register(std::string_view name)
{
    for (const NamedRegister& r : kRegisterNames)
        if (same_ignoring_case(name, r.name))
            return &r;
    return nullptr;
}

bool is_name_start(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}

bool is_name_char(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}

// A digit's value in any base up to 16; 99 for a character that is none (above every base).
int digit_value(char c)
{
    // Returning 99 lets number_value reject bad characters and digits too large for the base with
    // a single comparison.
    const int v = debugger_hex_digit(c);
    return v < 0 ? 99 : v;
}

// digits in base, at most 32 bits; nullopt when empty, a digit is out of base or too large.
std::optional<uint32_t> number_value(std::string_view digits, uint32_t base)
{
    if (digits.empty())
        return std::nullopt;
    uint64_t v = 0;
    for (char c : digits) {
        if (c == '_')
            continue; // a digit separator: 0b1010_0101
        const uint32_t d = static_cast<uint32_t>(digit_value(c));
        if (d >= base)
            return std::nullopt;
        // The limit is checked after each digit, so v is at most 0xFFFFFFFF before the
        // multiplication and the 64-bit product cannot overflow.
        v = v * base + d;
        if (v > 0xFFFFFFFFull)
            return std::nullopt;
    }
    return static_cast<uint32_t>(v);
}

// The word as a number: 0x.., ..h, 0b.., or decimal.
std::optional<uint32_t> read_number(std::string_view word)
{
    // The suffix is tested before the prefixes, so "0b1h" is hexadecimal 0xB1 and not binary. The
    // length test keeps a lone "h" from becoming an empty number.
    if (word.size() > 1 && (word.back() == 'h' || word.back() == 'H'))
        return number_value(word.substr(0, word.size() - 1), 16);
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X'))
        return number_value(word.substr(2), 16);
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'b' || word[1] == 'B'))
        return number_value(word.substr(2), 2);
    return number_value(word, 10);
}

// Serves for one run: the steps are moved out into the result. It holds only a view of the text
// and a pointer to the symbols, so both must outlive it.
class Parser {
public:
    Parser(std::string_view text, const SymbolTable* symbols) : text_(text), symbols_(symbols) {}

    ExpressionParse run()
    {
        ExpressionParse result;
        skip_spaces();
        if (at_end()) {
            fail(Msg::expression_empty, pos_);
        } else if (binary(0)) {
            skip_spaces();
            // A complete expression may be followed only by spaces. In "1 2" the parse succeeds at
            // 1 and the error points at 2.
            if (!at_end())
                fail(Msg::expression_unexpected, pos_, token_at(pos_));
        }
        if (failed_)
            result.error = error_;
        else if (max_depth_ > kExpressionStackMax)
            result.error.message = Msg::expression_too_complex;
        else {
            result.ok = true;
            result.expression.steps = std::move(steps_);
            result.expression.constant = constant_;
        }
        return result;
    }

private:
    std::string_view text_;
    const SymbolTable* symbols_;
    size_t pos_ = 0;
    std::vector<ExprStep> steps_;
    int32_t depth_ = 0;     // values on the evaluation stack after the steps so far
    int32_t max_depth_ = 0; // the most of them at any step
    int32_t nesting_ = 0;   // brackets open
    // Labels are emitted as numbers, so an expression made of labels and numbers stays constant.
    bool constant_ = true;
    bool failed_ = false;
    FieldError error_;

    bool at_end() const { return pos_ >= text_.size(); }

    void skip_spaces()
    {
        while (!at_end() && std::isspace(static_cast<unsigned char>(text_[pos_])))
            ++pos_;
    }

    // The column of a byte offset, counting characters (UTF-8 continuation bytes are not).
    int32_t column(size_t offset) const
    {
        // Columns start at 1. With a two-byte character first, the character at byte offset 2 is
        // in column 2.
        int32_t c = 1;
        for (size_t i = 0; i < offset && i < text_.size(); ++i)
            c += (static_cast<unsigned char>(text_[i]) & 0xC0) != 0x80;
        return c;
    }

    // What stands at offset: a name or number whole, else one character.
    std::string token_at(size_t offset) const
    {
        size_t end = offset;
        while (end < text_.size() && is_name_char(text_[end]))
            ++end;
        // Taking one byte guarantees a token that is not empty; the next loop adds its UTF-8
        // continuation bytes so that the message never holds half a character.
        if (end == offset)
            end = offset + 1;
        while (end < text_.size() && (static_cast<unsigned char>(text_[end]) & 0xC0) == 0x80)
            ++end;
        return std::string(text_.substr(offset, end - offset));
    }

    // Keeps the first error and ignores later ones. The result is always false, so a parsing
    // method can report and give up in one return statement.
    bool fail(Msg message, size_t offset, std::string word = {})
    {
        if (!failed_) {
            failed_ = true;
            error_.message = message;
            error_.column = column(offset);
            error_.fields[0] = std::to_string(error_.column);
            error_.fields[1] = std::move(word);
        }
        return false;
    }

    // Every step goes through here, which keeps depth_, max_depth_ and constant_ in line with the
    // list. For 1+2*3 the depth goes 1, 2, 3, 2, 1, so the evaluator needs three slots.
    void emit(ExprOp op, int32_t value = 0)
    {
        steps_.push_back({op, value});
        switch (op) {
        case ExprOp::number:
        case ExprOp::reg8:
        case ExprOp::reg16:
        case ExprOp::flag:
            ++depth_;
            break;
        // These replace the value on top of the stack, so the depth does not change.
        case ExprOp::byte_at:
        case ExprOp::word_at:
        case ExprOp::negate:
        case ExprOp::logic_not:
        case ExprOp::bit_not:
            break;
        default:
            --depth_; // a binary operator takes two values and leaves one
            break;
        }
        // Any step that reads the machine makes the expression depend on its state, even a memory
        // read at a fixed address.
        if (op == ExprOp::reg8 || op == ExprOp::reg16 || op == ExprOp::flag ||
            op == ExprOp::byte_at || op == ExprOp::word_at)
            constant_ = false;
        if (depth_ > max_depth_)
            max_depth_ = depth_;
    }

    // Advances pos_ only on a match. The doubling test matters because tighter levels look first:
    // in A&&B the "&" level must decline so that the looser "&&" level can take both characters.
    bool match(const char* spelling)
    {
        const std::string_view s(spelling);
        if (text_.substr(pos_, s.size()) != s)
            return false;
        // "&" is not the start of "&&", nor "|" of "||", nor "<" of "<<", nor "=" of "==".
        if (s.size() == 1 && pos_ + 1 < text_.size() && text_[pos_ + 1] == s[0] &&
            (s[0] == '&' || s[0] == '|' || s[0] == '<' || s[0] == '>' || s[0] == '='))
            return false;
        pos_ += s.size();
        return true;
    }

    // Parses operands of the next tighter level joined by operators of this one. The loop makes
    // operators group to the left: 8-3-2 emits 8, 3, sub, 2, sub and gives 3.
    bool binary(int level)
    {
        if (level == kLevels)
            return unary();
        if (!binary(level + 1))
            return false;
        for (;;) {
            skip_spaces();
            const BinaryOperator* found = nullptr;
            for (const BinaryOperator& o : kLevelOperators[level]) {
                if (o.spelling != nullptr && match(o.spelling)) {
                    found = &o;
                    break;
                }
            }
            if (found == nullptr)
                return true;
            if (!binary(level + 1))
                return false;
            // Emitted after the right operand, which is what puts the steps in postfix order.
            emit(found->op);
        }
    }

    // Prefix operators bind tighter than any binary one, so -A+1 is (-A)+1. With several in a row
    // the one nearest the operand is emitted first, since each waits for its operand.
    bool unary()
    {
        skip_spaces();
        if (at_end())
            return fail(Msg::expression_value_expected, pos_);
        const char c = text_[pos_];
        ExprOp op;
        switch (c) {
        case '!':
            op = ExprOp::logic_not;
            break;
        case '~':
            op = ExprOp::bit_not;
            break;
        case '-':
            op = ExprOp::negate;
            break;
        case '+':
            ++pos_;
            // A plus sign emits no step, but it still counts as nesting.
            return nested([this] { return unary(); });
        default:
            return primary();
        }
        ++pos_;
        if (!nested([this] { return unary(); }))
            return false;
        emit(op);
        return true;
    }

    // Runs inner one nesting level deeper. Brackets and prefix operators both recurse through
    // here, so the limit also bounds the parser's own call depth for a long run of "-" or "(".
    template <class F>
    bool nested(F inner)
    {
        if (++nesting_ > kExpressionNestingMax) {
            error_.message = Msg::expression_too_complex;
            failed_ = true;
            return false;
        }
        const bool ok = inner();
        --nesting_;
        return ok;
    }

    // Handles the three bracket kinds. ExprOp::number as then means no extra step, since round
    // brackets leave the inner value as it is; the other kinds append the memory read that uses
    // this value as its address.
    bool bracketed(char close, ExprOp then)
    {
        ++pos_;
        if (!nested([this] { return binary(0); }))
            return false;
        skip_spaces();
        if (at_end() || text_[pos_] != close)
            return fail(Msg::expression_missing_close, pos_, std::string(1, close));
        ++pos_;
        if (then != ExprOp::number)
            emit(then);
        return true;
    }

    // `(rr)`, `(IX+n)`, `(IY-n)`: the byte at a register, as Z80 assembly writes it. Leaves
    // pos_ alone and returns false when the bracket is not of that form.
    bool register_indirect()
    {
        // Looks ahead with its own position, and nothing is emitted until the whole form has
        // matched, so primary can parse the same bracket again as ordinary arithmetic.
        size_t p = pos_ + 1;
        auto skip = [&] {
            while (p < text_.size() && std::isspace(static_cast<unsigned char>(text_[p])))
                ++p;
        };
        skip();
        const size_t name_start = p;
        while (p < text_.size() && is_name_char(text_[p]))
            ++p;
        const NamedRegister* r = find_register(text_.substr(name_start, p - name_start));
        // The excluded names are still valid in brackets, but as plain values: (PC) is the value
        // of PC, and (HL') is the value of the alternate pair, while (HL) reads memory.
        if (r == nullptr || !r->wide || r->reg == ExprRegister::AF || r->reg == ExprRegister::PC ||
            (p < text_.size() && text_[p] == '\''))
            return false;
        skip();
        int32_t displacement = 0;
        bool has_displacement = false;
        // Only the index registers take a displacement. (HL+1) is refused here and becomes the sum
        // HL+1, not a memory read.
        if (p < text_.size() && (text_[p] == '+' || text_[p] == '-') &&
            (r->reg == ExprRegister::IX || r->reg == ExprRegister::IY)) {
            const bool minus = text_[p] == '-';
            ++p;
            skip();
            const size_t number_start = p;
            while (p < text_.size() && is_name_char(text_[p]))
                ++p;
            std::optional<uint32_t> n = read_number(text_.substr(number_start, p - number_start));
            // The missing number is ruled out first, because number_start may then be the end of
            // the text. The digit test leaves (IX+B) to ordinary arithmetic.
            if (!n || number_start == p ||
                !std::isdigit(static_cast<unsigned char>(text_[number_start])))
                return false;
            displacement = minus ? -static_cast<int32_t>(*n) : static_cast<int32_t>(*n);
            has_displacement = true;
            skip();
        }
        // Anything after the displacement also refuses the form: (IX+1+2) is the sum IX+3, not a
        // byte.
        if (p >= text_.size() || text_[p] != ')')
            return false;
        pos_ = p + 1;
        emit(ExprOp::reg16, static_cast<int32_t>(r->reg));
        if (has_displacement) {
            // The sign is already in the displacement, so (IY-3) adds -3 and one operator serves
            // both signs.
            emit(ExprOp::number, displacement);
            emit(ExprOp::add);
        }
        emit(ExprOp::byte_at);
        return true;
    }

    // Tells the operand kinds apart by their first character. A number must begin with a digit or
    // "$", so FFh is looked up as a name while 0FFh is 255.
    bool primary()
    {
        const size_t start = pos_;
        const char c = text_[pos_];
        if (c == '(') {
            if (register_indirect())
                return true;
            return bracketed(')', ExprOp::number);
        }
        if (c == '[')
            return bracketed(']', ExprOp::byte_at);
        if (c == '{')
            return bracketed('}', ExprOp::word_at);
        if (c == '$') {
            ++pos_;
            while (!at_end() && is_name_char(text_[pos_]))
                ++pos_;
            std::optional<uint32_t> n = number_value(text_.substr(start + 1, pos_ - start - 1), 16);
            if (!n)
                return fail(Msg::expression_bad_number, start);
            emit(ExprOp::number, static_cast<int32_t>(*n));
            return true;
        }
        if (std::isdigit(static_cast<unsigned char>(c))) {
            while (!at_end() && is_name_char(text_[pos_]))
                ++pos_;
            std::optional<uint32_t> n = read_number(text_.substr(start, pos_ - start));
            if (!n)
                return fail(Msg::expression_bad_number, start);
            emit(ExprOp::number, static_cast<int32_t>(*n));
            return true;
        }
        if (is_name_start(c)) {
            while (!at_end() && is_name_char(text_[pos_]))
                ++pos_;
            std::string_view name = text_.substr(start, pos_ - start);
            // The quote is not a name character, so it is examined separately and consumed only
            // when the quoted name is a register. Every quoted name in the table is a 16-bit pair,
            // hence reg16.
            if (!at_end() && text_[pos_] == '\'') {
                std::string alternate(name);
                alternate += '\'';
                const NamedRegister* r = find_register(alternate);
                if (r != nullptr) {
                    ++pos_;
                    emit(ExprOp::reg16, static_cast<int32_t>(r->reg));
                    return true;
                }
            }
            // Registers come first, then flags, then labels, so a label named like a register or
            // flag cannot be reached by that name.
            if (const NamedRegister* r = find_register(name)) {
                emit(r->wide ? ExprOp::reg16 : ExprOp::reg8, static_cast<int32_t>(r->reg));
                return true;
            }
            for (const NamedFlag& f : kFlagNames) {
                if (same_ignoring_case(name, f.name)) {
                    emit(ExprOp::flag, f.bits);
                    return true;
                }
            }
            std::optional<uint16_t> address;
            if (symbols_ != nullptr)
                address = symbol_address(*symbols_, name);
            if (!address)
                return fail(Msg::expression_unknown_name, start, std::string(name));
            // The address is fixed at parse time; later changes to the symbol table do not affect
            // an expression already parsed.
            emit(ExprOp::number, *address);
            return true;
        }
        return fail(Msg::expression_value_expected, start);
    }
};

// The step stores the register as a plain integer, so it is cast back to the enumeration; a value
// outside it reads as 0.
int32_t read_register(const Vg5000Cpu& z, int32_t which)
{
    switch (static_cast<ExprRegister>(which)) {
    case ExprRegister::A:
        return z.A;
    case ExprRegister::F:
        return z.F;
    case ExprRegister::B:
        return z.B;
    case ExprRegister::C:
        return z.C;
    case ExprRegister::D:
        return z.D;
    case ExprRegister::E:
        return z.E;
    case ExprRegister::H:
        return z.H;
    case ExprRegister::L:
        return z.L;
    case ExprRegister::I:
        return z.I;
    case ExprRegister::R:
        return z.R;
    case ExprRegister::IXH:
        return z.IXh;
    case ExprRegister::IXL:
        return z.IXl;
    case ExprRegister::IYH:
        return z.IYh;
    case ExprRegister::IYL:
        return z.IYl;
    case ExprRegister::AF:
        return z.AF;
    case ExprRegister::BC:
        return z.BC;
    case ExprRegister::DE:
        return z.DE;
    case ExprRegister::HL:
        return z.HL;
    case ExprRegister::IX:
        return z.IX;
    case ExprRegister::IY:
        return z.IY;
    case ExprRegister::SP:
        return z.SP;
    case ExprRegister::PC:
        return z.PC;
    case ExprRegister::AF_alt:
        return z.AF_alt;
    case ExprRegister::BC_alt:
        return z.BC_alt;
    case ExprRegister::DE_alt:
        return z.DE_alt;
    case ExprRegister::HL_alt:
        return z.HL_alt;
    }
    return 0;
}

// Arithmetic is done on unsigned values, where overflow wraps by definition, and converted back
// here: 0xFFFFFFFF becomes -1.
int32_t wrap(uint32_t v)
{
    return static_cast<int32_t>(v);
}

} // namespace

ExpressionParse expression_parse(std::string_view text, const SymbolTable* symbols)
{
    return Parser(text, symbols).run();
}

// Expects the steps of a successful parse: operators take their operands from the stack without
// testing that they are there. Steps that push or replace a value use continue; the binary ones
// fall through to the second switch.
int32_t expression_eval(const Expression& expression, const Vg5000Cpu& z)
{
    int32_t stack[kExpressionStackMax];
    int32_t n = 0;
    for (const ExprStep& s : expression.steps) {
        switch (s.op) {
        case ExprOp::number:
            stack[n++] = s.value;
            continue;
        case ExprOp::reg8:
        case ExprOp::reg16:
            stack[n++] = read_register(z, s.value);
            continue;
        case ExprOp::flag:
            stack[n++] = (z.F & s.value) != 0;
            continue;
        case ExprOp::byte_at:
            // The address is cut to 16 bits, so 0x10000 reads address 0 and -1 reads 0xFFFF.
            stack[n - 1] = Vg5000Cpu::read(z, static_cast<uint16_t>(stack[n - 1]));
            continue;
        case ExprOp::word_at: {
            const uint16_t a = static_cast<uint16_t>(stack[n - 1]);
            // Low byte first, as the Z80 stores words. The second address wraps too: a word at
            // 0xFFFF takes its high byte from 0x0000.
            stack[n - 1] =
                Vg5000Cpu::read(z, a) | (Vg5000Cpu::read(z, static_cast<uint16_t>(a + 1)) << 8);
            continue;
        }
        case ExprOp::negate:
            stack[n - 1] = wrap(0u - static_cast<uint32_t>(stack[n - 1]));
            continue;
        case ExprOp::logic_not:
            stack[n - 1] = stack[n - 1] == 0;
            continue;
        case ExprOp::bit_not:
            stack[n - 1] = ~stack[n - 1];
            continue;
        default:
            break;
        }
        // The right operand was pushed last, so it comes off first. The left one stays in its
        // slot, which the result overwrites.
        const int32_t b = stack[--n];
        const int32_t a = stack[n - 1];
        const uint32_t ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
        int32_t r = 0;
        switch (s.op) {
        case ExprOp::mul:
            r = wrap(ua * ub);
            break;
        case ExprOp::div:
            // Division by zero gives 0, so an expression cannot stop the program. INT32_MIN / -1
            // does not fit in 32 bits and gives 0 too. Other quotients round toward zero: -7 / 2
            // is -3, and -7 % 2 is -1.
            r = b == 0 || (a == INT32_MIN && b == -1) ? 0 : a / b;
            break;
        case ExprOp::mod:
            r = b == 0 || (a == INT32_MIN && b == -1) ? 0 : a % b;
            break;
        case ExprOp::add:
            r = wrap(ua + ub);
            break;
        case ExprOp::sub:
            r = wrap(ua - ub);
            break;
        case ExprOp::shl:
            // Shifting by 32 or more is undefined in C++, so only the low five bits of the count
            // are used: a shift by 33 shifts by 1.
            r = wrap(ua << (ub & 31));
            break;
        case ExprOp::shr:
            // Shifts the signed value, so the sign is kept: -8 >> 1 is -4.
            r = a >> (ub & 31);
            break;
        case ExprOp::less:
            r = a < b;
            break;
        case ExprOp::less_equal:
            r = a <= b;
            break;
        case ExprOp::greater:
            r = a > b;
            break;
        case ExprOp::greater_equal:
            r = a >= b;
            break;
        case ExprOp::equal:
            r = a == b;
            break;
        case ExprOp::not_equal:
            r = a != b;
            break;
        case ExprOp::bit_and:
            r = a & b;
            break;
        case ExprOp::bit_xor:
            r = a ^ b;
            break;
        case ExprOp::bit_or:
            r = a | b;
            break;
        case ExprOp::logic_and:
            // Both sides have already been computed, so there is no short circuit; a memory read
            // on the right takes place even when the left side is 0.
            r = a != 0 && b != 0;
            break;
        case ExprOp::logic_or:
            r = a != 0 || b != 0;
            break;
        default:
            break;
        }
        stack[n - 1] = r;
    }
    // An expression without steps evaluates to 0.
    return n > 0 ? stack[n - 1] : 0;
}

// Accepts values from 0 to limit inclusive. A syntax error is passed on with its column, while the
// two refusals made here set no column.
ConstantParse expression_constant(std::string_view text, const SymbolTable* symbols, uint32_t limit)
{
    ConstantParse result;
    ExpressionParse p = expression_parse(text, symbols);
    if (!p.ok) {
        result.error = p.error;
        return result;
    }
    if (!p.expression.constant) {
        result.error.message = Msg::expression_not_constant;
        return result;
    }
    // No step of a constant expression looks at the CPU, so a blank one is enough for the
    // evaluator's parameter.
    const Vg5000Cpu unused{};
    const int32_t v = expression_eval(p.expression, unused);
    // The sign is tested before the cast, which would turn -1 into 0xFFFFFFFF and let it through
    // under the largest limit.
    if (v < 0 || static_cast<uint32_t>(v) > limit) {
        // The size of the limit selects the wording: with limit 0xFF, the text 0x100 gets the port
        // message, and with limit 0xFFFF, 0x10000 gets the address one.
        result.error.message = limit <= 0xFF ? Msg::port_out_of_range : Msg::address_out_of_range;
        std::string_view shown = text;
        while (!shown.empty() && std::isspace(static_cast<unsigned char>(shown.front())))
            shown.remove_prefix(1);
        while (!shown.empty() && std::isspace(static_cast<unsigned char>(shown.back())))
            shown.remove_suffix(1);
        result.error.fields[0] = std::string(shown);
        return result;
    }
    result.ok = true;
    result.value = static_cast<uint32_t>(v);
    return result;
}
