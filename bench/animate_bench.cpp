// The parts of a moving stereogram's frame at the size of a live window: drawing a
// scene's depth, and the constrained synthesis of one frame on one core, with a
// 128-pixel random-dot pattern.

#include <benchmark/benchmark.h>

#include "stereo/constrained_synthesis.h"
#include "stereo/random_dots.h"
#include "stereo/scenes.h"

namespace {

using namespace molvex;

constexpr int32_t kWidth = 1280, kHeight = 720;
constexpr int kFrames = 36;

void BM_SceneDepth(benchmark::State& state) {
    const stereo::Scene scene{static_cast<stereo::SceneKind>(state.range(0)), kWidth, kHeight,
                              kFrames, "MOLVEX"};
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
    const stereo::Scene scene{stereo::SceneKind::kTorus, kWidth, kHeight, kFrames, ""};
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

}  // namespace
