// The bouncing ball: a parabola in time, as a thrown ball falls, touching the floor
// at the loop's ends so that the last frame leads into the first.

#include <algorithm>
#include <cmath>

#include "stereo/parallel_rows.h"
#include "stereo/scenes.h"

namespace molvex::stereo {

image::Image<float> DrawSphere(int32_t width, int32_t height, double phase, int threads) {
    image::Image<float> depth(width, height, 0.0f);
    if (width == 0 || height == 0) return depth;
    const double unit = std::min(width, height) / 2.0;
    const double bottom = -height / 2.0 / unit;
    const double rise = 1 - (2 * phase - 1) * (2 * phase - 1);
    const double centreY = bottom + kBallFloor + kBallRadius + kBallLift * rise;
    ForEachRow(height, threads, [&](int32_t row, int) {
        float* out = depth.Row(row);
        const double dy = (height / 2.0 - (row + 0.5)) / unit - centreY;
        for (int32_t column = 0; column < width; ++column) {
            const double dx = (column + 0.5 - width / 2.0) / unit;
            const double share = (dx * dx + dy * dy) / (kBallRadius * kBallRadius);
            if (share >= 1) continue;
            out[column] = static_cast<float>(kBallRim + (1 - kBallRim) * std::sqrt(1 - share));
        }
    });
    return depth;
}

}  // namespace molvex::stereo
