// The screen buffer, its palette and the cell plotting the EF9345 renderer draws with.
#include "ef9345/screen_buffer.h"

#include <algorithm>

#include "ef9345/ef9345.h"

namespace {

constexpr uint32_t kRed = 0x00FF0000;
constexpr uint32_t kGreen = 0x0000FF00;
constexpr uint32_t kBlue = 0x000000FF;

uint32_t* cell_line(ScreenBuffer& screen, int x_pixel, int line)
{
    return screen.pixels + line * kScreenWidth + x_pixel;
}

// Masks of the buffer pixels that a group of character pixels covers: entry n has all bits set
// in the lanes of the character pixels whose bits are set in n, `repeat` lanes per pixel.
template <int Pixels, int Repeat>
struct LaneMasks {
    uint32_t lanes[1 << Pixels][Pixels * Repeat];
    constexpr LaneMasks() : lanes()
    {
        for (int n = 0; n < (1 << Pixels); ++n)
            for (int k = 0; k < Pixels * Repeat; ++k)
                lanes[n][k] = ((n >> (k / Repeat)) & 1) ? 0xFFFFFFFFu : 0u;
    }
};

constexpr LaneMasks<4, 3> kNibbleLanes{}; // 40 columns: 4 pixels, 3 buffer pixels each
constexpr LaneMasks<6, 2> kSixLanes{};    // 80 columns: 6 pixels, 2 buffer pixels each

// out[j] = fg where mask[j] is set, else bg.
template <int N>
inline void blend(uint32_t* out, const uint32_t (&mask)[N], uint32_t fg, uint32_t bg)
{
    const uint32_t diff = fg ^ bg;
    for (int j = 0; j < N; ++j)
        out[j] = bg ^ (diff & mask[j]);
}

} // namespace

void palette_build(ScreenBuffer& screen, RenderTracking& render_tracking)
{
    for (int i = 0; i < 16; ++i)
        screen.palette[i] = ((i & 1) ? kRed : 0) | ((i & 2) ? kGreen : 0) | ((i & 4) ? kBlue : 0);
    // Rows drawn before hold the colours of the palette they were drawn with.
    ef9345_invalidate(render_tracking);
}

void screen_plot_cell(ScreenBuffer& screen, const uint8_t block[80], int x, int y)
{
    if (x < 0 || x >= kCellColumns || y < 0 || y >= kCellRows)
        return;
    for (int i = 0; i < kCellHeight; ++i) {
        uint32_t* out = cell_line(screen, x * kCellWidth, y * kCellHeight + i);
        const uint8_t* in = block + 8 * i;
        for (int k = 0; k < 8; ++k) {
            const uint32_t c = screen.palette[in[k] & 0x0F];
            out[3 * k] = c;
            out[3 * k + 1] = c;
            out[3 * k + 2] = c;
        }
    }
}

void screen_plot_cell_bits(ScreenBuffer& screen, const uint8_t lines[10], int f, int b, int x,
                           int y)
{
    if (x < 0 || x >= kCellColumns || y < 0 || y >= kCellRows)
        return;
    const uint32_t fg = screen.palette[f & 0x0F];
    const uint32_t bg = screen.palette[b & 0x0F];
    for (int i = 0; i < kCellHeight; ++i) {
        uint32_t* out = cell_line(screen, x * kCellWidth, y * kCellHeight + i);
        blend(out, kNibbleLanes.lanes[lines[i] & 0x0F], fg, bg);
        blend(out + 12, kNibbleLanes.lanes[lines[i] >> 4], fg, bg);
    }
}

void screen_plot_half_cell_bits(ScreenBuffer& screen, const uint8_t lines[10], int f, int b, int h,
                                int y)
{
    if (h < 0 || h >= kHalfCellColumns || y < 0 || y >= kCellRows)
        return;
    const uint32_t fg = screen.palette[f & 0x0F];
    const uint32_t bg = screen.palette[b & 0x0F];
    for (int i = 0; i < kCellHeight; ++i) {
        uint32_t* out = cell_line(screen, h * (kCellWidth / 2), y * kCellHeight + i);
        blend(out, kSixLanes.lanes[lines[i] & 0x3F], fg, bg);
    }
}

void screen_fill_cell(ScreenBuffer& screen, int x, int y, int colour)
{
    if (x < 0 || x >= kCellColumns || y < 0 || y >= kCellRows)
        return;
    const uint32_t c = screen.palette[colour & 0x0F];
    for (int i = 0; i < kCellHeight; ++i) {
        uint32_t* out = cell_line(screen, x * kCellWidth, y * kCellHeight + i);
        for (int k = 0; k < kCellWidth; ++k)
            out[k] = c;
    }
}

void screen_fill_cell_row(ScreenBuffer& screen, int y, int colour)
{
    if (y < 0 || y >= kCellRows)
        return;
    uint32_t* out = cell_line(screen, 0, y * kCellHeight);
    std::fill(out, out + kCellHeight * kScreenWidth, screen.palette[colour & 0x0F]);
}
