// The version string, built from the date this file was compiled.
#include "text/version.h"

#include <cstring>

namespace {

// Month abbreviations as the compiler writes them, three letters each.
constexpr char kMonthNames[] = "JanFebMarAprMayJunJulAugSepOctNovDec";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool version_from_date(const char* date, char* out)
{
    std::strcpy(out, "0000.00.00");
    if (date == nullptr || std::strlen(date) != 11 || date[3] != ' ' || date[6] != ' ')
        return false;
    int month = 0;
    for (int m = 0; m < 12; ++m)
        if (std::strncmp(date, kMonthNames + 3 * m, 3) == 0)
            month = m + 1;
    char day[2] = {date[4] == ' ' ? '0' : date[4], date[5]};
    const char* year = date + 7;
    if (month == 0 || !is_digit(day[0]) || !is_digit(day[1]))
        return false;
    for (int i = 0; i < 4; ++i)
        if (!is_digit(year[i]))
            return false;
    const char result[kVersionSize] = {year[0], year[1], year[2], year[3], '.',
                                       static_cast<char>('0' + month / 10),
                                       static_cast<char>('0' + month % 10), '.', day[0], day[1], 0};
    std::memcpy(out, result, kVersionSize);
    return true;
}

const char* version_string()
{
    static char text[kVersionSize];
    if (text[0] == 0)
        version_from_date(__DATE__, text);
    return text;
}
