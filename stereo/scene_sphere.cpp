// The bouncing ball: a parabola in time, as a thrown ball falls, touching the floor
// at the loop's ends so that the last frame leads into the first.

#include <algorithm>
#include <cmath>

#include "stereo/parallel_rows.h"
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

// A frame's rows drawn as they are read: a row costs a square root a pixel, so the
// frame need never be held whole.
class BallRows : public DepthRows {
  public:
    explicit BallRows(const Ball& ball) : ball_(ball) {}
    int32_t Width() const override { return ball_.width; }
    int32_t Height() const override { return ball_.height; }
    void Read(float* z) override { DrawBallRow(ball_, next_++, z); }

  private:
    Ball ball_;
    int32_t next_ = 0;
};

}  // namespace

image::Image<float> DrawSphere(int32_t width, int32_t height, double phase, int threads) {
    image::Image<float> depth(width, height, image::Unfilled{});
    if (width == 0 || height == 0) return depth;
    const Ball ball = BallAt(width, height, phase);
    ForEachRow(height, threads, [&](int32_t row, int) { DrawBallRow(ball, row, depth.Row(row)); });
    return depth;
}

std::unique_ptr<DepthRows> SphereRows(int32_t width, int32_t height, double phase) {
    return std::make_unique<BallRows>(BallAt(width, height, phase));
}

}  // namespace molvex::stereo
