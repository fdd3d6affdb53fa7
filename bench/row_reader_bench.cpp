// Reading 1280-pixel rows from a file: stored 8-bit rows, and RLE8 rows made of
// short encoded runs and absolute runs as an encoder writes them for a noisy
// picture. The time per pixel is the figure to watch.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bitmap/bitmap_format.h"
#include "bitmap/row_reader.h"
#include "platform/files.h"

namespace molvex {
namespace {

constexpr int kWidth = 1280;
constexpr int kRows = 256;

std::filesystem::path BenchFile(const std::string& name) {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("molvex-row-reader-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    return folder / name;
}

void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> StoredRows() {
    std::vector<uint8_t> bytes(static_cast<size_t>(kWidth) * kRows);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 31 + i / 977);
    return bytes;
}

// Alternating encoded runs of 1..16 pixels and absolute runs of 3..18 pixels, so
// both paths of the decoder are taken about equally; every row ends with an
// end-of-line pair and the picture with an end-of-bitmap pair.
std::vector<uint8_t> Rle8Rows() {
    std::vector<uint8_t> bytes;
    uint32_t noise = 12345;
    auto next = [&noise] {
        noise = noise * 1103515245u + 12345u;
        return (noise >> 16) & 0xFF;
    };
    for (int row = 0; row < kRows; ++row) {
        int x = 0;
        bool encoded = true;
        while (x < kWidth) {
            const int left = kWidth - x;
            if (encoded || left < 3) {
                const int run = std::min(left, 1 + static_cast<int>(next() % 16));
                bytes.push_back(static_cast<uint8_t>(run));
                bytes.push_back(static_cast<uint8_t>(next()));
                x += run;
            } else {
                const int run = std::min(left, 3 + static_cast<int>(next() % 16));
                bytes.push_back(0);
                bytes.push_back(static_cast<uint8_t>(run));
                for (int i = 0; i < run; ++i) bytes.push_back(static_cast<uint8_t>(next()));
                if (run % 2) bytes.push_back(0);
                x += run;
            }
            encoded = !encoded;
        }
        bytes.push_back(0);
        bytes.push_back(0);
    }
    bytes.push_back(0);
    bytes.push_back(1);
    return bytes;
}

void ReadRows(benchmark::State& state, const std::vector<uint8_t>& bytes, int32_t compression) {
    const auto path = BenchFile(compression ? "RLE8.BMP" : "STORED.BMP");
    WriteBytes(path, bytes);
    BitmapInfoHeader info;
    info.biSize = 40;
    info.biWidth = kWidth;
    info.biHeight = kRows;
    info.biBitCount = 8;
    info.biCompression = compression;

    ByteFile file;
    file.Open(path.string());
    int row = 0;
    for (auto _ : state) {
        if (row == kRows) {
            file.Seek(0);
            row = 0;
        }
        ReadBitmapRow(file, info);
        benchmark::DoNotOptimize(rowBuffer.data());
        ++row;
    }
    file.Close();
    std::filesystem::remove_all(path.parent_path());
    state.SetItemsProcessed(state.iterations() * kWidth);
    state.counters["per_pixel"] = benchmark::Counter(
        kWidth, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ReadBitmapRowStored(benchmark::State& state) {
    ReadRows(state, StoredRows(), 0);
}
void BM_ReadBitmapRowRle8(benchmark::State& state) {
    ReadRows(state, Rle8Rows(), 1);
}

BENCHMARK(BM_ReadBitmapRowStored);
BENCHMARK(BM_ReadBitmapRowRle8);

}  // namespace
}  // namespace molvex
