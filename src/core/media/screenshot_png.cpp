// PNG screenshots: the screen buffer's pixels as filtered RGB rows in one zlib stream.
#include "media/screenshot_png.h"

#include <zlib.h>

#include <cstring>
#include <string>

#include "ef9345/ef9345.h"
#include "ef9345/screen_buffer.h"
#include "media/file_replace.h"
#include "media/screenshot.h"

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint8_t kBitDepth = 8;
constexpr uint8_t kColourTypeRgb = 2;
constexpr uint8_t kFilterNone = 0; // the filter byte that starts each row

// PNG stores its numbers highest byte first, so 336 becomes 00 00 01 50.
void put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

// Length, type, data and the CRC of type and data.
void put_chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
{
    put32(out, static_cast<uint32_t>(data.size()));
    // An index and not a pointer, because the inserts that follow may move the vector's storage.
    const size_t type_at = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The count of 4 + data.size() starts at the type, which leaves the length field out of the
    // CRC.
    const uLong crc = crc32(0L, out.data() + type_at, static_cast<uInt>(4 + data.size()));
    put32(out, static_cast<uint32_t>(crc));
}

// The PNG file of `raw`: `height` rows of `width` RGB pixels, each row after its filter byte.
std::vector<uint8_t> png_file(const std::vector<uint8_t>& raw, int width, int height)
{
    // compressBound gives the worst case, so the buffer is large enough for whatever compress2
    // makes. compress2 then sets packed_size to the real size, and the buffer is cut to it.
    uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packed_size);
    const int packed_ok =
        compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), 9);
    if (packed_ok != Z_OK)
        return {};
    packed.resize(packed_size);

    std::vector<uint8_t> header;
    put32(header, static_cast<uint32_t>(width));
    put32(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {kBitDepth, kColourTypeRgb, 0, 0, 0}); // deflate, no interlace

    std::vector<uint8_t> out(kSignature, kSignature + sizeof kSignature);
    put_chunk(out, "IHDR", header);
    put_chunk(out, "IDAT", packed);
    put_chunk(out, "IEND", {});
    return out;
}

} // namespace

std::vector<uint8_t> screenshot_png(const Ef9345& ef9345, const ScreenBuffer& screen)
{
    // The same rule as in screenshot_bmp, with each repeat other than 2 taken as 3, so that both
    // file kinds come out equally wide.
    const int step = ef9345.pixel_repeat == 2 ? 2 : 3;
    const int width = kScreenWidth / step;

    std::vector<uint8_t> raw;
    // A row is its filter byte and three bytes per pixel: 1 + 336 * 3 = 1009 bytes in 40 columns.
    raw.reserve(static_cast<size_t>(kScreenHeight) * (1 + width * 3));
    // PNG rows run from the top down, the reverse of the bitmap's order.
    for (int y = 0; y < kScreenHeight; ++y) {
        raw.push_back(kFilterNone);
        const uint32_t* line = screen.pixels + y * kScreenWidth;
        for (int x = 0; x < kScreenWidth; x += step) {
            // The shifts bring red, green and blue in turn to the low byte, and the cast drops the
            // bits above it.
            raw.push_back(static_cast<uint8_t>(line[x] >> 16));
            raw.push_back(static_cast<uint8_t>(line[x] >> 8));
            raw.push_back(static_cast<uint8_t>(line[x]));
        }
    }
    return png_file(raw, width, kScreenHeight);
}

std::vector<uint8_t> screenshot_thumbnail_png(const ScreenBuffer& screen)
{
    // The buffer's sides must be multiples of the thumbnail's, since a remainder would leave
    // pixels at the right or bottom edge out of the picture.
    constexpr int kBlockWidth = kScreenWidth / kThumbnailWidth;    // 9 buffer pixels
    constexpr int kBlockHeight = kScreenHeight / kThumbnailHeight; // 3 buffer lines
    constexpr int kBlockPixels = kBlockWidth * kBlockHeight;
    std::vector<uint8_t> raw;
    raw.reserve(static_cast<size_t>(kThumbnailHeight) * (1 + kThumbnailWidth * 3));
    for (int ty = 0; ty < kThumbnailHeight; ++ty) {
        raw.push_back(kFilterNone);
        for (int tx = 0; tx < kThumbnailWidth; ++tx) {
            unsigned sum[3] = {0, 0, 0};
            for (int y = ty * kBlockHeight; y < (ty + 1) * kBlockHeight; ++y)
                for (int x = tx * kBlockWidth; x < (tx + 1) * kBlockWidth; ++x) {
                    const uint32_t p = screen.pixels[y * kScreenWidth + x];
                    sum[0] += (p >> 16) & 0xFF;
                    sum[1] += (p >> 8) & 0xFF;
                    sum[2] += p & 0xFF;
                }
            // Adding half the block, 27 / 2 = 13, rounds the mean to the nearest value: a sum of
            // 40 gives 53 / 27 = 1, and 41 gives 54 / 27 = 2.
            for (unsigned c : sum)
                raw.push_back(static_cast<uint8_t>((c + kBlockPixels / 2) / kBlockPixels));
        }
    }
    return png_file(raw, kThumbnailWidth, kThumbnailHeight);
}

bool screenshot_is_bmp_name(const char* path)
{
    const size_t n = std::strlen(path);
    // Without this test a shorter path would make path + n - 4 point before its start.
    if (n < 4)
        return false;
    std::string end(path + n - 4);
    // Only A to Z are folded, by hand, so the answer does not depend on the locale.
    for (char& c : end)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return end == ".bmp";
}

bool screenshot_write_by_name(const Ef9345& ef9345, const ScreenBuffer& screen, const char* path)
{
    if (screenshot_is_bmp_name(path))
        return screenshot_write(ef9345, screen, path);
    const std::vector<uint8_t> bytes = screenshot_png(ef9345, screen);
    // An empty result means the compression failed; returning before file_replace leaves an
    // existing file untouched.
    if (bytes.empty())
        return false;
    const FilePiece piece = {bytes.data(), bytes.size()};
    return file_replace(path, &piece, 1);
}
