// The signed distance to a coverage picture's outline, worked by hand on a picture
// whose outline crosses every column at two rows.

#include "depth/edge_distance.h"

#include <gtest/gtest.h>

namespace molvex {
namespace {

// 3 x 11, every column alike: row 2 a quarter covered (the outline 0.25 px out from
// its centre), row 8 three quarters (0.25 px in), nothing elsewhere. Every other
// pixel is outside, its nearest cut straight up or down the column; when both are as
// near, the one above.
TEST(EdgeDistance, NearestCutUpOrDownTheColumnPlusItsOffset) {
    image::Image<float> coverage(3, 11, 0.0f);
    for (int32_t x = 0; x < 3; ++x) {
        coverage.At(x, 2) = 0.25f;
        coverage.At(x, 8) = 0.75f;
    }
    const float expected[11] = {-2.25f, -1.25f, -0.25f, -1.25f, -2.25f, -3.25f,
                                -1.75f, -0.75f, 0.25f,  -0.75f, -1.75f};
    for (const int threads : {1, 3}) {
        const image::Image<float> distance = depth::SignedEdgeDistance(coverage, threads);
        for (int32_t y = 0; y < 11; ++y) {
            for (int32_t x = 0; x < 3; ++x)
                EXPECT_FLOAT_EQ(distance.At(x, y), expected[y]) << x << "," << y;
        }
    }
    // Within reach 2.5 only: row 5 is 3 rows from both cuts.
    const image::Image<float> near = depth::SignedEdgeDistance(coverage, 1, 2.5);
    EXPECT_FLOAT_EQ(near.At(1, 5), -depth::kFarFromEdge);
    EXPECT_FLOAT_EQ(near.At(1, 4), -2.25f);
}

}  // namespace
}  // namespace molvex
