// molvex-hide-fixtures FOLDER: writes the inputs the molvex-hide benchmark times:
// depth images of 1280 x 1024 and 4096 x 4096 as 8-bit bitmaps and as 8-bit grey
// PNG files, and a 100 x 100 pattern bitmap.

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/program_end.h"
#include "tools/molvex_hide/indexed_bitmap.h"
#include "tools/molvex_hide/job_failure.h"

namespace {

using namespace molvex;
using namespace molvex::cli;

// A raised disc on a gently sloping ground: depths both below and above the repeat.
uint8_t DepthPixel(int x, int y) {
    const int dx = x % 512 - 256, dy = y % 512 - 256;
    return static_cast<uint8_t>(dx * dx + dy * dy < 150 * 150 ? 160 : (x + y) / 64 % 48);
}

uint8_t PatternPixel(int x, int y) {
    return static_cast<uint8_t>((x * 7 + y * 13) ^ (x * y));
}

IndexedImage Picture(int width, int height, uint8_t (*pixel)(int, int)) {
    IndexedImage image;
    image.width = width;
    image.height = height;
    image.palette = GreyPalette();
    image.indices.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.indices[static_cast<size_t>(y) * width + x] = pixel(x, y);
    }
    return image;
}

bool WriteGreyPng(const std::string& path, const IndexedImage& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_GRAY;
    return png_image_write_to_file(&png, path.c_str(), 0, image.indices.data(), 0, nullptr) != 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: molvex-hide-fixtures FOLDER\n", stderr);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    try {
        IndexedImage pattern = Picture(100, 100, PatternPixel);
        for (size_t i = 0; i < pattern.palette.size(); ++i) {
            pattern.palette[i] = PaletteEntry{static_cast<uint8_t>(i * 3), static_cast<uint8_t>(i),
                                              static_cast<uint8_t>(255 - i), 0};
        }
        WriteIndexedBitmap((folder / "pattern.bmp").string(), pattern);
        for (const auto& [width, height] : {std::pair{1280, 1024}, std::pair{4096, 4096}}) {
            const IndexedImage depth = Picture(width, height, DepthPixel);
            const std::string stem = (folder / ("depth" + std::to_string(width))).string();
            WriteIndexedBitmap(stem + ".bmp", depth);
            if (!WriteGreyPng(stem + ".png", depth)) {
                std::fprintf(stderr, "molvex-hide-fixtures: cannot write %s.png\n", stem.c_str());
                return 1;
            }
        }
    } catch (const ProgramEnd& end) {
        std::fprintf(stderr, "molvex-hide-fixtures: run-time error %d\n", end.exitCode);
        return 1;
    }
    return 0;
}
