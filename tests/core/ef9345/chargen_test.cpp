// Character generator image and accented sets: glyph layout, the glyphs the chip fixes, the
// shape rules of the drawn alphanumerics, mosaics and line drawing by rule, the accent overlays
// and the fixed entries of the set table.
#include "ef9345/chargen.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ef9345/ef9345.h"
#include "support/test_machine.h"

namespace {

using Lines = std::array<uint8_t, kGlyphLines>;

uint8_t line_of(const uint8_t* set, int code, int line)
{
    return set[glyph_offset(code, line)];
}

Lines glyph_of(const uint8_t* set, int code)
{
    Lines lines{};
    for (int i = 0; i < kGlyphLines; ++i)
        lines[i] = line_of(set, code, i);
    return lines;
}

const uint8_t* block(int start)
{
    return chargen + start;
}

std::string hex(const Lines& lines)
{
    std::string s;
    char buf[4];
    for (uint8_t b : lines) {
        std::snprintf(buf, sizeof buf, "%02X ", b);
        s += buf;
    }
    return s;
}

struct GlyphCase {
    int code;
    Lines lines;
};

void expect_glyphs(const uint8_t* set, const std::vector<GlyphCase>& cases)
{
    for (const GlyphCase& c : cases)
        EXPECT_EQ(hex(glyph_of(set, c.code)), hex(c.lines)) << "code 0x" << std::hex << c.code;
}

TEST(ChargenLayout, OffsetOfCodeAndLine)
{
    struct Case {
        int code, line, offset;
    };
    // clang-format off
    const Case cases[] = {
        {0x00, 0, 0x000}, {0x03, 0, 0x003}, {0x04, 0, 0x040}, {0x01, 1, 0x005},
        {0x41, 1, 0x405}, {0x7F, 15, 0x7FF}, {0x7C, 9, 0x7E4},
        {0xC1, 1, 0x405},   // bit 7 of a code does not count
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(glyph_offset(c.code, c.line), c.offset) << c.code << " line " << c.line;
    static_assert(sizeof chargen == 8192);
    EXPECT_EQ(chargen[0x405], 0x1C); // capital A, line 1, read straight from the image
    EXPECT_EQ(chargen[0x409], 0x22); // capital A, line 2
}

TEST(ChargenBlock0, GlyphsFixedByTheChip)
{
    expect_glyphs(block(kChargenAlphanumeric),
                  {
                      {0x41, {0x00, 0x1C, 0x22, 0x22, 0x22, 0x3E, 0x22, 0x22, 0x00, 0x00}},
                      {0x5E, {0x00, 0x08, 0x1C, 0x2A, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08}},
                      {0x5F, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF}},
                      {0x60, {0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00}},
                      {0x7B, {0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01}},
                      {0x7C, {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08}},
                      {0x7D, {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}},
                      {0x7E, {0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
                      {0x7F, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
                      {0x20, {}},
                  });
}

// Letters and digits sit in the 5 x 7 matrix (pixels 1-5, lines 1-7; 80-column mode shows only
// pixels 0-5); only g j p q y reach lines 8-9; capitals and digits use the full height,
// lower-case letters the lines 3-7 and only the tall ones reach up to lines 1-2.
TEST(ChargenBlock0, LettersAndDigitsStayInTheirMatrix)
{
    const std::string descenders = "gjpqy";
    const std::string tall_lower = "bdfhijklt";
    std::string chars;
    for (char c = '0'; c <= '9'; ++c)
        chars += c;
    for (char c = 'A'; c <= 'Z'; ++c)
        chars += c;
    for (char c = 'a'; c <= 'z'; ++c)
        chars += c;
    for (char c : chars) {
        Lines g = glyph_of(block(kChargenAlphanumeric), c);
        SCOPED_TRACE(std::string("glyph ") + c + ": " + hex(g));
        EXPECT_EQ(g[0], 0);
        for (uint8_t b : g)
            EXPECT_EQ(b & 0xC1, 0) << "pixel 0, 6 or 7 set";
        bool low = (g[8] | g[9]) != 0;
        EXPECT_EQ(low, descenders.find(c) != std::string::npos);
        bool lower = c >= 'a';
        bool top = (g[1] | g[2]) != 0;
        if (!lower) {
            EXPECT_NE(g[1], 0);
            EXPECT_NE(g[7], 0);
        } else {
            EXPECT_EQ(top, tall_lower.find(c) != std::string::npos);
            for (int i = 3; i <= 7; ++i)
                EXPECT_NE(g[i], 0) << "line " << i;
        }
    }
}

TEST(ChargenBlock0, PunctuationTailsAndDiagonals)
{
    const uint8_t* set = block(kChargenAlphanumeric);
    for (int c : {',', ';'})
        EXPECT_TRUE(line_of(set, c, 8) && line_of(set, c, 9)) << char(c);
    for (int c : {'.', ':'})
        EXPECT_EQ(line_of(set, c, 8) | line_of(set, c, 9), 0) << char(c);

    // The slash runs from the top-right corner to the bottom-left one, one pixel a line, never
    // stepping back; the backslash is its mirror image.
    int previous = 8;
    for (int i = 0; i < kGlyphLines; ++i) {
        uint8_t b = line_of(set, '/', i);
        ASSERT_EQ(__builtin_popcount(b), 1) << "line " << i;
        int pixel = __builtin_ctz(b);
        EXPECT_LE(pixel, previous);
        previous = pixel;
        uint8_t mirrored = line_of(set, '\\', i);
        EXPECT_EQ(mirrored, 1 << (7 - pixel)) << "line " << i;
    }
    EXPECT_EQ(line_of(set, '/', 0), 0x80);
    EXPECT_EQ(line_of(set, '/', 9), 0x01);
}

// The accented letters of codes 0x00-0x1F: accent on lines 1-2 (a cedilla on lines 8-9 instead),
// the letter below it, nothing outside pixels 1-5.
TEST(ChargenBlock0, AccentedLettersKeepTheirAccentRows)
{
    const uint8_t* set = block(kChargenAlphanumeric);
    const int accented[] = {0x01, 0x02, 0x04, 0x06, 0x07, 0x08, 0x09, 0x0B, 0x0D,
                            0x12, 0x13, 0x14, 0x16, 0x17, 0x19, 0x1B, 0x1F};
    const int cedilla[] = {0x05, 0x15};
    for (int c : accented) {
        Lines g = glyph_of(set, c);
        SCOPED_TRACE("code " + std::to_string(c) + ": " + hex(g));
        EXPECT_NE(g[1], 0);
        EXPECT_EQ(g[0] | g[8] | g[9], 0);
        for (int i = 3; i <= 7; ++i)
            EXPECT_NE(g[i], 0) << "line " << i;
        for (uint8_t b : g)
            EXPECT_EQ(b & 0xC1, 0);
    }
    for (int c : cedilla) {
        Lines g = glyph_of(set, c);
        SCOPED_TRACE("code " + std::to_string(c) + ": " + hex(g));
        EXPECT_EQ(g[0] | g[1] | g[2], 0);
        EXPECT_TRUE(g[8] && g[9]);
    }
}

// é è à ù ë ç drawn in block 0 look exactly like the same letters in the accented sets.
TEST(ChargenBlock0, AccentedLettersMatchTheAccentedSets)
{
    ef9345_build_charsets(ef9345, ef9345_charsets);
    const uint8_t* a0 = accent_sets;
    const uint8_t* b0 = accent_sets + 2 * kGlyphSetSize;
    struct Case {
        int code;           // in block 0
        const uint8_t* set; // accented set
        int quarter;        // quarter carrying the accent
        char letter;
    };
    const Case cases[] = {
        {0x12, a0, 2, 'e'}, {0x19, a0, 3, 'e'}, {0x17, a0, 3, 'a'},
        {0x08, a0, 3, 'u'}, {0x13, b0, 2, 'e'}, {0x15, b0, 3, 'c'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hex(glyph_of(block(kChargenAlphanumeric), c.code)),
                  hex(glyph_of(c.set, c.quarter * 32 + (c.letter - 0x60))))
            << "code " << c.code;
}

TEST(ChargenBlock0, GlyphsAreDistinct)
{
    const uint8_t* set = block(kChargenAlphanumeric);
    for (int a = 0; a < kGlyphCodes; ++a)
        for (int b = a + 1; b < kGlyphCodes; ++b)
            EXPECT_NE(glyph_of(set, a), glyph_of(set, b)) << a << " and " << b;
}

TEST(ChargenImage, CopyBlockAndUndisplayedLines)
{
    EXPECT_EQ(std::memcmp(chargen + kChargenCopy, chargen + kChargenAlphanumeric, kGlyphSetSize),
              0);
    for (int start = 0; start < kChargenSize; start += kGlyphSetSize)
        for (int code = 0; code < kGlyphCodes; ++code)
            for (int line = kGlyphLines; line < 16; ++line)
                EXPECT_EQ(line_of(chargen + start, code, line), 0)
                    << "block " << start / kGlyphSetSize << " code " << code << " line " << line;
}

TEST(ChargenMosaic, BlocksByRule)
{
    expect_glyphs(block(kChargenMosaic),
                  {
                      // separated: columns at pixels 1-3 / 5-7, rows at lines 0-1, 3-5, 7-8
                      {0, {}},
                      {1, {0x0E, 0x0E, 0, 0, 0, 0, 0, 0, 0, 0}},
                      {2, {0xE0, 0xE0, 0, 0, 0, 0, 0, 0, 0, 0}},
                      {0x24, {0, 0, 0, 0x0E, 0x0E, 0x0E, 0, 0xE0, 0xE0, 0}},
                      {0x18, {0, 0, 0, 0xE0, 0xE0, 0xE0, 0, 0x0E, 0x0E, 0}},
                      {63, {0xEE, 0xEE, 0, 0xEE, 0xEE, 0xEE, 0, 0xEE, 0xEE, 0}},
                      // contiguous: columns at pixels 0-3 / 4-7, rows at lines 0-2, 3-6, 7-9
                      {64, {}},
                      {64 + 0x12, {0xF0, 0xF0, 0xF0, 0, 0, 0, 0, 0x0F, 0x0F, 0x0F}},
                      {64 + 0x0C, {0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0}},
                      {64 + 0x29, {0x0F, 0x0F, 0x0F, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0}},
                      {127, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
                  });
}

TEST(ChargenLineDrawing, ElementsCombine)
{
    const uint8_t* set = block(kChargenLineDrawing);
    expect_glyphs(
        set,
        {
            {0, {}},
            {1, {0x18, 0x30, 0x20, 0x60, 0xC0, 0x80, 0, 0, 0, 0}},                // one arc
            {0x05, {0x18, 0x30, 0x20, 0x60, 0xC1, 0x83, 0x06, 0x04, 0x0C, 0x18}}, // arcs 0 and 2
            {0x0F, {0x18, 0x3C, 0x24, 0x66, 0xC3, 0xC3, 0x66, 0x24, 0x3C, 0x18}}, // circle
            {16, {}},
            {16 + 1, {0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0, 0, 0, 0}}, // up
            {16 + 2, {0, 0, 0, 0, 0xF8, 0xF8, 0, 0, 0, 0}},             // right
            {16 + 8, {0, 0, 0, 0, 0x1F, 0x1F, 0, 0, 0, 0}},             // left
            {16 + 6, {0, 0, 0, 0, 0xF8, 0xF8, 0x18, 0x18, 0x18, 0x18}}, // right and down
            {16 + 0x0F, {0x18, 0x18, 0x18, 0x18, 0xFF, 0xFF, 0x18, 0x18, 0x18, 0x18}}, // cross
        });
    for (int code = 32; code < kGlyphCodes; ++code)
        EXPECT_EQ(glyph_of(set, code), glyph_of(set, code & 31)) << code;
}

// Every quarter of every accented set shows codes 0x60-0x7F of block 0 with its accent ORed
// over lines 1-2 (A: none, bar, acute, grave; B: none, dot, diaeresis) or 8-9 (B cedilla).
TEST(AccentSets, QuartersCarryTheirAccent)
{
    struct Overlay {
        int line;
        uint8_t bits;
    };
    const std::vector<Overlay> accents[2][4] = {
        {{}, {{1, 0x1C}}, {{1, 0x10}, {2, 0x08}}, {{1, 0x04}, {2, 0x08}}},
        {{}, {{1, 0x08}}, {{1, 0x14}}, {{8, 0x08}, {9, 0x04}}},
    };
    ef9345_build_charsets(ef9345, ef9345_charsets);
    for (int set = 0; set < 4; ++set) {
        const uint8_t* s = accent_sets + set * kGlyphSetSize;
        for (int code = 0; code < kGlyphCodes; ++code) {
            for (int line = 0; line < 16; ++line) {
                uint8_t expected = line_of(chargen, 0x60 + (code & 31), line);
                for (const Overlay& o : accents[set / 2][code >> 5])
                    if (o.line == line)
                        expected |= o.bits;
                EXPECT_EQ(line_of(s, code, line), expected)
                    << "set " << set << " code " << code << " line " << line;
            }
        }
    }
    // A few bytes written out: acute over 'a' in A0, cedilla over 'c' in B1.
    EXPECT_EQ(line_of(accent_sets, 0x41, 1), 0x10);
    EXPECT_EQ(line_of(accent_sets, 0x41, 2), 0x08);
    const uint8_t* b1 = accent_sets + 3 * kGlyphSetSize;
    EXPECT_EQ(line_of(b1, 0x63, 8), 0x08);
    EXPECT_EQ(line_of(b1, 0x63, 9), 0x04);
    EXPECT_EQ(line_of(b1, 0x63, 3), line_of(chargen, 'c', 3));
}

// Rebuilding (every chip initialisation) restores damaged sets and the eight fixed entries.
TEST(AccentSets, RebuildRestoresSetsAndTable)
{
    ef9345_build_charsets(ef9345, ef9345_charsets);
    std::vector<uint8_t> first(accent_sets, accent_sets + kAccentSetsSize);
    std::memset(accent_sets, 0xA5, kAccentSetsSize);
    for (const uint8_t*& entry : ef9345.sets)
        entry = nullptr;

    ef9345_build_charsets(ef9345, ef9345_charsets);
    EXPECT_EQ(std::memcmp(accent_sets, first.data(), kAccentSetsSize), 0);
    const uint8_t* expected[8] = {
        chargen + 0x0000,     chargen + 0x0800,     chargen + 0x1000,     chargen + 0x1800,
        accent_sets + 0x0000, accent_sets + 0x0800, accent_sets + 0x1000, accent_sets + 0x1800,
    };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(ef9345.sets[i], expected[i]) << "entry " << i;
    for (int i = 8; i < 16; ++i)
        EXPECT_EQ(ef9345.sets[i], nullptr) << "entry " << i << " belongs to the mode selection";
}

} // namespace
