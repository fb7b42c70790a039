// Decoding the displayed page of the EF9345 into text.
#include "ef9345/screen_text.h"

#include "ef9345/ef9345.h"

namespace {

constexpr int kColumns = kEf9345Columns;
constexpr int kPlane = 0x800; // distance between the planes of one character

uint8_t vram_at(const Ef9345& ef9345, int offset)
{
    return ef9345.vram[offset & kVramMask];
}

// Whether display row `row` is shown (PAT bits 0, 1, 2) or drawn in the margin colour.
bool row_shown(const Ef9345& ef9345, int row)
{
    if (row == 0)
        return (ef9345.pat & 0x01) != 0;
    if (row <= 11)
        return (ef9345.pat & 0x02) != 0;
    return (ef9345.pat & 0x04) != 0;
}

// Offset in vram of display column `col` of display row `row`, origin included, with the
// renderer's own choice of memory row.
int cell_address(const Ef9345& ef9345, int col, int row)
{
    return ef9345.origin + col + 64 * ef9345_memory_row(ef9345, row);
}

char short_code_char(const Ef9345& ef9345, int m)
{
    const uint8_t attribute = vram_at(ef9345, m);
    const uint8_t code = vram_at(ef9345, m + kPlane);
    // Mosaic cells (attribute bit 7), delimiters and the sets in video memory (code bit 7).
    if ((attribute & 0x80) != 0 || (code & 0x80) != 0)
        return '.';
    return screen_text_char(code);
}

char long_code_char(const Ef9345& ef9345, int m)
{
    const uint8_t code = vram_at(ef9345, m);
    const uint8_t type = vram_at(ef9345, m + kPlane);
    const int set = type >> 4;
    // Quadrichrome (type bits 6-7 both set) and every set but the two built-in alphanumerics.
    if ((type & 0xC0) == 0xC0 || set > 1)
        return '.';
    return screen_text_char(code & 0x7F);
}

char col80_char(uint8_t code)
{
    return (code & 0x80) != 0 ? '.' : screen_text_char(code);
}

} // namespace

char screen_text_char(uint8_t code)
{
    return code >= 0x20 && code <= 0x7A ? static_cast<char>(code) : '.';
}

namespace {

// The accented letters and signs of the built-in set, by code 0x11-0x1D, in UTF-8.
constexpr const char* kAccented[] = {"î", "é", "ù", "ï", "ç", "û", "à",
                                     "â", "è", "ô", "ê", "£", "½"};
constexpr uint8_t kFirstAccented = 0x11;
constexpr uint8_t kLastAccented = 0x1D;

// The UTF-8 text of one display cell, from the same decoding as the plain rows: a character of
// the built-in set as itself, an accented letter as its UTF-8 bytes, a control code (no
// character in the cell) as a space, a glyph without a text form as '.'.
std::string utf8_cell(char plain, uint8_t code)
{
    if (plain != '.')
        return std::string(1, plain);
    if (const char* accented = screen_text_accented(code))
        return accented;
    return code < 0x20 ? " " : ".";
}

} // namespace

const char* screen_text_accented(uint8_t code)
{
    return code >= kFirstAccented && code <= kLastAccented ? kAccented[code - kFirstAccented]
                                                           : nullptr;
}

std::vector<std::string> screen_text_utf8_rows(const Ef9345& ef9345)
{
    std::vector<std::string> rows = screen_text_rows(ef9345);
    for (int row = 0; row < kTextRows; ++row) {
        if (!row_shown(ef9345, row))
            continue;
        std::string text;
        for (int col = 0; col < kColumns; ++col) {
            const int m = cell_address(ef9345, col, row);
            switch (ef9345.mode) {
            case Ef9345Mode::short40: {
                // A delimiter (code 100xxxxx) takes its cell and draws nothing in it.
                const uint8_t code = vram_at(ef9345, m + kPlane);
                const bool delimiter = (code & 0xE0) == 0x80;
                const bool glyph = (vram_at(ef9345, m) & 0x80) != 0 || (code & 0x80) != 0;
                text += delimiter ? " " : glyph ? "." : utf8_cell(short_code_char(ef9345, m), code);
                break;
            }
            case Ef9345Mode::long40: {
                const uint8_t type = vram_at(ef9345, m + kPlane);
                const bool glyph = (type & 0xC0) == 0xC0 || (type >> 4) > 1;
                text +=
                    glyph ? "." : utf8_cell(long_code_char(ef9345, m), vram_at(ef9345, m) & 0x7F);
                break;
            }
            case Ef9345Mode::col80:
                for (int half = 0; half < 2; ++half) {
                    const uint8_t code = vram_at(ef9345, m + half * kPlane);
                    text += (code & 0x80) != 0 ? "." : utf8_cell(col80_char(code), code);
                }
                break;
            }
        }
        rows[row] = text;
    }
    return rows;
}

std::vector<std::string> screen_text_rows(const Ef9345& ef9345)
{
    const bool wide = ef9345.mode == Ef9345Mode::col80;
    const size_t width = wide ? 2 * kColumns : kColumns;
    std::vector<std::string> rows(kTextRows, std::string(width, ' '));
    for (int row = 0; row < kTextRows; ++row) {
        if (!row_shown(ef9345, row))
            continue;
        std::string& text = rows[row];
        for (int col = 0; col < kColumns; ++col) {
            const int m = cell_address(ef9345, col, row);
            switch (ef9345.mode) {
            case Ef9345Mode::short40:
                text[col] = short_code_char(ef9345, m);
                break;
            case Ef9345Mode::long40:
                text[col] = long_code_char(ef9345, m);
                break;
            case Ef9345Mode::col80:
                text[2 * col] = col80_char(vram_at(ef9345, m));
                text[2 * col + 1] = col80_char(vram_at(ef9345, m + kPlane));
                break;
            }
        }
    }
    return rows;
}
