// PNG files through libpng. Every picture is written from rows the caller hands out
// one at a time; the in-memory pictures hand out their own rows uncopied.

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "image/image_error.h"
#include "image/output_file.h"
#include "image/picture_writers.h"

namespace molvex::image {

namespace {

static_assert(sizeof(Rgb8) == 3, "RGB rows are handed to libpng as they lie in memory");

constexpr int kMaxZlibLevel = 9;

struct PngLayout {
    int32_t width = 0;
    int32_t height = 0;
    int colourType = PNG_COLOR_TYPE_GRAY;
    int bitDepth = 8;
    int paletteCount = 0;  // entries of the PLTE chunk, palette pictures only
    png_color palette[256] = {};
    PngSettings settings;
};

// What libpng's callbacks need: the sink, and libpng's words for a failure.
struct PngTarget {
    ByteSink* sink = nullptr;
    char message[200] = {};
};

// Plain functions, not extern "C": a C name would be global whatever namespace holds
// it, and another libpng user in the same program would clash with it.
void OnPngError(png_structp png, png_const_charp message) {
    auto* target = static_cast<PngTarget*>(png_get_error_ptr(png));
    std::snprintf(target->message, sizeof target->message, "%s", message ? message : "libpng");
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

void WritePngBytes(png_structp png, png_bytep bytes, size_t count) {
    auto* target = static_cast<PngTarget*>(png_get_io_ptr(png));
    if (!target->sink->TryWrite(bytes, count)) png_error(png, "write failed");
}

// The sink is flushed once, when the picture is whole.
void FlushPngBytes(png_structp) {}

// libpng's state of one write, let go however the write ends.
struct LibpngWrite {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~LibpngWrite() {
        if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    }
};

// libpng reports errors by a long jump back here. Nothing in this frame or in the
// libpng frames it skips needs destroying, and the caller's row function runs
// outside libpng, so the jump passes over no C++ object.
bool EncodePng(png_structp png, png_infop info, const PngLayout& layout,
               const std::function<const uint8_t*(int32_t y)>& rowAt) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, static_cast<png_uint_32>(layout.width),
                 static_cast<png_uint_32>(layout.height), layout.bitDepth, layout.colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (layout.colourType == PNG_COLOR_TYPE_PALETTE) {
        png_set_PLTE(png, info, layout.palette, layout.paletteCount);
    }
    // Palette indices do not predict one another, and the colour pictures written
    // here are stereograms, whose rows repeat exactly one separation along: a row
    // filter turns those repeats into differences zlib matches less often. Unfiltered
    // a 1920 x 1080 colour stereogram came out smaller and in a third of the time
    // (852 KB in 35 ms against 1.06 MB in 94 ms). Grey depth maps are smooth, and
    // there the filters pay.
    if (layout.colourType != PNG_COLOR_TYPE_GRAY) {
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    }
    const Resolution resolution = layout.settings.resolution;
    if (resolution.x > 0 && resolution.y > 0) {
        png_set_pHYs(png, info, static_cast<png_uint_32>(resolution.x),
                     static_cast<png_uint_32>(resolution.y), PNG_RESOLUTION_METER);
    }
    png_set_compression_level(png, layout.settings.zlibLevel);
    png_write_info(png, info);
    for (int32_t y = 0; y < layout.height; ++y) png_write_row(png, rowAt(y));
    png_write_end(png, info);
    return true;
}

void WritePngTo(ByteSink& sink, const PngLayout& layout,
                const std::function<const uint8_t*(int32_t y)>& rowAt) {
    if (layout.width < 1 || layout.height < 1) {
        FailImage(sink.Name(), "cannot write a picture of " + std::to_string(layout.width) + " x " +
                                   std::to_string(layout.height) + " pixels");
    }
    const int level = layout.settings.zlibLevel;
    if (level < 0 || level > kMaxZlibLevel) {
        FailImage(sink.Name(), "zlib level " + std::to_string(level) + " is not one of 0 to 9");
    }
    PngTarget target{&sink};
    LibpngWrite libpng;
    libpng.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &target, OnPngError, OnPngWarning);
    if (libpng.png) libpng.info = png_create_info_struct(libpng.png);
    if (!libpng.info) sink.Fail("out of memory");
    png_set_write_fn(libpng.png, &target, WritePngBytes, FlushPngBytes);
    if (!EncodePng(libpng.png, libpng.info, layout, rowAt)) sink.Fail(target.message);
    sink.Flush();
}

PngLayout LayoutOf(int32_t width, int32_t height, int colourType, const PngSettings& settings) {
    PngLayout layout;
    layout.width = width;
    layout.height = height;
    layout.colourType = colourType;
    layout.settings = settings;
    return layout;
}

PngLayout PaletteLayout(int32_t width, int32_t height, const Palette& palette, int count,
                        const PngSettings& settings) {
    PngLayout layout = LayoutOf(width, height, PNG_COLOR_TYPE_PALETTE, settings);
    layout.paletteCount = std::clamp(count, 1, 256);
    for (int i = 0; i < layout.paletteCount; ++i) {
        const Rgb8 colour = palette.colours[static_cast<size_t>(i)];
        layout.palette[i] = png_color{colour.r, colour.g, colour.b};
    }
    return layout;
}

}  // namespace

void WritePng(ByteSink& sink, const GreyImage& picture, const PngSettings& settings) {
    WritePngTo(sink, LayoutOf(picture.Width(), picture.Height(), PNG_COLOR_TYPE_GRAY, settings),
               [&](int32_t y) { return picture.Row(y); });
}

// PNG holds 16-bit samples most significant byte first.
void WritePng(ByteSink& sink, const Grey16Image& picture, const PngSettings& settings) {
    PngLayout layout = LayoutOf(picture.Width(), picture.Height(), PNG_COLOR_TYPE_GRAY, settings);
    layout.bitDepth = 16;
    std::vector<uint8_t> row(static_cast<size_t>(std::max(picture.Width(), 0)) * 2);
    WritePngTo(sink, layout, [&](int32_t y) {
        const uint16_t* samples = picture.Row(y);
        for (size_t x = 0; x < row.size() / 2; ++x) {
            row[2 * x] = static_cast<uint8_t>(samples[x] >> 8);
            row[2 * x + 1] = static_cast<uint8_t>(samples[x]);
        }
        return row.data();
    });
}

void WritePng(ByteSink& sink, const IndexedImage& picture, const PngSettings& settings) {
    const auto& indices = picture.indices.Pixels();
    const int highest = indices.empty() ? 0 : *std::max_element(indices.begin(), indices.end());
    PngSettings chosen = settings;
    if (chosen.resolution.x <= 0 || chosen.resolution.y <= 0) {
        chosen.resolution = picture.resolution;
    }
    const PngLayout layout =
        PaletteLayout(picture.indices.Width(), picture.indices.Height(), picture.palette,
                      std::max(picture.palette.count, highest + 1), chosen);
    WritePngTo(sink, layout, [&](int32_t y) { return picture.indices.Row(y); });
}

void WritePng(ByteSink& sink, const RgbImage& picture, const PngSettings& settings) {
    WritePngTo(sink, LayoutOf(picture.Width(), picture.Height(), PNG_COLOR_TYPE_RGB, settings),
               [&](int32_t y) { return reinterpret_cast<const uint8_t*>(picture.Row(y)); });
}

void WritePalettePngRows(ByteSink& sink, int32_t width, int32_t height, const Palette& palette,
                         const PngSettings& settings,
                         const std::function<void(int32_t y, uint8_t* row)>& rowAt) {
    const PngLayout layout = PaletteLayout(width, height, palette, palette.count, settings);
    std::vector<uint8_t> row(static_cast<size_t>(std::max(width, 0)));
    WritePngTo(sink, layout, [&](int32_t y) {
        rowAt(y, row.data());
        // The PLTE went out before the first row: an index past it cannot be mended.
        const int highest = *std::max_element(row.begin(), row.end());
        if (highest >= layout.paletteCount) {
            FailImage(sink.Name(), "cannot write: index " + std::to_string(highest) + " in row " +
                                       std::to_string(y) + " is past the palette of " +
                                       std::to_string(layout.paletteCount) + " colours");
        }
        return row.data();
    });
}

void WritePng(const std::string& path, const GreyImage& picture, const PngSettings& settings) {
    WriteOutput(path, [&](ByteSink& sink) { WritePng(sink, picture, settings); });
}

void WritePng(const std::string& path, const Grey16Image& picture, const PngSettings& settings) {
    WriteOutput(path, [&](ByteSink& sink) { WritePng(sink, picture, settings); });
}

void WritePng(const std::string& path, const IndexedImage& picture, const PngSettings& settings) {
    WriteOutput(path, [&](ByteSink& sink) { WritePng(sink, picture, settings); });
}

void WritePng(const std::string& path, const RgbImage& picture, const PngSettings& settings) {
    WriteOutput(path, [&](ByteSink& sink) { WritePng(sink, picture, settings); });
}

void WritePalettePngRows(const std::string& path, int32_t width, int32_t height,
                         const Palette& palette, const PngSettings& settings,
                         const std::function<void(int32_t y, uint8_t* row)>& rowAt) {
    WriteOutput(path, [&](ByteSink& sink) {
        WritePalettePngRows(sink, width, height, palette, settings, rowAt);
    });
}

}  // namespace molvex::image
