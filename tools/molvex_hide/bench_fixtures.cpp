// molvex-hide-fixtures FOLDER: writes the inputs the molvex-hide benchmarks time:
// depth images of 1280 x 1024 and 4096 x 4096 as 8-bit bitmaps and as 8-bit grey
// PNG files, and a 100 x 100 pattern bitmap, for the classic method; a sphere in a
// torus as 16-bit grey PNG files of 640 x 360, 1920 x 1080 and 4096 x 4096 (the
// larger two stored uncompressed, as pamstereogram's PGM input is), and a
// colourful 128 x 128 pattern PNG of 216 colours at most, for the constrained one.

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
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

// A sphere standing in a torus, white nearest, 0..1: smooth slopes, a steep rim and
// the sphere's edge in front of the ring's hole.
double SceneDepth(double u, double v) {
    double depth = 0;
    const double sphere = 1 - (u * u + v * v) / (0.28 * 0.28);
    if (sphere > 0) depth = 0.35 + 0.65 * std::sqrt(sphere);
    const double ring = std::hypot(u, v) - 0.62;
    const double tube = 1 - (ring * ring) / (0.2 * 0.2);
    if (tube > 0) depth = std::max(depth, 0.55 * std::sqrt(tube));
    return depth;
}

// zlibLevel 0 stores the samples as they are, so that reading them costs no more than
// reading a PGM file does.
bool WriteGrey16Png(const std::string& path, int width, int height, int zlibLevel) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<uint8_t> row(2 * static_cast<size_t>(width));
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 16, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, zlibLevel);
    if (zlibLevel == 0) png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    // The scene fills the height, centred, whatever the width.
    const double scale = 2.0 / height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double depth = SceneDepth((x - width / 2.0) * scale, (y - height / 2.0) * scale);
            const auto sample = static_cast<uint16_t>(std::lround(depth * 65535));
            row[2 * static_cast<size_t>(x)] = static_cast<uint8_t>(sample >> 8);
            row[2 * static_cast<size_t>(x) + 1] = static_cast<uint8_t>(sample);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

// Waves of hue crossed with a fine weave: detail at every scale so that the eyes can
// lock the repeats together. Each channel takes 6 levels, 216 colours at most, so
// that the pattern is read as it is, with no colour reduction to time.
uint8_t SixLevels(double value) {
    return static_cast<uint8_t>(51 * std::lround(std::clamp(value, 0.0, 255.0) / 51));
}

bool WriteColourPattern(const std::string& path, int side) {
    std::vector<uint8_t> rgb(3 * static_cast<size_t>(side) * side);
    constexpr double kTau = 6.283185307179586;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const double a = kTau * x / side, b = kTau * y / side;
            const double weave = ((x * 5 + y * 3) % 7 < 3) ? 0.75 : 1.0;
            uint8_t* at = &rgb[3 * (static_cast<size_t>(y) * side + x)];
            at[0] = SixLevels(weave * (128 + 127 * std::sin(a + 2 * std::sin(b))));
            at[1] = SixLevels(weave * (128 + 127 * std::sin(2 * b + 2.1)));
            at[2] = SixLevels(weave * (128 + 127 * std::cos(a - b)));
        }
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(side);
    png.height = static_cast<png_uint_32>(side);
    png.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&png, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

constexpr char kUsage[] =
    "Usage: molvex-hide-fixtures FOLDER\n"
    "Writes the depth images and patterns the molvex-hide benchmarks time into FOLDER\n"
    "(made when missing): pattern.bmp, depth1280 and depth4096 as .bmp and .png,\n"
    "scene16-640.png, scene16-1920.png, scene16-4096.png and pattern128.png.\n";

// The bitmap goes through the engine's file layer, which ends a run on a failure;
// here the failure names the file.
bool WriteBitmap(const std::string& path, const IndexedImage& image) {
    try {
        WriteIndexedBitmap(path, image);
        return true;
    } catch (const ProgramEnd&) {
        return false;
    }
}

int CannotWrite(const std::string& path) {
    std::fprintf(stderr, "molvex-hide-fixtures: cannot write %s\n", path.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view first = argc > 1 ? argv[1] : "";
    if (argc == 2 && first == "--help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc != 2 || first.starts_with('-')) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "molvex-hide-fixtures: %s: cannot make the folder: %s\n",
                     folder.c_str(), error.message().c_str());
        return 1;
    }
    {
        IndexedImage pattern = Picture(100, 100, PatternPixel);
        for (size_t i = 0; i < pattern.palette.size(); ++i) {
            pattern.palette[i] = PaletteEntry{static_cast<uint8_t>(i * 3), static_cast<uint8_t>(i),
                                              static_cast<uint8_t>(255 - i), 0};
        }
        const std::string patternBmp = (folder / "pattern.bmp").string();
        if (!WriteBitmap(patternBmp, pattern)) return CannotWrite(patternBmp);
        for (const auto& [width, height] : {std::pair{1280, 1024}, std::pair{4096, 4096}}) {
            const IndexedImage depth = Picture(width, height, DepthPixel);
            const std::string stem = (folder / ("depth" + std::to_string(width))).string();
            if (!WriteBitmap(stem + ".bmp", depth)) return CannotWrite(stem + ".bmp");
            if (!WriteGreyPng(stem + ".png", depth)) return CannotWrite(stem + ".png");
        }
        for (const auto& [width, height] :
             {std::pair{640, 360}, std::pair{1920, 1080}, std::pair{4096, 4096}}) {
            const std::string name =
                (folder / ("scene16-" + std::to_string(width) + ".png")).string();
            // The small one illustrates the README, compressed; the others are timed.
            if (!WriteGrey16Png(name, width, height, width == 640 ? 9 : 0))
                return CannotWrite(name);
        }
        const std::string pattern128 = (folder / "pattern128.png").string();
        if (!WriteColourPattern(pattern128, 128)) return CannotWrite(pattern128);
    }
    return 0;
}
