// Bytes per frame of an animated random-dot stereogram (a disc gliding in front of
// a flat background) as the GIF writer codes it: whole frames, the changed
// rectangle only, and the rectangle with its unchanged pixels transparent.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>

#include "image/gif_writer.h"

namespace molvex::image {
namespace {

constexpr int32_t kWidth = 400;
constexpr int32_t kHeight = 300;
constexpr int kFrames = 24;
constexpr int32_t kSeparation = 80;  // of the background; the disc stands 12 nearer

// Each pixel repeats the one a separation to its left; the first separation of a
// row is dots from a generator seeded by the row alone, so that a row changes only
// right of where its depth changes.
void DrawFrame(int frame, int colours, Image<uint8_t>& out) {
    const double centreX = 100 + 200.0 * frame / kFrames;
    const double centreY = kHeight / 2.0;
    for (int32_t y = 0; y < kHeight; ++y) {
        uint32_t dots = 2654435761u * static_cast<uint32_t>(y + 1);
        uint8_t* row = out.Row(y);
        for (int32_t x = 0; x < kWidth; ++x) {
            const bool onDisc = std::hypot(x - centreX, y - centreY) < 60;
            const int32_t separation = onDisc ? kSeparation - 12 : kSeparation;
            if (x < separation) {
                dots = dots * 1664525u + 1013904223u;
                row[x] = static_cast<uint8_t>((dots >> 24) % static_cast<uint32_t>(colours));
            } else {
                row[x] = row[x - separation];
            }
        }
    }
}

void BM_GifStereogramAnimation(benchmark::State& state) {
    const int colours = static_cast<int>(state.range(0));
    const GifFrameCoding coding{state.range(1) != 0, state.range(2) != 0};
    Palette palette;
    palette.count = colours;
    for (int i = 0; i < colours; ++i) {
        const auto level = static_cast<uint8_t>(255 * i / std::max(colours - 1, 1));
        palette.colours[static_cast<size_t>(i)] = {level, level, level};
    }
    std::vector<Image<uint8_t>> frames(kFrames, Image<uint8_t>(kWidth, kHeight));
    for (int i = 0; i < kFrames; ++i) DrawFrame(i, colours, frames[static_cast<size_t>(i)]);

    const std::string path = (std::filesystem::temp_directory_path() /
                              ("molvex-gif-bench-" + std::to_string(::getpid()) + ".gif"))
                                 .string();
    for (auto _ : state) {
        GifWriter writer(path, kWidth, kHeight, palette, 8, coding);
        for (const auto& frame : frames) writer.AddFrame(frame);
        writer.Finish();
    }
    const auto bytes = static_cast<double>(std::filesystem::file_size(path));
    std::filesystem::remove(path);
    state.counters["bytes_per_frame"] = bytes / kFrames;
    state.counters["frames_per_second"] = benchmark::Counter(
        static_cast<double>(kFrames), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_GifStereogramAnimation)
    ->ArgNames({"colours", "rectangle", "transparent"})
    ->Args({2, 0, 0})
    ->Args({2, 1, 0})
    ->Args({2, 1, 1})
    ->Args({16, 0, 0})
    ->Args({16, 1, 0})
    ->Args({16, 1, 1})
    ->Args({256, 0, 0})
    ->Args({256, 1, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace molvex::image
