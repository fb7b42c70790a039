// The picture's place in its area and the nearest-neighbour maps.
#include "widgets/picture_fit.h"

#include <cstddef>
#include <cstdint>

PictureRect picture_fit(int width, int height, bool integer_scaling)
{
    if (width <= 0 || height <= 0)
        return {0, 0, 0, 0};
    int w, h;
    // The smaller whole quotient, so both sides fit: 800 x 600 gives 800 / 336 = 2 and 600 / 270 =
    // 2, hence 672 x 540. It is 0 when the area cannot hold the picture once.
    const int factor = width / kPictureUnitsWide < height / kPictureUnitsHigh
                           ? width / kPictureUnitsWide
                           : height / kPictureUnitsHigh;
    if (integer_scaling && factor >= 1) {
        w = kPictureUnitsWide * factor;
        h = kPictureUnitsHigh * factor;
    } else if (int64_t{width} * kPictureUnitsHigh <= int64_t{height} * kPictureUnitsWide) {
        // The width decides; the height follows, rounded to the nearest line.
        w = width;
        // Adding half the divisor rounds to nearest: width 500 gives (270000 + 336) / 672 = 402.
        h = static_cast<int>((int64_t{width} * kPictureUnitsHigh * 2 + kPictureUnitsWide) /
                             (2 * kPictureUnitsWide));
    } else {
        h = height;
        w = static_cast<int>((int64_t{height} * kPictureUnitsWide * 2 + kPictureUnitsHigh) /
                             (2 * kPictureUnitsHigh));
    }
    if (w > width)
        w = width;
    if (h > height)
        h = height;
    if (w < 1)
        w = 1;
    if (h < 1)
        h = 1;
    return {(width - w) / 2, (height - h) / 2, w, h};
}

std::vector<int> picture_source_map(int length, int first, int count)
{
    std::vector<int> map(length > 0 ? static_cast<size_t>(length) : 0);
    // Sampling at pixel centres keeps the offset below count. Length 4 and count 2 give offsets 0,
    // 0, 1, 1. A length of zero or less leaves the map empty.
    for (int i = 0; i < length; ++i)
        map[static_cast<size_t>(i)] =
            first + static_cast<int>((2 * int64_t{i} + 1) * count / (2 * int64_t{length}));
    return map;
}
