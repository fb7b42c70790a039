// Screenshot files: the screen buffer encoded as a bottom-up 32-bit BMP.
#include "media/screenshot.h"

#include "ef9345/ef9345.h"
#include "ef9345/screen_buffer.h"
#include "media/byte_order.h"
#include "media/file_replace.h"

namespace {

constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;
constexpr int kPixelOffset = kFileHeaderSize + kInfoHeaderSize;
constexpr int kBitsPerPixel = 32;

void put16(std::vector<uint8_t>& out, uint32_t v)
{
    uint8_t b[2];
    put_le16(b, v);
    out.insert(out.end(), b, b + 2);
}

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    uint8_t b[4];
    put_le32(b, v);
    out.insert(out.end(), b, b + 4);
}

} // namespace

std::vector<uint8_t> screenshot_bmp(const Ef9345& ef9345, const ScreenBuffer& screen)
{
    // Pixels per emulated pixel: 3 or 2. Anything else (the chip never initialised) is taken
    // as the 40-column repeat.
    const int step = ef9345.pixel_repeat == 2 ? 2 : 3;
    const int width = kScreenWidth / step;
    const uint32_t image_bytes = static_cast<uint32_t>(width) * kScreenHeight * 4;

    std::vector<uint8_t> out;
    out.reserve(kPixelOffset + image_bytes);
    out.push_back('B');
    out.push_back('M');
    put32(out, kPixelOffset + image_bytes); // file size
    put16(out, 0);                          // reserved
    put16(out, 0);
    put32(out, kPixelOffset); // offset of the pixels
    put32(out, kInfoHeaderSize);
    put32(out, static_cast<uint32_t>(width));
    put32(out, kScreenHeight); // positive: rows stored bottom-up
    put16(out, 1);             // planes
    put16(out, kBitsPerPixel);
    put32(out, 0); // BI_RGB, no compression
    put32(out, 0); // image size (may be 0 for BI_RGB)
    put32(out, 0); // horizontal resolution
    put32(out, 0); // vertical resolution
    put32(out, 0); // colours used
    put32(out, 0); // important colours
    for (int y = kScreenHeight - 1; y >= 0; --y) {
        const uint32_t* line = screen.pixels + y * kScreenWidth;
        for (int x = 0; x < kScreenWidth; x += step)
            put32(out, line[x] & 0x00FFFFFF); // blue, green, red, 0
    }
    return out;
}

bool screenshot_write(const Ef9345& ef9345, const ScreenBuffer& screen, const char* path)
{
    const std::vector<uint8_t> bytes = screenshot_bmp(ef9345, screen);
    const FilePiece piece = {bytes.data(), bytes.size()};
    return file_replace(path, &piece, 1);
}
