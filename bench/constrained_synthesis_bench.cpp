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

// Pillars of five depths standing in front of the wall, 40 px wide and 100 px
// apart: every edge hides a strip of wall from one eye, so the exact test runs
// beside each of them.
image::Image<float> PillarScene(int32_t width, int32_t height) {
    image::Image<float> depth(width, height, 0.2f);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            if (x % 100 < 40)
                depth.At(x, y) = 0.4f + 0.15f * static_cast<float>((x / 100 + y / 200) % 5);
    return depth;
}

void SetPerPixel(benchmark::State& state, int64_t pixels) {
    state.counters["per_pixel"] = benchmark::Counter(
        static_cast<double>(pixels),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// args: width, height, oversample, threads (0: every core), scene (0 sphere, 1 pillars)
void BM_Constrained(benchmark::State& state) {
    const auto width = static_cast<int32_t>(state.range(0));
    const auto height = static_cast<int32_t>(state.range(1));
    const image::Image<float> depth =
        state.range(4) == 0 ? SphereScene(width, height) : PillarScene(width, height);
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

// A ball of radius 0.3 H on the far plane, its centre at cx, cy; height scales its
// nearest point.
image::Image<float> Ball(int32_t width, int32_t height, double cx, double cy, double top) {
    image::Image<float> depth(width, height);
    const double radius = 0.3 * height;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const double dx = (x - cx) / radius, dy = (y - cy) / radius;
            const double r2 = dx * dx + dy * dy;
            depth.At(x, y) = static_cast<float>(r2 < 1 ? top * std::sqrt(1 - r2) : 0.0);
        }
    }
    return depth;
}

// Not a timing: the share of pixels that change between two frames of a moving ball,
// for each coherence rule. args: coherence (0 steady, 1 fixed), motion (0: 4 px
// right, 1: 4 px down, 2: a tenth nearer, 3: half a pixel right).
void BM_FrameChanges(benchmark::State& state) {
    constexpr int32_t kW = 1280, kH = 720;
    const double cx = 0.45 * kW, cy = 0.5 * kH;
    const image::Image<float> first = Ball(kW, kH, cx, cy, 0.8);
    const image::Image<float> second = state.range(1) == 0   ? Ball(kW, kH, cx + 4, cy, 0.8)
                                       : state.range(1) == 1 ? Ball(kW, kH, cx, cy + 4, 0.8)
                                       : state.range(1) == 2 ? Ball(kW, kH, cx, cy, 0.88)
                                                             : Ball(kW, kH, cx + 0.5, cy, 0.8);
    const image::IndexedImage pattern = stereo::RandomDots(16, kRepeat, kRepeat, 1);
    stereo::SynthesisSettings settings;
    settings.model.farSeparation = kRepeat;
    settings.coherence =
        state.range(0) == 0 ? stereo::Coherence::kSteady : stereo::Coherence::kFixed;
    double changed = 0;
    for (auto _ : state) {
        stereo::DepthImageRows firstRows(first), secondRows(second);
        const stereo::Stereogram a = stereo::SynthesizeConstrained(firstRows, pattern, settings);
        const stereo::Stereogram b = stereo::SynthesizeConstrained(secondRows, pattern, settings);
        int64_t differ = 0;
        for (size_t i = 0; i < a.indexed.indices.Pixels().size(); ++i)
            differ += a.indexed.indices.Pixels()[i] != b.indexed.indices.Pixels()[i];
        changed = static_cast<double>(differ) / (kW * kH);
    }
    state.counters["changed_share"] = changed;
}

BENCHMARK(BM_Classic)
    ->ArgNames({"W", "H"})
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Constrained)
    ->ArgNames({"W", "H", "N", "threads", "pillars"})
    ->ArgsProduct({{1280}, {720}, {1, 2, 4, 8}, {1, 4, 0}, {0}})
    ->ArgsProduct({{1920}, {1080}, {1, 2, 4, 8}, {1, 4, 0}, {0}})
    ->ArgsProduct({{1920}, {1080}, {1, 4}, {1}, {1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_FrameChanges)
    ->ArgNames({"fixed", "motion"})
    ->ArgsProduct({{0, 1}, {0, 1, 2, 3}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace molvex
