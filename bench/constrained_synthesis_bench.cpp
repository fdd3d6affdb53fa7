// The constrained synthesis of whole frames, at the sizes an animation and a print
// use, beside the classic link-and-copy over the same rows as a reference (one
// thread: the classic engine works in the program's one row buffer).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "bitmap/bitmap_format.h"
#include "engine/row_synthesis.h"
#include "stereo/constrained_synthesis.h"
#include "stereo/random_dots.h"
#include "ui/program.h"

namespace molvex {
namespace {

constexpr int kRepeat = 128;

// A sphere filling most of the frame's height in front of a gently tilted wall.
image::Image<float> SphereScene(int32_t width, int32_t height) {
    image::Image<float> depth(width, height);
    const double radius = 0.4 * height;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const double dx = (x - 0.5 * width) / radius, dy = (y - 0.5 * height) / radius;
            const double wall = 0.1 * x / width;
            const double r2 = dx * dx + dy * dy;
            depth.At(x, y) = static_cast<float>(r2 < 1 ? std::max(wall, std::sqrt(1 - r2)) : wall);
        }
    }
    return depth;
}

void SetPerPixel(benchmark::State& state, int64_t pixels) {
    state.counters["per_pixel"] = benchmark::Counter(
        static_cast<double>(pixels),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// args: width, height, oversample, threads (0: every core)
void BM_Constrained(benchmark::State& state) {
    const auto width = static_cast<int32_t>(state.range(0));
    const auto height = static_cast<int32_t>(state.range(1));
    const image::Image<float> depth = SphereScene(width, height);
    const image::IndexedImage pattern = stereo::RandomDots(256, kRepeat, kRepeat, 1);
    stereo::SynthesisSettings settings;
    settings.model.farSeparation = kRepeat;
    settings.oversample = static_cast<int>(state.range(2));
    settings.threads = static_cast<int>(state.range(3));
    for (auto _ : state) {
        stereo::DepthImageRows rows(depth);
        stereo::Stereogram picture = stereo::SynthesizeConstrained(rows, pattern, settings);
        benchmark::DoNotOptimize(picture);
    }
    SetPerPixel(state, int64_t{width} * height);
}

// The same frame through the menu's engine: depth bytes of the same scene, scaled
// to about the same range of shifts (0..25 px against separations 128..102).
void BM_Classic(benchmark::State& state) {
    const auto width = static_cast<int32_t>(state.range(0));
    const auto height = static_cast<int32_t>(state.range(1));
    const image::Image<float> scene = SphereScene(width, height);
    std::vector<uint8_t> depth(scene.Pixels().size());
    std::transform(scene.Pixels().begin(), scene.Pixels().end(), depth.begin(),
                   [](float z) { return static_cast<uint8_t>(std::lround(z * 255)); });
    const image::IndexedImage pattern = stereo::RandomDots(256, kRepeat, kRepeat, 1);
    ResetProgramState();
    SynthesisRows rows;
    rows.Prepare(SynthesisParams{.width = width,
                                 .repeat = kRepeat,
                                 .patternWidth = kRepeat,
                                 .zScale = 0.1,
                                 .invert = false,
                                 .symmetry = Symmetry::kSymmetric});
    std::vector<uint8_t> out(static_cast<size_t>(width) * height);
    for (auto _ : state) {
        for (int32_t y = 0; y < height; ++y) {
            std::memcpy(rowBuffer.data(), pattern.indices.Row(y % kRepeat), kRepeat);
            rows.FillLinkRow();
            std::memcpy(rowBuffer.data(), depth.data() + static_cast<size_t>(y) * width, width);
            rows.SynthesizeRow(y, false);
            std::memcpy(out.data() + static_cast<size_t>(y) * width, rowBuffer.data(), width);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    SetPerPixel(state, int64_t{width} * height);
}

BENCHMARK(BM_Classic)
    ->ArgNames({"W", "H"})
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Constrained)
    ->ArgNames({"W", "H", "N", "threads"})
    ->ArgsProduct({{1280}, {720}, {1, 2, 4, 8}, {1, 0}})
    ->ArgsProduct({{1920}, {1080}, {1, 2, 4, 8}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace molvex
