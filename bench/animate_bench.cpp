// The parts of a moving stereogram's frame at the size of a live window: drawing a
// scene's depth, and the constrained synthesis of one frame on one core, with a
// 128-pixel random-dot pattern.

#include <benchmark/benchmark.h>

#include "stereo/animation.h"
#include "stereo/constrained_synthesis.h"
#include "stereo/parallel_rows.h"
#include "stereo/random_dots.h"
#include "stereo/scenes.h"

namespace {

using namespace molvex;

constexpr int32_t kWidth = 1280, kHeight = 720;
constexpr int kFrames = 36;

void BM_SceneDepth(benchmark::State& state) {
    const stereo::Scene scene{
        static_cast<stereo::SceneKind>(state.range(0)), kWidth, kHeight, kFrames, "MOLVEX", {}, {}};
    int frame = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(stereo::DrawSceneFrame(scene, frame, 1));
        frame = (frame + 1) % kFrames;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SceneDepth)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Frames per second of the synthesis alone are items per second.
void BM_ConstrainedFrame(benchmark::State& state) {
    const stereo::Scene scene{stereo::SceneKind::kTorus, kWidth, kHeight, kFrames, "", {}, {}};
    std::vector<image::Image<float>> depths;
    for (int frame = 0; frame < 4; ++frame)
        depths.push_back(stereo::DrawSceneFrame(scene, frame, 0));
    const image::IndexedImage dots = stereo::RandomDots(2, 128, kHeight, 1);
    stereo::SynthesisSettings settings;
    settings.threads = static_cast<int>(state.range(0));
    settings.coherence = state.range(1) ? stereo::Coherence::kSteady : stereo::Coherence::kFixed;
    size_t frame = 0;
    for (auto _ : state) {
        stereo::DepthImageRows rows(depths[frame]);
        benchmark::DoNotOptimize(stereo::SynthesizeConstrained(rows, dots, settings));
        frame = (frame + 1) % depths.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ConstrainedFrame)
    ->ArgsProduct({{1, 0}, {0, 1}})
    ->ArgNames({"threads", "steady"})
    ->Unit(benchmark::kMillisecond);

// A whole sequence of 640x480 torus frames (depth and synthesis) on every core, two
// ways: whole frames claimed by the threads, each frame's rows on one; or one frame
// at a time with its rows spread over the threads.
void BM_TorusSequence(benchmark::State& state) {
    const bool framesInParallel = state.range(0) != 0;
    constexpr int kSequence = 24;
    const stereo::Scene scene{stereo::SceneKind::kTorus, 640, 480, kSequence, "", {}, {}};
    const image::IndexedImage dots = stereo::RandomDots(2, 128, 480, 1);
    const auto make = [&](int frame, int threads) {
        const image::Image<float> depth = stereo::DrawSceneFrame(scene, frame, threads);
        stereo::DepthImageRows rows(depth);
        stereo::SynthesisSettings settings;
        settings.threads = threads;
        return stereo::SynthesizeConstrained(rows, dots, settings);
    };
    for (auto _ : state) {
        if (framesInParallel) {
            stereo::MakeFramesInOrder(
                {0, kSequence - 1}, 0, [&](int frame) { return make(frame, 1); },
                [](int, stereo::Stereogram& picture) { benchmark::DoNotOptimize(picture); });
        } else {
            for (int frame = 0; frame < kSequence; ++frame) {
                stereo::Stereogram picture = make(frame, 0);
                benchmark::DoNotOptimize(picture);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kSequence);
    state.counters["threads"] = stereo::ThreadCount(0);
}
BENCHMARK(BM_TorusSequence)
    ->Arg(1)
    ->Arg(0)
    ->ArgName("frames_in_parallel")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// How much of the picture changes from frame to frame of a scene (320x240, 36
// frames, 16-colour dots) under the two chain colourings: over all pixels and over
// the far plane alone (pixels at depth 0 in both frames). Reported as counters.
void BM_SceneCoherence(benchmark::State& state) {
    constexpr int kSequence = 36;
    const stereo::Scene scene{
        static_cast<stereo::SceneKind>(state.range(1)), 320, 240, kSequence, "MOLVEX", {}, {}};
    const image::IndexedImage dots = stereo::RandomDots(16, 128, 240, 1);
    stereo::SynthesisSettings settings;
    settings.threads = 1;
    settings.coherence = state.range(0) ? stereo::Coherence::kSteady : stereo::Coherence::kFixed;
    std::vector<image::Image<float>> depths;
    for (int frame = 0; frame < kSequence; ++frame)
        depths.push_back(stereo::DrawSceneFrame(scene, frame, 0));
    int64_t changed = 0, pixels = 0, farChanged = 0, farPixels = 0;
    for (auto _ : state) {
        changed = pixels = farChanged = farPixels = 0;
        std::vector<image::Image<uint8_t>> frames;
        for (const image::Image<float>& depth : depths) {
            stereo::DepthImageRows rows(depth);
            frames.push_back(stereo::SynthesizeConstrained(rows, dots, settings).indexed.indices);
        }
        for (int frame = 0; frame < kSequence; ++frame) {
            const int next = (frame + 1) % kSequence;
            const auto& a = frames[static_cast<size_t>(frame)].Pixels();
            const auto& b = frames[static_cast<size_t>(next)].Pixels();
            const auto& za = depths[static_cast<size_t>(frame)].Pixels();
            const auto& zb = depths[static_cast<size_t>(next)].Pixels();
            for (size_t i = 0; i < a.size(); ++i) {
                const bool far = za[i] == 0 && zb[i] == 0;
                changed += a[i] != b[i];
                farChanged += far && a[i] != b[i];
                farPixels += far;
            }
            pixels += static_cast<int64_t>(a.size());
        }
    }
    state.counters["changed_%"] = 100.0 * changed / pixels;
    state.counters["far_changed_%"] = 100.0 * farChanged / farPixels;
}
BENCHMARK(BM_SceneCoherence)
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->ArgNames({"steady", "scene"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
