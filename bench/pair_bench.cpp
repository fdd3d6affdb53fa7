// The two views of a 1920x1080 picture of a sphere in front of a wall, on every core
// and on one, beside a simple reference: every pixel moved to its rounded place with
// a depth test, and the holes given their left neighbour's colour, on one thread.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "stereo/stereo_views.h"

namespace molvex {
namespace {

using image::Rgb8;
using image::RgbImage;

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;

struct Scene {
    RgbImage picture{kWidth, kHeight};
    image::Image<float> depth{kWidth, kHeight};
};

// Built on the first call and kept for the whole run, so both benchmarks draw the same scene and
// neither pays for making it, provided the call stays outside the timed loop. The generator's
// fixed seed gives the same picture on each run.
const Scene& SphereScene() {
    static const Scene scene = [] {
        Scene made;
        std::mt19937 random(5);
        const double radius = 0.4 * kHeight;
        for (int32_t y = 0; y < kHeight; ++y) {
            for (int32_t x = 0; x < kWidth; ++x) {
                const double dx = (x - kWidth / 2.0) / radius, dy = (y - kHeight / 2.0) / radius;
                // With a radius of 0.4 * 1080 = 432 px, depth is 1 at the centre (960, 540) and
                // falls to 0 at the rim, x = 1392. The wall is 0 too, so the surface meets it
                // without a jump.
                made.depth.At(x, y) = dx * dx + dy * dy < 1
                                          ? static_cast<float>(std::sqrt(1 - dx * dx - dy * dy))
                                          : 0;
                const uint32_t bits = random();
                made.picture.At(x, y) = {static_cast<uint8_t>(bits),
                                         static_cast<uint8_t>(bits >> 8),
                                         static_cast<uint8_t>(bits >> 16)};
            }
        }
        return made;
    }();
    return scene;
}

RgbImage ReferenceView(const Scene& scene, const stereo::ViewingModel& model, double position) {
    RgbImage view(kWidth, kHeight);
    std::vector<float> nearest(kWidth);
    std::vector<bool> drawn(kWidth);
    for (int32_t y = 0; y < kHeight; ++y) {
        // Both rows are reset for each y. Minus infinity lets the first pixel that lands on a
        // place win even at the wall's depth of 0.
        std::fill(nearest.begin(), nearest.end(), -std::numeric_limits<float>::infinity());
        std::fill(drawn.begin(), drawn.end(), false);
        for (int32_t x = 0; x < kWidth; ++x) {
            const float z = scene.depth.At(x, y);
            const long target = std::lround(x - position * stereo::Disparity(model, z));
            // The range is tested before target is used as an index. At equal depth the pixel
            // already there stays, so the leftmost source wins.
            if (target < 0 || target >= kWidth || z <= nearest[target]) continue;
            nearest[target] = z;
            drawn[target] = true;
            view.At(static_cast<int32_t>(target), y) = scene.picture.At(x, y);
        }
        // Going left to right lets a colour run through a wide hole, since the left neighbour has
        // been filled by then. Column 0 has no such neighbour and keeps what the view was
        // constructed with.
        for (int32_t x = 1; x < kWidth; ++x)
            if (!drawn[x]) view.At(x, y) = view.At(x - 1, y);
    }
    return view;
}

void BM_PairViews(benchmark::State& state) {
    const Scene& scene = SphereScene();
    const stereo::ViewingModel model;
    for (auto _ : state) {
        const stereo::StereoViews views = stereo::RenderStereoViews(
            scene.picture, scene.depth, model, static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(views.left.Pixels().data());
    }
}
// Timed by the wall clock, because the main thread's processor time would leave out work done on
// other threads.
BENCHMARK(BM_PairViews)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PairReference(benchmark::State& state) {
    const Scene& scene = SphereScene();
    const stereo::ViewingModel model;
    for (auto _ : state) {
        // Both views are made in each iteration, as one RenderStereoViews call returns both; the
        // times compare pair with pair.
        const RgbImage left = ReferenceView(scene, model, -0.5);
        const RgbImage right = ReferenceView(scene, model, 0.5);
        benchmark::DoNotOptimize(left.Pixels().data());
        benchmark::DoNotOptimize(right.Pixels().data());
    }
}
BENCHMARK(BM_PairReference)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace molvex
