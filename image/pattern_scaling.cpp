/*
 * Copies one source pixel to each target pixel, never mixing two. Source columns and rows are
 * worked out once into two tables, which the pixel loop looks up. Both overloads share this path,
 * and the indexed one carries its palette and resolution across.
 */
#include "image/pattern_scaling.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace molvex::image {

namespace {

// The source pixel of the first count of scaled pixels: the centre of pixel i falls
// at (i + 1/2) * from / scaled in the source.
std::vector<int32_t> NearestSources(int32_t count, int32_t from, int64_t scaled) {
    std::vector<int32_t> sources(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        // In whole numbers, 4 pixels scaled to 6 take sources 0, 1, 1, 2, 3, 3.
        const int64_t source = (2 * int64_t{i} + 1) * from / (2 * scaled);
        sources[static_cast<size_t>(i)] = static_cast<int32_t>(std::min<int64_t>(source, from - 1));
    }
    return sources;
}

template <typename Pixel>
Image<Pixel> Scaled(const Image<Pixel>& pattern, int32_t width, int32_t mostRows) {
    const int32_t fromWidth = pattern.Width();
    const int32_t fromHeight = pattern.Height();
    const double factor = static_cast<double>(width) / fromWidth;
    // A flat pattern can round to nothing: 100 x 1 at width 40 gives 0.4, hence the one row.
    const int64_t scaledHeight = std::max<int64_t>(1, std::llround(fromHeight * factor));
    const auto height =
        static_cast<int32_t>(std::min<int64_t>(scaledHeight, std::max(mostRows, 1)));
    const std::vector<int32_t> columns = NearestSources(width, fromWidth, width);
    // Uses scaledHeight, not the cut height, so that cutting drops rows instead of squeezing the
    // picture: 50 rows scaled to 100 and cut to 30 show sources 0 to 14.
    const std::vector<int32_t> rows = NearestSources(height, fromHeight, scaledHeight);

    Image<Pixel> scaled(width, height);
    for (int32_t y = 0; y < height; ++y) {
        const Pixel* from = pattern.Row(rows[static_cast<size_t>(y)]);
        Pixel* to = scaled.Row(y);
        for (int32_t x = 0; x < width; ++x) to[x] = from[columns[static_cast<size_t>(x)]];
    }
    return scaled;
}

}  // namespace

IndexedImage ScaledPattern(const IndexedImage& pattern, int32_t width, int32_t mostRows) {
    IndexedImage scaled;
    scaled.palette = pattern.palette;
    scaled.resolution = pattern.resolution;
    scaled.indices = Scaled(pattern.indices, width, mostRows);
    return scaled;
}

RgbImage ScaledPattern(const RgbImage& pattern, int32_t width, int32_t mostRows) {
    return Scaled(pattern, width, mostRows);
}

}  // namespace molvex::image
