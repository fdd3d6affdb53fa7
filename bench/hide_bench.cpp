// The whole hide run headless (preview, synthesis, drawing, caption, file), beside
// a floor that only moves the same bytes through the same file layer.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bitmap/bitmap_format.h"
#include "engine/hide_pipeline.h"
#include "platform/files.h"
#include "platform/graph.h"
#include "platform/headless.h"
#include "ui/program.h"
#include "ui/settings.h"

namespace molvex {
namespace {

constexpr int kPatternSide = 100;

void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

int64_t Stride(int width) {
    return (width + 3) / 4 * 4;
}

// An 8-bit uncompressed bitmap with a full palette.
void WriteBitmap(const std::string& name, int width, int height, uint8_t (*pixel)(int, int)) {
    const int64_t stride = Stride(width);
    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(1078 + stride * height));
    PutLe(out, kBitmapSignature, 2);
    PutLe(out, static_cast<uint32_t>(1078 + stride * height), 4);
    PutLe(out, 0, 4);
    PutLe(out, 1078, 4);
    for (uint32_t field : {40u, static_cast<uint32_t>(width), static_cast<uint32_t>(height)}) {
        PutLe(out, field, 4);
    }
    PutLe(out, 1, 2);
    PutLe(out, 8, 2);
    for (uint32_t field : {0u, static_cast<uint32_t>(stride * height), 0u, 0u, 256u, 0u}) {
        PutLe(out, field, 4);
    }
    for (int i = 0; i < 256; ++i) PutLe(out, static_cast<uint32_t>(i * 0x010101), 4);
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < stride; ++x) out.push_back(x < width ? pixel(x, y) : 0);
    }
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
}

// A raised disc on a gently sloping ground: depths both below and above the repeat.
uint8_t DepthPixel(int x, int y) {
    const int dx = x % 512 - 256, dy = y % 512 - 256;
    return static_cast<uint8_t>(dx * dx + dy * dy < 150 * 150 ? 160 : (x + y) / 64 % 48);
}

uint8_t PatternPixel(int x, int y) {
    return static_cast<uint8_t>(x * 7 + y * 13);
}

// Appended, not "D" + ...: that draws a false -Wrestrict from GCC 12.
std::string DepthName(int side) {
    std::string name = "D";
    name += std::to_string(side);
    name += ".BMP";
    return name;
}

// The fixtures are written once into a folder of their own, removed at exit.
const std::filesystem::path& FixtureFolder() {
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() /
                    ("molvex-hide-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        const auto previous = std::filesystem::current_path();
        std::filesystem::current_path(path);
        WriteBitmap("PATTERN.BMP", kPatternSide, kPatternSide, PatternPixel);
        WriteBitmap(DepthName(1280), 1280, 1024, DepthPixel);
        WriteBitmap(DepthName(4096), 4096, 4096, DepthPixel);
        std::filesystem::current_path(previous);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(FixtureFolder(), ignored);
        });
        return path;
    }();
    return folder;
}

// The program names its files relative to the current folder; the other benchmarks
// in this binary get theirs back afterwards.
class InFixtureFolder {
  public:
    InFixtureFolder() : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(FixtureFolder());
    }
    ~InFixtureFolder() { std::filesystem::current_path(previous_); }

  private:
    std::filesystem::path previous_;
};

struct Size {
    int width, height;
};

Size SizeOf(int side) {
    return side == 1280 ? Size{1280, 1024} : Size{side, side};
}

void ReportPixels(benchmark::State& state, Size size) {
    const double pixels = static_cast<double>(size.width) * size.height;
    state.counters["per_pixel"] = benchmark::Counter(
        pixels, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_HideImage(benchmark::State& state) {
    const InFixtureFolder here;
    const int side = static_cast<int>(state.range(0));
    for (auto _ : state) {
        HeadlessPlatform platform;
        ResetProgramState();
        RegisterBGIdriver();
        settings.inputName = DepthName(side);
        settings.patternName = "PATTERN.BMP";
        settings.outputName = "HIDDEN.BMP";
        settings.zScale = 1.0;
        settings.repeatScale = kPatternSide;
        settings.maxRepeat = kPatternSide;
        settings.symmetry = "SYMM";
        settings.hideType = "NORMAL";
        platform.Keys("6X");  // the 1280 x 1024 mode, then end the recolouring
        HideImage(settings.inputName, settings.patternName, settings.outputName);
    }
    ReportPixels(state, SizeOf(side));
}

// Reads the depth image's rows and as many pattern rows as a run does, and writes a
// file of the output's size: the file work a run cannot avoid.
void BM_FileFloor(benchmark::State& state) {
    const InFixtureFolder here;
    const Size size = SizeOf(static_cast<int>(state.range(0)));
    const int64_t depthStride = Stride(size.width);
    const int64_t patternStride = Stride(kPatternSide);
    std::vector<uint8_t> row(static_cast<size_t>(depthStride));
    std::vector<uint8_t> palette(1024);
    std::vector<uint8_t> headers(54);
    for (auto _ : state) {
        ByteFile depth, pattern, output;
        depth.Open(DepthName(static_cast<int>(state.range(0))));
        pattern.Open("PATTERN.BMP");
        output.Create("FLOOR.BMP");
        depth.ReadExact(headers.data(), headers.size());
        depth.ReadExact(palette.data(), palette.size());
        pattern.Seek(1078);
        output.Write(headers.data(), headers.size());
        output.Seek(1078);
        for (int y = 0; y < size.height; ++y) {
            if (pattern.Eof()) pattern.Seek(1078);
            pattern.ReadExact(row.data(), static_cast<size_t>(patternStride));
            depth.ReadExact(row.data(), static_cast<size_t>(depthStride));
            output.Write(row.data(), static_cast<size_t>(depthStride));
        }
        output.Seek(54);
        output.Write(palette.data(), palette.size());
        depth.Close();
        pattern.Close();
        output.Close();
        benchmark::DoNotOptimize(row.data());
    }
    ReportPixels(state, size);
}

BENCHMARK(BM_HideImage)->Arg(1280)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FileFloor)->Arg(1280)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace molvex
