// Row synthesis against a bare link-and-copy loop over the same rows: the bare
// loop is the floor (fill with period R, one copy per pixel, read-out), and the
// synthesis should stay within twice its time per pixel.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "bitmap/bitmap_format.h"
#include "engine/row_synthesis.h"
#include "platform/graph.h"
#include "platform/headless.h"
#include "ui/program.h"

namespace molvex {
namespace {

constexpr int kRepeat = 100;

// A depth row like a real depth image's: smooth rises and falls over the whole range.
std::vector<uint8_t> DepthRow(int width) {
    std::vector<uint8_t> depth(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x) {
        depth[static_cast<size_t>(x)] =
            static_cast<uint8_t>(std::lround(127.5 + 127.5 * std::sin(x * 0.021)));
    }
    return depth;
}

std::vector<uint8_t> PatternRow() {
    std::vector<uint8_t> pattern(kRepeat);
    for (int i = 0; i < kRepeat; ++i)
        pattern[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 7 + 3);
    return pattern;
}

void SetPerPixel(benchmark::State& state, int width) {
    state.counters["per_pixel"] = benchmark::Counter(
        width, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

int DetectMode1280x1024() {
    return 6;
}

// args: width, symmetry (0 LTR, 1 SYMM, 2 RTL), draw
void BM_SynthesizeRow(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const auto symmetry = static_cast<Symmetry>(state.range(1));
    const bool draw = state.range(2) != 0;

    HeadlessPlatform platform;
    ResetProgramState();
    if (draw) {
        InstallUserDriver("SVGA256", DetectMode1280x1024);
        int driver = 0, mode = 0;
        InitGraph(driver, mode, "");
    }
    const std::vector<uint8_t> pattern = PatternRow();
    const std::vector<uint8_t> depth = DepthRow(width);
    SynthesisRows rows;
    rows.Prepare(SynthesisParams{.width = width,
                                 .repeat = kRepeat,
                                 .patternWidth = kRepeat,
                                 .zScale = 1.0,
                                 .invert = false,
                                 .symmetry = symmetry});
    int y = 0;
    for (auto _ : state) {
        std::memcpy(rowBuffer.data(), pattern.data(), pattern.size());
        rows.FillLinkRow();
        std::memcpy(rowBuffer.data(), depth.data(), depth.size());
        rows.SynthesizeRow(y, draw);
        benchmark::DoNotOptimize(rowBuffer.data());
        benchmark::ClobberMemory();
        y = (y + 1) % 1024;
    }
    SetPerPixel(state, width);
    if (draw) CloseGraph();
}

// The floor: the same three steps with nothing but the arithmetic they need.
void BM_BareLinkAndCopy(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const std::vector<uint8_t> pattern = PatternRow();
    const std::vector<uint8_t> depth = DepthRow(width);
    const int margin = kRepeat + kMaxDepth;
    std::vector<uint8_t> linkStore(static_cast<size_t>(width + 2 * margin));
    std::vector<uint8_t> out(static_cast<size_t>(width));
    uint8_t* link = linkStore.data() + margin;
    for (auto _ : state) {
        int i = 0;
        for (int x = -kRepeat; x < width + kRepeat; ++x) {
            link[x] = pattern[static_cast<size_t>(i)];
            if (++i == kRepeat) i = 0;
        }
        for (int x = 0; x < width; ++x) link[x + kRepeat - depth[static_cast<size_t>(x)]] = link[x];
        for (int x = 0; x < width; ++x) out[static_cast<size_t>(x)] = link[x + kRepeat / 2];
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    SetPerPixel(state, width);
}

BENCHMARK(BM_BareLinkAndCopy)->ArgName("W")->Arg(1280)->Arg(4096);
BENCHMARK(BM_SynthesizeRow)
    ->ArgNames({"W", "symmetry", "draw"})
    ->ArgsProduct({{1280, 4096}, {0, 1, 2}, {0, 1}});

}  // namespace
}  // namespace molvex
