/*
 * Each row of separations is mapped linearly to nearness, has its NaN gaps filled, and is then
 * rounded to grey bytes. A row depends on no other row, so rows are spread over threads, with one
 * scratch row per worker. The whole-picture call is the chunked one, writing from row 0.
 */
#include "stereo/depth_from_separation.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "stereo/parallel_rows.h"

namespace molvex::stereo {

namespace {

// 0 at the far separation, 1 at the near one; NaN stays NaN.
double Nearness(float separation, double farSeparation, double nearSeparation) {
    const double span = nearSeparation - farSeparation;
    // With both ends equal there is no range to divide by, and the row comes out black.
    if (std::abs(span) < 1e-6) return 0;
    // The signed span serves both orders: separation 80 gives -20 / -40 = 0.5 with far 100 and
    // near 60, and 20 / 40 = 0.5 with the ends swapped.
    return (separation - farSeparation) / span;
}

// Fills each run of NaN in the row: straight across between the matches either side,
// or with the one match beside a run at either end; a row without any stays far.
void FillGaps(std::vector<double>& row) {
    const int32_t width = static_cast<int32_t>(row.size());
    int32_t x = 0;
    while (x < width) {
        if (!std::isnan(row[x])) {
            ++x;
            continue;
        }
        const int32_t start = x;
        while (x < width && std::isnan(row[x])) ++x;
        const bool hasLeft = start > 0;
        const bool hasRight = x < width;
        const double left = hasLeft ? row[start - 1] : hasRight ? row[x] : 0;
        const double right = hasRight ? row[x] : left;
        for (int32_t k = start; k < x; ++k) {
            // A gap of n pixels is crossed in n + 1 steps, so that neither match is repeated: two
            // NaN between 0.2 and 0.8 become 0.4 and 0.6.
            const double t = static_cast<double>(k - start + 1) / (x - start + 1);
            row[k] = left + t * (right - left);
        }
    }
}

}  // namespace

image::GreyImage DepthFromSeparation(const image::Image<float>& separation, double farSeparation,
                                     double nearSeparation, int threads) {
    image::GreyImage depth(separation.Width(), separation.Height());
    WriteDepthRows(separation, separation.Height(), farSeparation, nearSeparation, threads, depth,
                   0);
    return depth;
}

void WriteDepthRows(const image::Image<float>& separation, int32_t rows, double farSeparation,
                    double nearSeparation, int threads, image::GreyImage& depth, int32_t firstRow) {
    const int32_t width = separation.Width();
    std::vector<std::vector<double>> nearness(static_cast<size_t>(ThreadCount(threads)));
    ForEachRow(rows, threads, [&](int32_t y, int worker) {
        std::vector<double>& row = nearness[static_cast<size_t>(worker)];
        row.resize(static_cast<size_t>(width));
        const float* in = separation.Row(y);
        for (int32_t x = 0; x < width; ++x) row[x] = Nearness(in[x], farSeparation, nearSeparation);
        FillGaps(row);
        uint8_t* out = depth.Row(firstRow + y);
        for (int32_t x = 0; x < width; ++x) {
            // Separations beyond the given ends fall outside 0..1, so they are clamped before the
            // narrowing to a byte.
            out[x] = static_cast<uint8_t>(std::lround(255 * std::clamp(row[x], 0.0, 1.0)));
        }
    });
}

}  // namespace molvex::stereo
