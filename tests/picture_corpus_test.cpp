// PictureReader over the public bitmap test suite: the good and questionable files
// that have a reference rendering read as that rendering does, every good file reads,
// and every bad and questionable file ends in rows or an ImageError, never a crash
// (the sanitizer build runs this too).

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "image/image_error.h"
#include "image/picture_reader.h"
#include "tests/test_support.h"

namespace molvex {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> BitmapsIn(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".bmp") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// A rendering's red, green, blue and alpha, top row first, as libpng decodes them:
// palette and grey expanded, 16-bit samples rounded to 8, alpha 255 where it has
// none.
struct Rendering {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

bool DecodeRendering(std::FILE* file, Rendering* rendering) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    png_set_expand(png);
    png_set_gray_to_rgb(png);
    png_set_scale_16(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    rendering->width = static_cast<int>(png_get_image_width(png, info));
    rendering->height = static_cast<int>(png_get_image_height(png, info));
    rendering->rgba.assign(4 * static_cast<size_t>(rendering->width) * rendering->height, 0);
    std::vector<png_bytep> rows;
    for (int y = 0; y < rendering->height; ++y) {
        rows.push_back(rendering->rgba.data() + 4 * static_cast<size_t>(rendering->width) * y);
    }
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

std::optional<Rendering> ReadRendering(const fs::path& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return std::nullopt;
    Rendering rendering;
    const bool read = DecodeRendering(file, &rendering);
    std::fclose(file);
    if (!read) return std::nullopt;
    return rendering;
}

// Good files that store the same picture as another, in another layout, and share
// its rendering.
const std::map<std::string, std::string> kSamePictureAs = {
    {"pal1wb", "pal1"},      {"pal4rle", "pal4"},     {"pal8-0", "pal8"},
    {"pal8os2", "pal8"},     {"pal8rle", "pal8"},     {"pal8topdown", "pal8"},
    {"pal8v4", "pal8"},      {"pal8v5", "pal8"},      {"rgb16-565pal", "rgb16-565"},
    {"rgb16bfdef", "rgb16"}, {"rgb24pal", "rgb24"},   {"rgb32", "rgb24"},
    {"rgb32bf", "rgb24"},    {"rgb32bfdef", "rgb24"},
};

// The rendering of a file: its own name, or for run-length files that skip pixels,
// the one that shows skipped pixels as index 0, as the reader leaves them.
std::optional<fs::path> RenderingOf(const fs::path& suite, const fs::path& bitmap) {
    std::string stem = bitmap.stem().string();
    if (const auto same = kSamePictureAs.find(stem); same != kSamePictureAs.end()) {
        stem = same->second;
    }
    for (const char* suffix : {"-0", ""}) {
        const fs::path png = suite / "html" / (stem + suffix + ".png");
        if (fs::exists(png)) return png;
    }
    return std::nullopt;
}

// The first pixel where the reader and the rendering differ, or empty. The reader
// gives a bitmap's colours whatever its alpha says; where the rendering shows a
// pixel wholly transparent its colour is the background's, not the file's, and is
// not compared.
std::string CompareWithRendering(const image::RgbImage& read, const Rendering& rendering) {
    if (read.Width() != rendering.width || read.Height() != rendering.height) {
        return "the rendering is " + std::to_string(rendering.width) + " x " +
               std::to_string(rendering.height) + ", the file " + std::to_string(read.Width()) +
               " x " + std::to_string(read.Height());
    }
    for (int y = 0; y < read.Height(); ++y) {
        for (int x = 0; x < read.Width(); ++x) {
            const image::Rgb8 got = read.At(x, y);
            const uint8_t* want = &rendering.rgba[4 * (static_cast<size_t>(y) * read.Width() + x)];
            if (want[3] == 0) continue;
            if (got.r != want[0] || got.g != want[1] || got.b != want[2]) {
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") reads as " +
                       std::to_string(got.r) + " " + std::to_string(got.g) + " " +
                       std::to_string(got.b) + ", the rendering has " + std::to_string(want[0]) +
                       " " + std::to_string(want[1]) + " " + std::to_string(want[2]);
            }
        }
    }
    return {};
}

std::optional<fs::path> SuiteOrNotice() {
    const std::optional<fs::path> suite = test::BitmapSuiteFolder();
    if (!suite)
        std::cout << "[ NOTICE ] the bitmap suite is absent (set MOLVEX_BMPSUITE); skipped\n";
    return suite;
}

TEST(PictureCorpus, FilesWithARenderingReadAsItShows) {
    const std::optional<fs::path> suite = SuiteOrNotice();
    if (!suite) GTEST_SKIP() << "bitmap suite not found";
    int compared = 0;
    for (const char* folder : {"g", "q"}) {
        for (const fs::path& path : BitmapsIn(*suite / folder)) {
            const std::optional<fs::path> png = RenderingOf(*suite, path);
            const std::string name = std::string(folder) + "/" + path.filename().string();
            if (!png) continue;
            SCOPED_TRACE(name + " against " + png->filename().string());
            const std::optional<Rendering> rendering = ReadRendering(*png);
            ASSERT_TRUE(rendering.has_value());
            try {
                EXPECT_EQ(CompareWithRendering(image::ReadRgbImage(path.string()), *rendering), "");
                ++compared;
            } catch (const image::ImageError& error) {
                ADD_FAILURE() << error.what();
            }
        }
    }
    std::cout << "[ CORPUS ] " << compared << " files compared with their renderings\n";
    EXPECT_GE(compared, 20);
}

// Reads every row; returns "rows", or the ImageError's message.
std::string ReadEveryRow(const fs::path& path) {
    try {
        image::PictureReader reader(path.string());
        const image::PictureInfo info = reader.Info();
        std::vector<uint16_t> rgb(3 * static_cast<size_t>(info.width));
        std::vector<uint8_t> indices(static_cast<size_t>(info.width));
        for (int32_t y = 0; y < info.height; ++y) reader.ReadRow(rgb.data(), indices.data());
        return "rows";
    } catch (const image::ImageError& error) {
        const std::string message = error.what();
        EXPECT_TRUE(message.starts_with(path.string() + ": ")) << message;
        return message.substr(path.string().size() + 2);
    }
}

TEST(PictureCorpus, EveryFileEndsInRowsOrAnImageError) {
    const std::optional<fs::path> suite = SuiteOrNotice();
    if (!suite) GTEST_SKIP() << "bitmap suite not found";
    for (const char* folder : {"g", "q", "b"}) {
        for (const fs::path& path : BitmapsIn(*suite / folder)) {
            const std::string outcome = ReadEveryRow(path);
            std::cout << "    " << folder << "/" << path.filename().string() << ": " << outcome
                      << "\n";
            // The good ones are all of kinds the reader takes.
            if (std::string(folder) == "g") {
                EXPECT_EQ(outcome, "rows") << path;
            }
        }
    }
}

}  // namespace
}  // namespace molvex
