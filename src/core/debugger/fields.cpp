// Hexadecimal values of the debugger's edit fields.
#include "debugger/fields.h"

namespace {

bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

int32_t debugger_read_field(const char* text, int32_t max_chars)
{
    if (text == nullptr)
        return 0;
    int32_t end = 0;
    while (end < max_chars && text[end] != '\0')
        ++end;
    int32_t i = 0;
    while (i < end && is_space(text[i]))
        ++i;
    bool negative = false;
    if (i < end && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // "0x" counts as a prefix only when a digit follows; otherwise the 0 is the number.
    if (i + 2 < end && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        debugger_hex_digit(text[i + 2]) >= 0)
        i += 2;
    uint32_t value = 0; // wraps rather than overflows on an over-long field
    while (i < end && debugger_hex_digit(text[i]) >= 0) {
        value = value * 16 + static_cast<uint32_t>(debugger_hex_digit(text[i]));
        ++i;
    }
    return static_cast<int32_t>(negative ? 0u - value : value);
}

int32_t debugger_read_address(const char* text)
{
    return debugger_read_field(text, DEBUGGER_ADDRESS_CHARS) & 0xFFFF;
}

int32_t debugger_read_byte(const char* text)
{
    return debugger_read_field(text, DEBUGGER_BYTE_CHARS) & 0xFF;
}

int debugger_hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
