// The bouncing ball: a parabola in time, as a thrown ball falls, touching the floor
// at the loop's ends so that the last frame leads into the first.

#include <algorithm>
#include <cmath>

#include "stereo/scenes.h"

namespace molvex::stereo {

namespace {

// Where the ball stands in one frame; every row is drawn from it alone.
struct Ball {
    int32_t width = 0;
    int32_t height = 0;
    double unit = 1;
    double centreY = 0;
};

Ball BallAt(int32_t width, int32_t height, double phase) {
    Ball ball{width, height, std::max(1, std::min(width, height)) / 2.0, 0};
    const double bottom = -height / 2.0 / ball.unit;
    const double rise = 1 - (2 * phase - 1) * (2 * phase - 1);
    ball.centreY = bottom + kBallFloor + kBallRadius + kBallLift * rise;
    return ball;
}

void DrawBallRow(const Ball& ball, int32_t row, float* out) {
    const double dy = (ball.height / 2.0 - (row + 0.5)) / ball.unit - ball.centreY;
    for (int32_t column = 0; column < ball.width; ++column) {
        const double dx = (column + 0.5 - ball.width / 2.0) / ball.unit;
        const double share = (dx * dx + dy * dy) / (kBallRadius * kBallRadius);
        out[column] = share >= 1
                          ? 0.0f
                          : static_cast<float>(kBallRim + (1 - kBallRim) * std::sqrt(1 - share));
    }
}

}  // namespace

DepthStripes SphereStripes(int32_t width, int32_t height, double phase) {
    const Ball ball = BallAt(width, height, phase);
    return RowByRowStripes(width, height, kSceneStripeRows,
                           [ball](int32_t row, float* depth) { DrawBallRow(ball, row, depth); });
}

image::Image<float> DrawSphere(int32_t width, int32_t height, double phase, int threads) {
    return DrawWhole(SphereStripes(width, height, phase), threads);
}

}  // namespace molvex::stereo
